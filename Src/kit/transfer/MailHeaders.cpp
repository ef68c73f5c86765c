/*
 * Turns mail data into header text that cannot break a header. The checks reject CR, LF and the
 * characters that end an address or a name. Non-ASCII text becomes base64 encoded words of at most
 * 45 bytes, attachment names become quoted or percent-encoded parameters, and times become RFC
 * 5322 dates in UTC. FormatMailbox reuses EncodeHeaderText for names that are not printable ASCII.
 */
#include "kit/transfer/MailHeaders.h"

#include <cstdio>
#include <string_view>
#include <vector>

#include "kit/text/Base64.h"
#include "kit/text/HexText.h"

namespace tw {
namespace {

// 45 bytes make exactly 60 base64 characters (15 groups of 3 become 15 groups of 4), so a word
// with its "=?UTF-8?B?" and "?=" is 72 characters, under the 75 that RFC 2047 allows.
constexpr std::size_t kWordBytes = 45;  // 60 base64 characters per encoded word

// True only for space through tilde; an empty text counts as printable and passes through
// unchanged.
bool IsPrintableAscii(const std::string& text) {
    for (const unsigned char c : text)
        if (c < 0x20 || c > 0x7e) return false;
    return true;
}

// RFC 2231 attribute characters: these stand for themselves in an encoded parameter value.
bool IsAttributeChar(unsigned char c) {
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) return true;
    for (const char allowed : std::string_view("!#$&+-.^_`|~"))
        if (c == static_cast<unsigned char>(allowed)) return true;
    return false;
}

// The value of an encoded parameter, cut into pieces of at most about this many characters
// (a percent triple is never split), so that no header line grows past what mail allows.
constexpr std::size_t kParameterPiece = 60;

}  // namespace

bool IsValidMailAddress(const std::string& address) {
    const auto at = address.find('@');
    // Only the first "@" is looked at, and it needs at least one character on each side, so "@x"
    // and "x@" both fail.
    if (at == std::string::npos || at == 0 || at + 1 == address.size()) return false;
    for (const unsigned char c : address)
        if (c <= 0x20 || c == 0x7f || c == '<' || c == '>' || c == '"' || c == ',' || c == ';') return false;
    return true;
}

bool IsSafeHeaderText(const std::string& text) { return text.find_first_of("\r\n") == std::string::npos; }

bool IsSafeDisplayName(const std::string& name) { return name.find_first_of("\r\n<>") == std::string::npos; }

std::string EncodeHeaderText(const std::string& utf8) {
    if (IsPrintableAscii(utf8)) return utf8;
    std::string out;
    std::size_t start = 0;
    while (start < utf8.size()) {
        std::size_t end = std::min(utf8.size(), start + kWordBytes);
        // Never split a character: step back over continuation bytes.
        while (end < utf8.size() && end > start + 1 && (static_cast<unsigned char>(utf8[end]) & 0xC0) == 0x80) --end;
        if (!out.empty()) out += "\r\n ";
        out += "=?UTF-8?B?" + EncodeBase64(utf8.substr(start, end - start)) + "?=";
        start = end;
    }
    return out;
}

std::string FormatMailbox(const std::string& name, const std::string& address) {
    if (name.empty()) return "<" + address + ">";
    if (!IsPrintableAscii(name)) return EncodeHeaderText(name) + " <" + address + ">";
    std::string quoted = "\"";
    for (const char c : name) {
        // Quote and backslash are escaped inside the quoted string, so Ann "A" becomes "Ann
        // \"A\"".
        if (c == '"' || c == '\\') quoted += '\\';
        quoted += c;
    }
    return quoted + "\" <" + address + ">";
}

std::string AttachmentDisposition(const std::string& utf8Name) {
    const bool plain = IsPrintableAscii(utf8Name) && utf8Name.find_first_of("\"\\") == std::string::npos &&
                       utf8Name.size() <= kParameterPiece;
    if (plain) return "Content-Disposition: attachment; filename=\"" + utf8Name + "\"";
    std::vector<std::string> pieces(1, "UTF-8''");
    for (const unsigned char c : utf8Name) {
        std::string encoded(1, static_cast<char>(c));
        if (!IsAttributeChar(c)) {
            const std::string byte = std::move(encoded);
            encoded = "%";
            tw::AppendHex(encoded, byte, tw::HexDigits::Upper);
        }
        // Only the first piece carries the charset prefix "UTF-8''". A percent triple that would
        // pass 60 characters goes whole into a new piece.
        if (pieces.back().size() + encoded.size() > kParameterPiece) pieces.emplace_back();
        pieces.back() += encoded;
    }
    std::string header = "Content-Disposition: attachment";
    if (pieces.size() == 1) return header + "; filename*=" + pieces.front();
    for (std::size_t i = 0; i < pieces.size(); ++i) header += ";\r\n filename*" + std::to_string(i) + "*=" + pieces[i];
    return header;
}

std::string MailDate(std::time_t when) {
    static constexpr const char* kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static constexpr const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                              "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    // tm_wday and tm_mon are zero-based, which matches the Sunday-first and January-first tables.
    std::tm t{};
    gmtime_r(&when, &t);
    char text[64];
    std::snprintf(text, sizeof text, "%s, %02d %s %04d %02d:%02d:%02d +0000", kDays[t.tm_wday], t.tm_mday,
                  kMonths[t.tm_mon], t.tm_year + 1900, t.tm_hour, t.tm_min, t.tm_sec);
    return text;
}

}  // namespace tw
