/*
 * Builds the stop-byte sets that the script scanner looks for in each place it can stand: code,
 * each quote kind, line comments and block comments. Each place has one set for single-byte
 * character sets and one for multi-byte sets. The quote and comment sets are fixed at
 * construction. The code set depends on the delimiter's first byte, so InCode rebuilds it only
 * when that byte changes.
 */
#include "engine/script/ScanStops.h"

#include <string>

namespace tw {
namespace {

constexpr std::string_view kCodeStops = "'\"`\\#-/*";
constexpr std::string_view kQuotes = "'\"`";

ByteSet CodeStops(char delimiterFirst, bool multiByte) {
    std::string bytes(kCodeStops);
    bytes += delimiterFirst;
    return ByteSet(bytes, multiByte);
}

}  // namespace

ScanStops::ScanStops() {
    for (const bool multiByte : {false, true}) {
        code_[multiByte] = CodeStops(';', multiByte);
        codeDelimiterFirst_[multiByte] = ';';
        for (std::size_t quote = 0; quote < kQuotes.size(); ++quote)
            // A backslash escapes nothing in a quoted name.
            quote_[quote][multiByte] =
                ByteSet(kQuotes[quote] == '`' ? std::string("`") : std::string{kQuotes[quote], '\\'}, multiByte);
        lineComment_[multiByte] = ByteSet("\n", multiByte);
        blockComment_[multiByte] = ByteSet("*", multiByte);
    }
}

// Not const because it keeps one code set per width and rebuilds it only when the delimiter's
// first byte differs from the cached one. For example, after "DELIMITER $$" the first call with
// '$' rebuilds the set and later calls reuse it.
const ByteSet& ScanStops::InCode(char delimiterFirst, bool multiByte) {
    if (codeDelimiterFirst_[multiByte] != delimiterFirst) {
        code_[multiByte] = CodeStops(delimiterFirst, multiByte);
        codeDelimiterFirst_[multiByte] = delimiterFirst;
    }
    return code_[multiByte];
}

const ByteSet& ScanStops::InQuote(char quote, bool multiByte) const {
    // The scan opens a quote only at one of these three.
    switch (quote) {
        // The indexes follow kQuotes: 0 is the single quote, 1 the double quote, 2 the backquote.
        case '"':
            return quote_[1][multiByte];
        case '`':
            return quote_[2][multiByte];
        default:
            return quote_[0][multiByte];
    }
}

}  // namespace tw
