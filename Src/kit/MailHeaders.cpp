/*
 * Builds pieces of mail headers. It has checks that reject characters able to end a header line or
 * break out of an address, and RFC 2047 encoded words for non-ASCII text. It also formats a
 * display name, quoted or encoded, before an angle-bracketed address, and a date in UTC. The local
 * Base64 encoder serves only the encoded words.
 */
#include "kit/MailHeaders.h"

#include <cstdio>

namespace tw {
namespace {

// Wrapped in "=?UTF-8?B?" and "?=", each word is 10 + 60 + 2 = 72 characters, within the 75
// allowed for an encoded word.
constexpr std::size_t kWordBytes = 45;  // 60 base64 characters per encoded word

bool IsPrintableAscii(const std::string& text) {
    for (const unsigned char c : text)
        if (c < 0x20 || c > 0x7e) return false;
    return true;
}

std::string Base64(const std::string& bytes) {
    static constexpr char kTable[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    std::size_t i = 0;
    for (; i + 2 < bytes.size(); i += 3) {
        const unsigned v = (static_cast<unsigned char>(bytes[i]) << 16) | (static_cast<unsigned char>(bytes[i + 1]) << 8) |
                           static_cast<unsigned char>(bytes[i + 2]);
        out += kTable[v >> 18];
        out += kTable[(v >> 12) & 63];
        out += kTable[(v >> 6) & 63];
        out += kTable[v & 63];
    }
    // One or two bytes are left over here. For "abcd" the loop encodes "abc" and "d" becomes
    // "ZA==", giving "YWJjZA==".
    if (i < bytes.size()) {
        unsigned v = static_cast<unsigned char>(bytes[i]) << 16;
        if (i + 1 < bytes.size()) v |= static_cast<unsigned char>(bytes[i + 1]) << 8;
        out += kTable[v >> 18];
        out += kTable[(v >> 12) & 63];
        out += i + 1 < bytes.size() ? kTable[(v >> 6) & 63] : '=';
        out += '=';
    }
    return out;
}

}  // namespace

bool IsValidMailAddress(const std::string& address) {
    const auto at = address.find('@');
    // Only the first "@" is looked at. It must have at least one character on each side.
    if (at == std::string::npos || at == 0 || at + 1 == address.size()) return false;
    // Control bytes, space, DEL and the characters that delimit a mailbox or an address list are
    // refused anywhere in the address.
    for (const unsigned char c : address)
        if (c <= 0x20 || c == 0x7f || c == '<' || c == '>' || c == '"' || c == ',' || c == ';') return false;
    return true;
}

bool IsSafeHeaderText(const std::string& text) { return text.find_first_of("\r\n") == std::string::npos; }

bool IsSafeDisplayName(const std::string& name) {
    return name.find_first_of("\r\n<>") == std::string::npos;
}

std::string EncodeHeaderText(const std::string& utf8) {
    if (IsPrintableAscii(utf8)) return utf8;
    std::string out;
    std::size_t start = 0;
    while (start < utf8.size()) {
        std::size_t end = std::min(utf8.size(), start + kWordBytes);
        // Never split a character: step back over continuation bytes.
        while (end < utf8.size() && end > start + 1 && (static_cast<unsigned char>(utf8[end]) & 0xC0) == 0x80) --end;
        // Each later word goes on a folded continuation line that starts with a space.
        if (!out.empty()) out += "\r\n ";
        out += "=?UTF-8?B?" + Base64(utf8.substr(start, end - start)) + "?=";
        start = end;
    }
    return out;
}

std::string FormatMailbox(const std::string& name, const std::string& address) {
    if (name.empty()) return "<" + address + ">";
    // Non-ASCII names are encoded rather than quoted, since encoded words are not read inside
    // quotes.
    if (!IsPrintableAscii(name)) return EncodeHeaderText(name) + " <" + address + ">";
    std::string quoted = "\"";
    for (const char c : name) {
        if (c == '"' || c == '\\') quoted += '\\';
        quoted += c;
    }
    return quoted + "\" <" + address + ">";
}

std::string MailDate(std::time_t when) {
    static constexpr const char* kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static constexpr const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                              "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    std::tm t {};
    // English names come from the tables rather than the locale, and the offset is fixed because
    // gmtime_r gives UTC.
    gmtime_r(&when, &t);
    char text[64];
    std::snprintf(text, sizeof text, "%s, %02d %s %04d %02d:%02d:%02d +0000", kDays[t.tm_wday], t.tm_mday,
                  kMonths[t.tm_mon], t.tm_year + 1900, t.tm_hour, t.tm_min, t.tm_sec);
    return text;
}

}  // namespace tw
