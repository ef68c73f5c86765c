#include "engine/script/LiteralBlocks.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define TW_BLOCKS_X86 1
#include <immintrin.h>
#endif

namespace tw {
namespace {

constexpr std::size_t kBlock = 64;
constexpr std::uint64_t kAll = ~std::uint64_t{0};
constexpr std::uint64_t kEvenBits = 0x5555555555555555ull;

std::uint64_t Bit(std::size_t at) { return std::uint64_t{1} << at; }

// The bytes that an unpaired backslash right before them escapes, as if every backslash of the
// block stood inside a literal and none before it: a run of backslashes escapes every second
// byte from its second on, and the byte after it when it is of odd length. Runs that begin on an
// odd bit are told from those that begin on an even one by a carry through each run.
std::uint64_t EscapedBytes(std::uint64_t backslash) {
    const std::uint64_t follows = backslash << 1;
    const std::uint64_t oddStarts = backslash & ~kEvenBits & ~follows;
    const std::uint64_t evenStarts = oddStarts + backslash;
    return (kEvenBits ^ (evenStarts << 1)) & follows;
}

// Bit i: the parity of the bits 0 to i.
std::uint64_t PrefixParity(std::uint64_t bits) {
    bits ^= bits << 1;
    bits ^= bits << 2;
    bits ^= bits << 4;
    bits ^= bits << 8;
    bits ^= bits << 16;
    bits ^= bits << 32;
    return bits;
}

// Reads a block of `count` bytes (the bits past them zero), with a literal open before it or not,
// `escaped` its bytes that backslashes escape and `parity` the prefix parity of its quotes that
// none escapes: the first byte that the scanner must read itself, with `inQuote` as it stands
// there; or kBlock when there is none, with `inQuote` as the block leaves it.
std::size_t FirstStop(const BlockBytes& bytes, std::size_t count, std::uint64_t escaped, std::uint64_t parity,
                      bool& inQuote, const BlockScanRules& rules) {
    const std::uint64_t last = Bit(count - 1);
    // Inside a literal after each byte, and before it (as the byte is read).
    const std::uint64_t insideAfter = parity ^ (inQuote ? kAll : 0);
    const std::uint64_t insideBefore = (insideAfter << 1) | (inQuote ? 1 : 0);
    const std::uint64_t inCode = ~insideBefore;

    std::uint64_t stops = (bytes.Backslash | bytes.Other) & inCode;
    // Two dashes may begin a comment; after the block's last byte the next is not known here.
    stops |= bytes.Dash & ((bytes.Dash >> 1) | (count == kBlock ? last : 0)) & inCode;
    if (rules.StopAtBackslash) stops |= bytes.Backslash & insideBefore;
    // A backslash whose escaped byte lies past the block.
    if (rules.Escapes) stops |= bytes.Backslash & ~escaped & insideBefore & last;
    stops &= last | (last - 1);
    if (stops != 0) {
        const int first = std::countr_zero(stops);
        inQuote = ((insideBefore >> first) & 1) != 0;
        return static_cast<std::size_t>(first);
    }
    inQuote = (insideAfter & last) != 0;
    return kBlock;
}

// The 64 bytes that hold the block of `count` bytes at `at`, and how many bytes before `at` they
// hold: the block itself, the line's last 64 bytes, or a copy padded with NUL bytes.
struct BlockPlace {
    const char* Bytes;
    std::size_t Before;
};

BlockPlace PlaceBlock(std::string_view line, std::size_t at, std::size_t count, std::array<char, kBlock>& padded) {
    if (count == kBlock) return {line.data() + at, 0};
    if (line.size() >= kBlock) return {line.data() + line.size() - kBlock, kBlock - count};
    padded.fill('\0');
    std::memcpy(padded.data(), line.data() + at, count);
    return {padded.data(), 0};
}

void ShiftOut(BlockBytes& bytes, std::size_t before) {
    bytes.Backslash >>= before;
    bytes.Quote >>= before;
    bytes.Dash >>= before;
    bytes.Other >>= before;
}

BlockBytes ClassifyByBytes(const char* bytes, char delimiterFirst) {
    BlockBytes found;
    for (std::size_t i = 0; i < kBlock; ++i) {
        const char c = bytes[i];
        if (c == '\\') found.Backslash |= Bit(i);
        if (c == '\'') found.Quote |= Bit(i);
        if (c == '-') found.Dash |= Bit(i);
        if (c == '"' || c == '`' || c == '#' || c == '/' || c == '*' || c == delimiterFirst) found.Other |= Bit(i);
    }
    return found;
}

// The scan of a line a block at a time, each block's bytes told apart by `classify` (one width
// of comparisons or another).
template <class Classify>
BlockScanEnd ScanBlocks(std::string_view line, std::size_t from, bool inQuote, const BlockScanRules& rules,
                        Classify classify) {
    std::array<char, kBlock> padded{};
    for (std::size_t at = from; at < line.size();) {
        const std::size_t count = std::min(kBlock, line.size() - at);
        const BlockPlace place = PlaceBlock(line, at, count, padded);
        BlockBytes bytes = classify(place.Bytes);
        ShiftOut(bytes, place.Before);
        const std::uint64_t escaped = rules.Escapes ? EscapedBytes(bytes.Backslash) : 0;
        const std::uint64_t parity = PrefixParity(bytes.Quote & ~escaped);
        if (const std::size_t stop = FirstStop(bytes, count, escaped, parity, inQuote, rules); stop < kBlock)
            return {at + stop, inQuote};
        at += count;
    }
    return {std::max(from, line.size()), inQuote};
}

BlockScanEnd ScanByBytes(std::string_view line, std::size_t from, bool inQuote, const BlockScanRules& rules) {
    return ScanBlocks(line, from, inQuote, rules,
                      [&rules](const char* bytes) { return ClassifyByBytes(bytes, rules.DelimiterFirst); });
}

#if defined(TW_BLOCKS_X86)

// The bytes compared with, each repeated over a vector, made once for many blocks. '"' and '#'
// differ in their lowest bit only, so one comparison finds both.
struct Repeated16 {
    __m128i Backslash, Quote, Dash, Hash, One, Backquote, Slash, Star, Delimiter;
};

Repeated16 MakeRepeated16(char delimiterFirst) {
    return {_mm_set1_epi8('\\'), _mm_set1_epi8('\''), _mm_set1_epi8('-'),
            _mm_set1_epi8('#'),  _mm_set1_epi8(1),    _mm_set1_epi8('`'),
            _mm_set1_epi8('/'),  _mm_set1_epi8('*'),  _mm_set1_epi8(delimiterFirst)};
}

std::uint64_t Mask16(__m128i equal, std::size_t part) {
    return static_cast<std::uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(equal))) << part;
}

