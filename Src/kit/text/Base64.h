// Base64 (RFC 4648, with padding) for the places that carry bytes as text: mail headers, key
// files and the binary-log events of a BINLOG statement.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace tw {

std::string EncodeBase64(std::string_view bytes);
// Appends the text of `bytes` in lines of 76 characters, each ended by a line feed (none when
// there are no bytes).
void AppendBase64Lines(std::string& out, std::string_view bytes);

// The bytes of the text, blanks and line breaks between its characters ignored; texts encoded
// one by one may follow each other, each with its padding. Nothing when the text is not Base64.
std::optional<std::string> DecodeBase64(std::string_view text);
// The same into `out` (replacing what it held, its room kept for the next call); false when
// the text is not Base64.
bool DecodeBase64(std::string_view text, std::string& out);

}  // namespace tw
