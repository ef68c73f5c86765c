#include "engine/dump/objects/ScriptDelimiter.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace tw {

namespace {

// No reader takes these for a quote, a comment, an escape, a name or a blank; eight of them, so
// that a window of them reads as a number of three bits a character.
constexpr std::string_view kAlphabet = "$;/|~!%^";
constexpr unsigned kBitsPerCharacter = 3;
// Up to this length the windows a text holds are marked in a table of 8^length bits (16 MB at
// most); a longer delimiter is needed only by a text that holds all 134 million of those.
constexpr std::size_t kTabledLength = 9;

int DigitOf(char c) {
    const std::size_t at = kAlphabet.find(c);
    return at == std::string_view::npos ? -1 : static_cast<int>(at);
}

std::string Spelled(std::uint64_t code, std::size_t length) {
    std::string text(length, kAlphabet[0]);
    for (std::size_t i = length; i-- > 0; code >>= kBitsPerCharacter) text[i] = kAlphabet[code & 7];
    return text;
}

// Marks every window of `length` characters of the alphabet that the text holds.
std::vector<bool> HeldWindows(std::string_view text, std::size_t length) {
    const unsigned bits = static_cast<unsigned>(length) * kBitsPerCharacter;
    std::vector<bool> held(std::uint64_t{1} << bits);
    const std::uint64_t mask = (std::uint64_t{1} << bits) - 1;
    std::uint64_t code = 0;
    std::size_t run = 0;
    for (const char c : text) {
        const int digit = DigitOf(c);
        if (digit < 0) {
            run = 0;
            continue;
        }
        code = ((code << kBitsPerCharacter) | static_cast<unsigned>(digit)) & mask;
        if (++run >= length) held[code] = true;
    }
    return held;
}

}  // namespace

bool DelimiterFramesWhole(std::string_view text, std::string_view delimiter) {
    if (delimiter.empty() || text.find(delimiter) != std::string_view::npos) return false;
    const std::size_t keep = std::min(text.size(), delimiter.size() - 1);
    std::string joint(text.substr(text.size() - keep));
    joint.append(delimiter);
    return joint.find(delimiter) == keep;
}

std::string ScriptDelimiterFor(std::string_view text, std::string_view preferred) {
    if (preferred.size() <= kMaxScriptDelimiter && DelimiterFramesWhole(text, preferred)) return std::string(preferred);
    // The text is read once per length; a match that runs from its end into the delimiter rules
    // out at most length - 1 candidates of those it does not hold.
    const std::size_t tail = std::min(text.size(), kMaxScriptDelimiter);
    const std::string_view end = text.substr(text.size() - tail);
    for (std::size_t length = 2; length <= kTabledLength; ++length) {
        const std::vector<bool> held = HeldWindows(text, length);
        for (std::uint64_t code = 0; code < held.size(); ++code) {
            if (held[code]) continue;
            std::string candidate = Spelled(code, length);
            if (DelimiterFramesWhole(end, candidate)) return candidate;
        }
    }
    for (std::size_t length = kTabledLength + 1; length <= kMaxScriptDelimiter; ++length) {
        for (std::uint64_t code = 0; code < (std::uint64_t{1} << (length * kBitsPerCharacter)); ++code) {
            std::string candidate = Spelled(code, length);
            if (DelimiterFramesWhole(text, candidate)) return candidate;
        }
    }
    return {};
}

}  // namespace tw