BlockBytes Classify16(const char* bytes, const Repeated16& r) {
    BlockBytes found;
    for (std::size_t part = 0; part < kBlock; part += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + part));
        found.Backslash |= Mask16(_mm_cmpeq_epi8(v, r.Backslash), part);
        found.Quote |= Mask16(_mm_cmpeq_epi8(v, r.Quote), part);
        found.Dash |= Mask16(_mm_cmpeq_epi8(v, r.Dash), part);
        const __m128i other =
            _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(_mm_or_si128(v, r.One), r.Hash), _mm_cmpeq_epi8(v, r.Backquote)),
                         _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, r.Slash), _mm_cmpeq_epi8(v, r.Star)),
                                      _mm_cmpeq_epi8(v, r.Delimiter)));
        found.Other |= Mask16(other, part);
    }
    return found;
}

BlockScanEnd ScanBy16(std::string_view line, std::size_t from, bool inQuote, const BlockScanRules& rules) {
    const Repeated16 repeated = MakeRepeated16(rules.DelimiterFirst);
    return ScanBlocks(line, from, inQuote, rules,
                      [&repeated](const char* bytes) { return Classify16(bytes, repeated); });
}

// The same 32 bytes at a time, compiled for processors with AVX2 (and carry-less multiplication)
// only and chosen when it runs on one. One table lookup finds every byte of the classes at once
// (each has a low half of its own), and three comparisons tell the backslashes, quotes and dashes
// among them; the delimiter's first byte is compared alone when it is one of those three or shares
// its low half with another byte of the table.
struct Repeated32 {
    __m256i Table, Backslash, Quote, Dash, Delimiter;
};

// Each byte of the classes at the place of its low half; no byte below 0x80 equals 0x80, and the
// lookup gives 0 for those above.
constexpr std::array<char, 16> kClassTable = [] {
    std::array<char, 16> table{};
    table.fill(static_cast<char>(0x80));
    for (const char c : {'\\', '\'', '-', '"', '#', '*', '/', '`'}) table[static_cast<unsigned char>(c) & 15] = c;
    return table;
}();

std::array<char, 16> ClassTable(char delimiterFirst, bool& delimiterAlone) {
    std::array<char, 16> table = kClassTable;
    char& slot = table[static_cast<unsigned char>(delimiterFirst) & 15];
    delimiterAlone = delimiterFirst == '\\' || delimiterFirst == '\'' || delimiterFirst == '-' ||
                     static_cast<unsigned char>(delimiterFirst) >= 0x80 ||
                     (slot != static_cast<char>(0x80) && slot != delimiterFirst);
    if (!delimiterAlone) slot = delimiterFirst;
    return table;
}

[[gnu::target("avx2,pclmul"), gnu::always_inline]] inline Repeated32 MakeRepeated32(char delimiterFirst) {
    bool delimiterAlone = false;
    const std::array<char, 16> table = ClassTable(delimiterFirst, delimiterAlone);
    const __m128i half = _mm_loadu_si128(reinterpret_cast<const __m128i*>(table.data()));
    // A delimiter in the table is compared as '#', a byte of the other bytes that may matter.
    return {_mm256_broadcastsi128_si256(half), _mm256_set1_epi8('\\'), _mm256_set1_epi8('\''), _mm256_set1_epi8('-'),
            _mm256_set1_epi8(delimiterAlone ? delimiterFirst : '#')};
}

