// Bytes as hexadecimal digits, two a byte, and back.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tw {

enum class HexDigits { Lower, Upper };

void AppendHex(std::string& out, std::string_view bytes, HexDigits digits = HexDigits::Lower);
std::string HexOf(std::string_view bytes, HexDigits digits = HexDigits::Lower);
// The bytes that pairs of hexadecimal digits (of either case) stand for; nothing when the text
// has an odd length or another character.
std::optional<std::string> BytesOfHex(std::string_view text);

}  // namespace tw
