// The bytes at which the scan of a script must look, for each place it can stand in: every other
// byte there changes nothing, and the scan passes over those in bulk (ByteSet).
#pragma once

#include <array>

#include "engine/script/ByteSet.h"

namespace tw {

class ScanStops {
public:
    ScanStops();

    // In code after a statement's first byte: a quote, a backslash, the first byte of the
    // delimiter, and what may begin a comment or end an executable one.
    const ByteSet& InCode(char delimiterFirst, bool multiByte);
    // Inside '...', "..." or `...`: its closing quote and a backslash.
    const ByteSet& InQuote(char quote, bool multiByte) const;
    // Inside "-- ..." or "# ...": the line feed.
    const ByteSet& InLineComment(bool multiByte) const { return lineComment_[multiByte]; }
    // Inside a plain "/* ... */": the star.
    const ByteSet& InBlockComment(bool multiByte) const { return blockComment_[multiByte]; }

    // Each set holds every byte from 0x80 on as well when `multiByte`: the first byte of a
    // character whose later bytes may look like a quote or a backslash.

private:
    std::array<ByteSet, 2> code_;
    std::array<char, 2> codeDelimiterFirst_{};
    std::array<std::array<ByteSet, 2>, 3> quote_;
    std::array<ByteSet, 2> lineComment_;
    std::array<ByteSet, 2> blockComment_;
};

}  // namespace tw
