// Reading a UI-text document from a file: the encoding comes from a byte-order mark, else from
// what the document declares in its first kilobyte, else UTF-8 when the bytes are valid UTF-8,
// else Windows-1252.
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>

#include "platform/TextCodec.h"
#include "ui/controls/texts/UiXmlCharsets.h"
#include "ui/controls/texts/UiXmlParser.h"

namespace {

using tw::UiXmlToken;
using tw::UiXmlTokenKind;

// Only the first 1024 bytes are searched for a declared encoding; a tag cut off at that limit ends
// the search with nothing found.
constexpr std::size_t kFirstBlock = 1024;

// Builds one name="value" pair for a note, with the value escaped for an attribute.
std::wstring Attribute(const char* name, std::wstring_view value) {
    return tw::Utf8ToWide(name) + L"=\"" + tw::EscapeUiXmlAttribute(value) + L"\"";
}

// "content" of an HTML meta tag: the value after the word "charset" and "=".
std::wstring CharsetOfContent(const std::wstring& content) {
    // Folding only A–Z keeps `lower` exactly as long as `content`, so a position found in `lower`
    // is also the right position in `content`, and the value comes back in its original case.
    std::wstring lower;
    for (const wchar_t c : content) lower += (c >= L'A' && c <= L'Z') ? static_cast<wchar_t>(c + 32) : c;
    const std::size_t word = lower.find(L"charset");
    if (word == std::wstring::npos) return {};
    // 7 is the length of "charset". For "text/html; charset=windows-1252" the value starts after
    // the "=" and runs to the end, giving "windows-1252". Without an "=" after the word, the
    // result is empty.
    std::size_t q = word + 7;
    while (q < content.size() && tw::IsUiXmlSpace(content[q])) ++q;
    if (q >= content.size() || content[q] != L'=') return {};
    ++q;
    while (q < content.size() && tw::IsUiXmlSpace(content[q])) ++q;
    std::size_t end = q;
    // The value stops at white space, ";" or a quote.
    while (end < content.size() && !tw::IsUiXmlSpace(content[end]) && content[end] != L';' && content[end] != L'"' &&
           content[end] != L'\'')
        ++end;
    return content.substr(q, end - q);
}

// The encoding a document names: the "encoding" of an XML declaration at the very start, or
// the charset of an HTML document's Content-Type meta tag in its head.
std::wstring FindDeclaredEncoding(std::wstring_view text) {
    auto tagName = [&](const UiXmlToken& token) { return tw::UiXmlTagName(text, token.Offset); };
    std::wstring value;
    // Only the first token is tested for the XML declaration, so leading white space or anything
    // else before "<?xml" moves on to the HTML search.
    UiXmlToken token = tw::ScanUiXmlToken(text, 0, nullptr);
    if (token.Kind == UiXmlTokenKind::ProcessingInstruction && token.Offset == 0) {
        const std::wstring_view pi = text.substr(0, token.Length);
        // 2 skips "<?"; the target name runs to white space or "?".
        std::size_t end = 2;
        while (end < pi.size() && !tw::IsUiXmlSpace(pi[end]) && pi[end] != L'?') ++end;
        if (tw::UiXmlNamesEqual(pi.substr(2, end - 2), L"xml", true)) {
            // An XML declaration decides the result even without an encoding attribute, and the
            // empty value then skips the HTML search.
            tw::UiXmlAttribute(pi, L"encoding", value);
            return value;
        }
    }
    bool inHtml = false;
    // The first token is re-examined here. The search gives up on a scan error, at the end of the
    // text, at a first start tag other than html, or at "</head>".
    for (;; token = tw::ScanUiXmlToken(text, token.Offset + token.Length, nullptr)) {
        if (token.Kind == UiXmlTokenKind::Error || token.Kind == UiXmlTokenKind::EndOfText) return {};
        const std::wstring_view tag = text.substr(token.Offset, token.Length);
        if (token.Kind == UiXmlTokenKind::StartTag && !inHtml) {
            if (!tw::UiXmlNamesEqual(tagName(token), L"html", true)) return {};
            inHtml = true;
        } else if (token.Kind == UiXmlTokenKind::EndTag && inHtml &&
                   tw::UiXmlNamesEqual(tagName(token), L"head", true)) {
            return {};
        } else if (token.Kind == UiXmlTokenKind::StartTag && tw::UiXmlNamesEqual(tagName(token), L"meta", true)) {
            std::wstring equiv, content;
            if (tw::UiXmlAttribute(tag, L"http-equiv", equiv) && tw::UiXmlNamesEqual(equiv, L"Content-Type", true) &&
                tw::UiXmlAttribute(tag, L"content", content)) {
                value = CharsetOfContent(content);
                // A Content-Type meta without a charset does not end the search; later meta tags
                // are still tried.
                if (!value.empty()) return value;
            }
        }
    }
}

// Every byte from 0x80 up starts a complete, valid sequence (no overlong form, no surrogate,
// nothing past U+10FFFF).
bool IsValidUtf8(std::string_view bytes) {
    for (std::size_t i = 0; i < bytes.size();) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        // A zero byte ends the check as valid. LoadFile calls this only after removing zero bytes.
        if (b == 0) return true;
        if (b < 0x80) {
            ++i;
            continue;
        }
        // Lead bytes 110xxxxx, 1110xxxx and 11110xxx give lengths 2, 3 and 4. A stray continuation
        // byte (10xxxxxx) or a byte from 0xF8 up gives 0 and fails.
        const std::size_t length = (b & 0xE0) == 0xC0 ? 2 : (b & 0xF0) == 0xE0 ? 3 : (b & 0xF8) == 0xF0 ? 4 : 0;
        if (length == 0) return false;
        // Keeps the payload bits of the lead byte: 0x7F >> 2 = 0x1F (5 bits), >> 3 = 0x0F, >> 4 =
        // 0x07.
        std::uint32_t value = b & (0x7Fu >> length);
        if (i + length > bytes.size()) return false;
        for (std::size_t k = 1; k < length; ++k) {
            const auto c = static_cast<unsigned char>(bytes[i + k]);
            if ((c & 0xC0) != 0x80) return false;
            value = (value << 6) | (c & 0x3F);
        }
        // Minimum value for each length, which rejects overlong forms. C0 80 decodes to 0, below
        // 0x80, and fails. E2 82 AC gives 0x20AC, at least 0x800, and passes.
        static constexpr std::uint32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
        if (value < kSmallest[length] || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return false;
        i += length;
    }
    return true;
}

}  // namespace

