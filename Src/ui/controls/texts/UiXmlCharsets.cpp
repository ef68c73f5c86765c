/*
 * Maps a charset name declared in a UI-text document to a decoding form, then decodes bytes with
 * it. ResolveUiCharset lowers the name and checks the Windows names first, then utf-32, then asks
 * iconv whether it knows the name. DecodeUiCharset uses the built-in converters for UTF-8 and
 * UTF-16 and the Iconv wrapper for the rest, falling back to Windows-1252.
 */
#include "ui/controls/texts/UiXmlCharsets.h"

#include <iconv.h>

#include <array>
#include <cerrno>
#include <cstdint>

#include "platform/TextCodec.h"

namespace tw {

namespace {

std::string LowerAscii(std::wstring_view name) {
    std::string lower;
    for (const wchar_t c : name) {
        // Any non-ASCII letter makes the whole name empty, which ResolveUiCharset treats as
        // unknown.
        if (static_cast<std::uint32_t>(c) >= 0x80) return {};  // no charset name has such letters
        // Adding 32 lowers ASCII letters: 'S' (83) becomes 's' (115).
        lower += static_cast<char>(c >= L'A' && c <= L'Z' ? c + 32 : c);
    }
    return lower;
}

struct WindowsName {
    const char* Name;
    UiCharsetForm Form;
    const char* IconvName;
};

// Names whose Windows meaning differs from what the C library makes of them.
constexpr std::array<WindowsName, 14> kWindowsNames{{
    {"utf-8", UiCharsetForm::Utf8, ""},
    {"utf-16", UiCharsetForm::Utf16Le, ""},
    {"utf-16le", UiCharsetForm::Utf16Le, ""},
    {"unicode", UiCharsetForm::Utf16Le, ""},
    {"ucs-2", UiCharsetForm::Utf16Le, ""},
    {"utf-16be", UiCharsetForm::Utf16Be, ""},
    {"unicodefffe", UiCharsetForm::Utf16Be, ""},
    {"shift_jis", UiCharsetForm::Bytes, "CP932"},
    {"x-sjis", UiCharsetForm::Bytes, "CP932"},
    {"gb2312", UiCharsetForm::Bytes, "CP936"},
    {"ks_c_5601-1987", UiCharsetForm::Bytes, "CP949"},
    {"ksc_5601", UiCharsetForm::Bytes, "CP949"},
    {"big5", UiCharsetForm::Bytes, "CP950"},
    {"us-ascii", UiCharsetForm::Bytes, "ASCII"},
}};

class Iconv {
public:
    // Converts to UTF-32LE so each output code point is exactly four bytes, which Append joins
    // into one wchar_t.
    explicit Iconv(const std::string& from) : handle_(iconv_open("UTF-32LE", from.c_str())) {}
    ~Iconv() {
        if (Ok()) iconv_close(handle_);
    }
    Iconv(const Iconv&) = delete;
    Iconv& operator=(const Iconv&) = delete;
    bool Ok() const { return handle_ != reinterpret_cast<iconv_t>(-1); }

    std::wstring Decode(std::string_view bytes) {
        std::wstring out;
        std::string input(bytes);
        char* in = input.data();
        std::size_t inLeft = input.size();
        std::array<char, 4096> buffer{};
        while (inLeft > 0) {
            char* outPtr = buffer.data();
            std::size_t outLeft = buffer.size();
            const std::size_t done = iconv(handle_, &in, &inLeft, &outPtr, &outLeft);
            Append(buffer.data(), buffer.size() - outLeft, out);
            if (done != static_cast<std::size_t>(-1)) break;
            // The buffer filled up and was already appended, so the next round continues where
            // iconv stopped.
            if (errno == E2BIG) continue;
            // An undecodable or cut sequence: one replacement character, then on after it.
            out += L'\uFFFD';
            ++in;
            --inLeft;
            // Resets the converter's shift state before resuming after the skipped byte.
            iconv(handle_, nullptr, nullptr, nullptr, nullptr);
        }
        return out;
    }

private:
    static void Append(const char* units, std::size_t length, std::wstring& out) {
        // Joins four little-endian bytes: 41 00 00 00 gives U+0041.
        for (std::size_t i = 0; i + 3 < length; i += 4) {
            const auto* b = reinterpret_cast<const unsigned char*>(units + i);
            out += static_cast<wchar_t>(b[0] | (b[1] << 8) | (b[2] << 16) | (static_cast<std::uint32_t>(b[3]) << 24));
        }
    }

    iconv_t handle_;
};

}  // namespace

UiCharset ResolveUiCharset(std::wstring_view declaredName) {
    const std::string lower = LowerAscii(declaredName);
    if (lower.empty()) return {};
    for (const auto& entry : kWindowsNames)
        if (lower == entry.Name) return {entry.Form, entry.IconvName};
    // Any utf-32 variant goes to iconv under its own lowered name, without a probe.
    if (lower.starts_with("utf-32")) return {UiCharsetForm::Utf32, lower};
    // Opens a converter only to test whether iconv knows the name, and closes it again when probe
    // goes out of scope. If iconv knows ISO-8859-2, that name gives Bytes with iconv name
    // iso-8859-2.
    const Iconv probe(lower);
    if (!probe.Ok()) return {};
    return {UiCharsetForm::Bytes, lower};
}

std::wstring DecodeUiCharset(const UiCharset& charset, std::string_view bytes) {
    switch (charset.Form) {
        case UiCharsetForm::Utf8:
            return Utf8ToWide(bytes);
        case UiCharsetForm::Utf16Le:
        case UiCharsetForm::Utf16Be:
            return Utf16LeToWide(bytes);
        case UiCharsetForm::Bytes:
        case UiCharsetForm::Utf32:
            break;
    }
    // Reached for Bytes and Utf32. A name iconv cannot open here, or no name at all, falls through
    // to Windows-1252.
    if (!charset.IconvName.empty()) {
        Iconv converter(charset.IconvName);
        if (converter.Ok()) return converter.Decode(bytes);
    }
    return Cp1252ToWide(bytes);
}

}  // namespace tw
