// The scan of code and of '...' literals in blocks of 64 bytes, as most of a dump is: rows of
// values whose literals hold escaped quotes and backslashes every few bytes. Each block's
// backslashes, quotes and other bytes that may matter are found as bit masks at once; which
// bytes escape which, and where literals open and close, follow from the masks with a few
// operations on the words, instead of a stop at every quote and backslash.
//
// The bulk scan stops before the first byte where anything else may happen, and the scanner
// reads that byte as ever: a backslash in code (a command of the client), a byte that may begin a
// comment or end an executable one, another quote, the delimiter's first byte, a backslash inside
// a literal when the caller asked to stop there, and one whose escaped byte lies past the block.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace tw {

// The bytes of a block of 64 that the scan of code and literals looks at, a bit for each.
struct BlockBytes {
    std::uint64_t Backslash = 0;
    std::uint64_t Quote = 0;  // '
    std::uint64_t Dash = 0;
    std::uint64_t Other = 0;  // " ` # / * and the delimiter's first byte

    bool operator==(const BlockBytes&) const = default;
};

// How blocks are read: with the widest vectors the processor has (32 bytes at a time where it
// has them), 16 bytes at a time (every x86-64 processor), or one byte after another. All give
// the same; the narrower ways serve processors without wider vectors, and their checks.
enum class BlockVectors { Widest, Sixteen, None };

// Of the 64 bytes at `bytes`.
BlockBytes ClassifyBlock(const char* bytes, char delimiterFirst, BlockVectors vectors = BlockVectors::Widest);

struct BlockScanRules {
    char DelimiterFirst = ';';  // neither a quote nor a backslash
    bool Escapes = true;        // a backslash escapes the byte after it in '...'
    bool StopAtBackslash = false;
};

struct BlockScanEnd {
    std::size_t At = 0;
    bool InQuote = false;

    bool operator==(const BlockScanEnd&) const = default;
};

// From `from` in `line`, in code after a statement's first byte or inside '...' (`inQuote`), up
// to the first byte that the scanner must read itself, or the line's end; and whether a literal
// is open there.
BlockScanEnd ScanCodeAndLiterals(std::string_view line, std::size_t from, bool inQuote, const BlockScanRules& rules,
                                 BlockVectors vectors = BlockVectors::Widest);

}  // namespace tw