bool CUiXmlParser::LoadFile(const std::filesystem::path& path, std::wstring& text) {
    // Cleared first, so every early return leaves `text` empty.
    text.clear();
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        std::string message = std::strerror(errno);
        // The note keeps at most 100 characters of the system message.
        if (message.size() > 100) message.resize(100);
        notes_.Add(L"file_error", Attribute("msg", tw::Utf8ToWide(message)));
        return false;
    }
    const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    // An empty file succeeds with empty text and adds no notes.
    if (bytes.empty()) return true;

    struct Mark {
        std::string_view Bytes;
        const wchar_t* Encoding;
    };
    static constexpr Mark kMarks[] = {{"\xEF\xBB\xBF", L"UTF-8"}, {"\xFF\xFE", L"UTF-16LE"}, {"\xFE\xFF", L"UTF-16BE"}};
    std::wstring encoding;
    std::size_t skip = 0;
    for (const Mark& mark : kMarks) {
        // `skip == 0` keeps the first mark that matches, in table order.
        if (skip == 0 && bytes.starts_with(mark.Bytes)) {
            encoding = mark.Encoding;
            skip = mark.Bytes.size();
        }
    }
    if (skip > 0) {
        notes_.Add(L"bom", Attribute("encoding", encoding));
    } else {
        encoding = FindDeclaredEncoding(tw::Utf8ToWide(std::string_view(bytes).substr(0, kFirstBlock)));
        // With no declaration, a document that starts with "<" is taken as UTF-8. The byte check
        // below therefore runs only when no mark, no declaration and no leading "<" decided.
        if (encoding.empty() && bytes[0] == '<') encoding = L"UTF-8";
    }
    std::string_view body = std::string_view(bytes).substr(skip);
    notes_.Add(L"read", Attribute("encoding", encoding) + L" " + Attribute("length", std::to_wstring(body.size())));

    tw::UiCharset charset = tw::ResolveUiCharset(encoding);
    std::string units;
    std::size_t nulls = 0;
    if (charset.Form == tw::UiCharsetForm::Utf16Le || charset.Form == tw::UiCharsetForm::Utf16Be) {
        const bool swap = charset.Form == tw::UiCharsetForm::Utf16Be;
        // Code units are copied low byte first whatever the file's order, so a trailing odd byte
        // is dropped. Example: big-endian 00 41 becomes units 41 00. Units of two zero bytes are
        // removed and counted.
        for (std::size_t i = 0; i + 1 < body.size(); i += 2) {
            const char low = swap ? body[i + 1] : body[i];
            const char high = swap ? body[i] : body[i + 1];
            if (low == 0 && high == 0) {
                ++nulls;
                continue;
            }
            units += low;
            units += high;
        }
        if (swap) notes_.Add(L"endian_swap", {});
    } else if (charset.Form == tw::UiCharsetForm::Utf32) {
        // UTF-32 bytes go through unchanged, and zero bytes are kept because they are part of
        // every code unit.
        units.assign(body);
    } else {
        // For every other form, each zero byte is removed and counted.
        for (const char b : body) {
            if (b == 0)
                ++nulls;
            else
                units += b;
        }
        if (encoding.empty()) {
            const bool utf8 = IsValidUtf8(units);
            notes_.Add(L"utf8_detection", Attribute("encoding", utf8 ? L"UTF-8" : L"ANSI"));
            // When the bytes are not valid UTF-8, the charset resolved from the empty name stays,
            // and the note says "ANSI".
            if (utf8) charset = tw::ResolveUiCharset(L"UTF-8");
        }
    }
    if (nulls > 0) notes_.Add(L"nulls_removed", Attribute("count", std::to_wstring(nulls)));
    text = tw::DecodeUiCharset(charset, units);
    // The length reported is the count of wide characters after conversion.
    notes_.Add(L"converted_to",
               Attribute("encoding", L"UTF-16") + L" " + Attribute("length", std::to_wstring(text.size())));
    return true;
}
