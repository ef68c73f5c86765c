#include "kit/Base64.h"

#include <openssl/evp.h>

#include <algorithm>

namespace tw {
namespace {

// The library works on int lengths: long texts go through in pieces of whole groups.
constexpr std::size_t kBytesPerPiece = 3 * (1u << 20);

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

bool IsAlphabet(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '/';
}

// Appends the bytes of `groups` (whole groups of four characters, padding only in the last
// group), `padding` of them "=".
void AppendGroups(std::string& out, std::string_view groups, std::size_t padding) {
    while (!groups.empty()) {
        const std::size_t length = std::min(groups.size(), kBytesPerPiece / 3 * 4);
        const std::size_t at = out.size();
        out.resize(at + length / 4 * 3);
        EVP_DecodeBlock(reinterpret_cast<unsigned char*>(out.data() + at),
                        reinterpret_cast<const unsigned char*>(groups.data()), static_cast<int>(length));
        groups.remove_prefix(length);
    }
    // The library reads "=" as zero bits and keeps their bytes.
    out.resize(out.size() - padding);
}

}  // namespace

std::string EncodeBase64(std::string_view bytes) {
    std::string out((bytes.size() + 2) / 3 * 4 + 1, '\0');  // the library ends the text with a NUL
    std::size_t written = 0;
    while (!bytes.empty()) {
        const std::size_t length = std::min(bytes.size(), kBytesPerPiece);
        written += static_cast<std::size_t>(EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data() + written),
                                                            reinterpret_cast<const unsigned char*>(bytes.data()),
                                                            static_cast<int>(length)));
        bytes.remove_prefix(length);
    }
    out.resize(written);
    return out;
}

std::optional<std::string> DecodeBase64(std::string_view text) {
    // The characters without blanks, each padded group ending a piece of its own, since the
    // padding of a piece that another follows must not count as bytes.
    std::string compact;
    compact.reserve(text.size());
    std::string out;
    out.reserve(text.size() / 4 * 3);
    std::size_t padding = 0;  // "=" in the current group
    for (const char c : text) {
        if (IsBlank(c)) continue;
        const std::size_t inGroup = compact.size() % 4;
        if (c == '=') {
            if (inGroup < 2) return std::nullopt;
            ++padding;
        } else if (!IsAlphabet(c) || padding > 0) {
            return std::nullopt;
        }
        compact += c;
        if (compact.size() % 4 == 0 && padding > 0) {
            AppendGroups(out, compact, padding);
            compact.clear();
            padding = 0;
        }
    }
    // A piece left open: "=" that do not fill its group, or one character alone.
    if (padding > 0 || compact.size() % 4 == 1) return std::nullopt;
    // A last group without its padding is read as if it had it.
    const std::size_t missing = (4 - compact.size() % 4) % 4;
    compact.append(missing, '=');
    AppendGroups(out, compact, missing);
    return out;
}

}  // namespace tw
