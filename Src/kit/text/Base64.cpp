#include "kit/text/Base64.h"

#include <openssl/evp.h>

#include <algorithm>
#include <array>

namespace tw {
namespace {

// The library works on int lengths: long texts go through in pieces of whole groups.
constexpr std::size_t kBytesPerPiece = 3 * (1u << 20);
constexpr std::size_t kLineCharacters = 76;
constexpr std::size_t kLineBytes = kLineCharacters / 4 * 3;
// Characters gathered (blanks left out) before the library decodes them: whole groups.
constexpr std::size_t kPendingCharacters = 4096;

// What a character of a text is to the decoder: one table look-up a character.
enum class Kind : unsigned char { Other, Alphabet, Blank, Padding };

constexpr std::array<Kind, 256> KindTable() {
    std::array<Kind, 256> table{};
    for (int c = 0; c < 256; ++c) {
        const bool alphabet =
            (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '/';
        if (alphabet) table[c] = Kind::Alphabet;
    }
    for (const char c : {' ', '\t', '\r', '\n'}) table[static_cast<unsigned char>(c)] = Kind::Blank;
    table['='] = Kind::Padding;
    return table;
}
constexpr std::array<Kind, 256> kKinds = KindTable();

// Encodes `bytes` at `at`, which has room for their characters and the NUL the library ends
// them with; the number of characters.
std::size_t EncodeAt(char* at, std::string_view bytes) {
    return static_cast<std::size_t>(EVP_EncodeBlock(reinterpret_cast<unsigned char*>(at),
                                                    reinterpret_cast<const unsigned char*>(bytes.data()),
                                                    static_cast<int>(bytes.size())));
}

// Appends the bytes of `groups` (whole groups of four characters, at most kPendingCharacters,
// padding only in the last group), `padding` of them "=".
void AppendGroups(std::string& out, std::string_view groups, std::size_t padding) {
    if (groups.empty()) return;
    const std::size_t at = out.size();
    out.resize(at + groups.size() / 4 * 3);
    EVP_DecodeBlock(reinterpret_cast<unsigned char*>(out.data() + at),
                    reinterpret_cast<const unsigned char*>(groups.data()), static_cast<int>(groups.size()));
    // The library reads "=" as zero bits and keeps their bytes.
    out.resize(out.size() - padding);
}

}  // namespace

std::string EncodeBase64(std::string_view bytes) {
    std::string out((bytes.size() + 2) / 3 * 4 + 1, '\0');  // the library ends the text with a NUL
    std::size_t written = 0;
    while (!bytes.empty()) {
        const std::size_t length = std::min(bytes.size(), kBytesPerPiece);
        written += EncodeAt(out.data() + written, bytes.substr(0, length));
        bytes.remove_prefix(length);
    }
    out.resize(written);
    return out;
}

void AppendBase64Lines(std::string& out, std::string_view bytes) {
    // Lines are encoded into a small block that stays in the cache, the NUL after each line
    // where its line feed goes, and the block appended: megabytes of room made first would be
    // written twice.
    constexpr std::size_t kBlockLines = 64;
    char block[kBlockLines * (kLineCharacters + 1) + 1];
    const std::size_t characters = (bytes.size() + 2) / 3 * 4;
    out.reserve(out.size() + characters + (characters + kLineCharacters - 1) / kLineCharacters);
    while (!bytes.empty()) {
        char* at = block;
        for (std::size_t line = 0; line < kBlockLines && !bytes.empty(); ++line) {
            const std::size_t length = std::min(bytes.size(), kLineBytes);
            at += EncodeAt(at, bytes.substr(0, length));
            *at++ = '\n';
            bytes.remove_prefix(length);
        }
        out.append(block, static_cast<std::size_t>(at - block));
    }
}

bool DecodeBase64(std::string_view text, std::string& out) {
    out.clear();
    out.reserve(text.size() / 4 * 3);
    // The characters without blanks, each padded group ending a piece of its own, since the
    // padding of a piece that another follows must not count as bytes.
    char pending[kPendingCharacters];
    std::size_t held = 0;
    std::size_t padding = 0;  // "=" in the current group
    for (const char c : text) {
        const Kind kind = kKinds[static_cast<unsigned char>(c)];
        if (kind == Kind::Blank) continue;
        if (kind == Kind::Padding) {
            if (held % 4 < 2) return false;
            ++padding;
        } else if (kind != Kind::Alphabet || padding > 0) {
            return false;
        }
        pending[held++] = c;
        if (held % 4 == 0 && (padding > 0 || held == kPendingCharacters)) {
            AppendGroups(out, {pending, held}, padding);
            held = 0;
            padding = 0;
        }
    }
    // A piece left open: "=" that do not fill its group, or one character alone.
    if (padding > 0 || held % 4 == 1) return false;
    // A last group without its padding is read as if it had it; a group left open is never
    // the last of a full buffer, so the padding has room.
    const std::size_t missing = (4 - held % 4) % 4;
    std::fill_n(pending + held, missing, '=');
    AppendGroups(out, {pending, held + missing}, missing);
    return true;
}

std::optional<std::string> DecodeBase64(std::string_view text) {
    std::string out;
    if (!DecodeBase64(text, out)) return std::nullopt;
    return out;
}

}  // namespace tw
