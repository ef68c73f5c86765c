#include "engine/text/SqlComments.h"

namespace tw {
namespace {

// How one reading takes the quotes: which of them end at a backslash-escaped quote.
struct QuoteReading {
    bool singleEscapes;
    bool doubleEscapes;
};

// The end of the literal or quoted name that opens at `at` (the text's size when it stays open).
std::size_t QuotedEnd(std::string_view text, std::size_t at, bool escapes) {
    const char quote = text[at];
    for (std::size_t i = at + 1; i < text.size(); ++i) {
        if (escapes && text[i] == '\\') {
            ++i;
        } else if (text[i] == quote) {
            if (i + 1 < text.size() && text[i + 1] == quote) {
                ++i;
                continue;
            }
            return i + 1;
        }
    }
    return text.size();
}

bool EndsInLineComment(std::string_view text, QuoteReading reading) {
    for (std::size_t at = 0; at < text.size();) {
        const char c = text[at];
        if (c == '\'' || c == '"' || c == '`') {
            at = QuotedEnd(text, at, c == '\'' ? reading.singleEscapes : c == '"' && reading.doubleEscapes);
        } else if (c == '/' && text.substr(at).starts_with("/*")) {
            const std::size_t end = text.find("*/", at + 2);
            at = end == std::string_view::npos ? text.size() : end + 2;
        } else if (const std::size_t end = StripDashComments(text, at); end != at) {
            if (end == text.size() && text.back() != '\n') return true;
            at = end;
        } else {
            ++at;
        }
    }
    return false;
}

}  // namespace

std::size_t StripDashComments(std::string_view text, std::size_t at) {
    const std::string_view rest = text.substr(at);
    // "--" opens a comment only before a blank or a control character (or the end).
    const bool dashes =
        rest.starts_with("--") && (rest.size() == 2 || static_cast<unsigned char>(rest[2]) <= ' ' || rest[2] == '\x7f');
    if (!dashes && !rest.starts_with("#")) return at;
    const std::size_t end = text.find('\n', at);
    return end == std::string_view::npos ? text.size() : end + 1;
}

bool MayEndInLineComment(std::string_view statement) {
    // Only the last line can hold such a comment: most statements have none there, and a row
    // statement of megabytes is then passed over at the speed of a byte search.
    const std::size_t lineFeed = statement.rfind('\n');
    const std::string_view lastLine = lineFeed == std::string_view::npos ? statement : statement.substr(lineFeed + 1);
    if (lastLine.find('#') == std::string_view::npos && lastLine.find("--") == std::string_view::npos) return false;
    for (const QuoteReading reading : {QuoteReading{true, true}, QuoteReading{false, false}, QuoteReading{true, false}})
        if (EndsInLineComment(statement, reading)) return true;
    return false;
}

}  // namespace tw