[[gnu::target("avx2,pclmul"), gnu::always_inline]] inline std::uint64_t Mask32(__m256i equal, std::size_t part) {
    return static_cast<std::uint64_t>(static_cast<std::uint32_t>(_mm256_movemask_epi8(equal))) << part;
}

[[gnu::target("avx2,pclmul"), gnu::always_inline]] inline BlockBytes Classify32(const char* bytes,
                                                                                const Repeated32& r) {
    BlockBytes found;
    std::uint64_t any = 0;
    std::uint64_t delimiter = 0;
    for (std::size_t part = 0; part < kBlock; part += 32) {
        const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(bytes + part));
        any |= Mask32(_mm256_cmpeq_epi8(_mm256_shuffle_epi8(r.Table, v), v), part);
        delimiter |= Mask32(_mm256_cmpeq_epi8(v, r.Delimiter), part);
        found.Backslash |= Mask32(_mm256_cmpeq_epi8(v, r.Backslash), part);
        found.Quote |= Mask32(_mm256_cmpeq_epi8(v, r.Quote), part);
        found.Dash |= Mask32(_mm256_cmpeq_epi8(v, r.Dash), part);
    }
    found.Other = (any & ~(found.Backslash | found.Quote | found.Dash)) | delimiter;
    return found;
}

[[gnu::target("avx2,pclmul"), gnu::always_inline]] inline std::uint64_t PrefixParity64(std::uint64_t bits) {
    // Bit i of the product with all ones is the parity of the bits 0 to i.
    const __m128i product = _mm_clmulepi64_si128(_mm_cvtsi64_si128(static_cast<long long>(bits)), _mm_set1_epi8(-1), 0);
    return static_cast<std::uint64_t>(_mm_cvtsi128_si64(product));
}

[[gnu::target("avx2,pclmul")]] BlockBytes ClassifyBy32(const char* bytes, char delimiterFirst) {
    return Classify32(bytes, MakeRepeated32(delimiterFirst));
}

[[gnu::target("avx2,pclmul"), gnu::always_inline]] inline std::size_t StopIn32(const BlockBytes& bytes,
                                                                               std::size_t count, bool& inQuote,
                                                                               const BlockScanRules& rules) {
    const std::uint64_t escaped = rules.Escapes ? EscapedBytes(bytes.Backslash) : 0;
    return FirstStop(bytes, count, escaped, PrefixParity64(bytes.Quote & ~escaped), inQuote, rules);
}

[[gnu::target("avx2,pclmul")]] BlockScanEnd ScanBy32(std::string_view line, std::size_t from, bool inQuote,
                                                     const BlockScanRules& rules) {
    const Repeated32 repeated = MakeRepeated32(rules.DelimiterFirst);
    const BlockScanRules local = rules;
    std::size_t at = from;
    // Whole blocks, then the line's last bytes.
    for (; at < line.size() && line.size() - at >= kBlock; at += kBlock)
        if (const std::size_t stop = StopIn32(Classify32(line.data() + at, repeated), kBlock, inQuote, local);
            stop < kBlock)
            return {at + stop, inQuote};
    if (at >= line.size()) return {std::max(from, line.size()), inQuote};
    std::array<char, kBlock> padded;
    const std::size_t count = line.size() - at;
    const BlockPlace place = PlaceBlock(line, at, count, padded);
    BlockBytes bytes = Classify32(place.Bytes, repeated);
    ShiftOut(bytes, place.Before);
    const std::size_t stop = StopIn32(bytes, count, inQuote, local);
    return {stop < kBlock ? at + stop : line.size(), inQuote};
}

bool Has32() {
    static const bool has = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("pclmul");
    return has;
}

#endif

}  // namespace

BlockBytes ClassifyBlock(const char* bytes, char delimiterFirst, BlockVectors vectors) {
#if defined(TW_BLOCKS_X86)
    if (vectors == BlockVectors::Widest && Has32()) return ClassifyBy32(bytes, delimiterFirst);
    if (vectors != BlockVectors::None) return Classify16(bytes, MakeRepeated16(delimiterFirst));
#endif
    return ClassifyByBytes(bytes, delimiterFirst);
}

BlockScanEnd ScanCodeAndLiterals(std::string_view line, std::size_t from, bool inQuote, const BlockScanRules& rules,
                                 BlockVectors vectors) {
#if defined(TW_BLOCKS_X86)
    if (vectors == BlockVectors::Widest && Has32()) return ScanBy32(line, from, inQuote, rules);
    if (vectors != BlockVectors::None) return ScanBy16(line, from, inQuote, rules);
#endif
    return ScanByBytes(line, from, inQuote, rules);
}

}  // namespace tw
