/*
 * Builds names and literals for generated SQL byte by byte, with no locale and no character set.
 * Any byte not handled specially, including the bytes of multibyte UTF-8, is copied unchanged. For
 * example, QuoteIdentifier("a`b") gives `a``b`, and QuoteStringLiteral("it's") gives 'it''s'.
 */
#include "engine/connection/SqlQuoting.h"

namespace tw {
namespace {

bool IsAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsAsciiDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

bool IsPlainWord(std::string_view name) {
    // "$" may follow but not lead, so "x$1" is plain while "$x" and "1x" are not. Empty is never
    // plain.
    if (name.empty() || !(IsAsciiLetter(name.front()) || name.front() == '_')) return false;
    for (const char c : name) {
        if (!(IsAsciiLetter(c) || IsAsciiDigit(c) || c == '_' || c == '$')) return false;
    }
    return true;
}

std::string QuoteIdentifier(std::string_view name) {
    std::string out;
    out.reserve(name.size() + 2);
    out += '`';
    for (const char c : name) {
        // Doubling the backquote keeps it inside the name instead of ending the quoted identifier.
        if (c == '`') out += '`';
        out += c;
    }
    out += '`';
    return out;
}

std::string QuoteIdentifierIf(std::string_view name, bool quote) {
    // Asking for no quotes still quotes names that are not plain words, so "order-2" becomes
    // `order-2`.
    if (!quote && IsPlainWord(name)) return std::string(name);
    return QuoteIdentifier(name);
}

std::string QuoteStringLiteral(std::string_view text) {
    std::string out;
    out.reserve(text.size() + 2);
    out += '\'';
    for (const char c : text) {
        switch (c) {
            case '\'':
                out += "''";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\0':
                out += "\\0";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\x1a':
                out += "\\Z";
                break;
            default:
                out += c;
                break;
        }
    }
    out += '\'';
    return out;
}

bool IsCharsetName(std::string_view name) {
    // An empty name is rejected, so a charset clause never comes out empty.
    if (name.empty()) return false;
    for (const char c : name) {
        if (!(IsAsciiLetter(c) || IsAsciiDigit(c) || c == '_')) return false;
    }
    return true;
}

}  // namespace tw
