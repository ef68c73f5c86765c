#include "engine/script/ByteSet.h"

#include <bit>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace tw {

ByteSet::ByteSet(std::string_view bytes, bool highBytes) : highBytes_(highBytes) {
    for (const char byte : bytes) {
        const auto value = static_cast<unsigned char>(byte);
        if (Has(value)) continue;
        if (count_ == kMostBytes) __builtin_trap();  // sets are made of constants: a fault of the caller
        repeated_[count_++].fill(value);
        table_[value >> 6] |= std::uint64_t{1} << (value & 63);
    }
    for (std::size_t i = count_; i < kMostBytes; ++i) repeated_[i] = repeated_[0];
    if (highBytes)
        for (unsigned value = 0x80; value < 0x100; ++value) table_[value >> 6] |= std::uint64_t{1} << (value & 63);
}

namespace {

using Repeated = std::array<unsigned char, 16>;

#if defined(__SSE2__)

// Compares each block of sixteen bytes with the first `N` repeated bytes of the set; where the
// block holding a byte of the set begins, or where fewer than sixteen bytes are left.
template <std::size_t N>
std::size_t FindInBlocks(const Repeated* repeated, bool highBytes, const char* data, std::size_t from,
                         std::size_t size) {
    const int highMask = highBytes ? 0xFFFF : 0;
    std::size_t at = from;
    for (; size - at >= 16; at += 16) {
        const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + at));
        __m128i equal = _mm_setzero_si128();
        for (std::size_t i = 0; i < N; ++i) {
            const __m128i byte = _mm_load_si128(reinterpret_cast<const __m128i*>(repeated[i].data()));
            equal = _mm_or_si128(equal, _mm_cmpeq_epi8(block, byte));
        }
        const int found = _mm_movemask_epi8(equal) | (_mm_movemask_epi8(block) & highMask);
        if (found != 0) return at + static_cast<std::size_t>(std::countr_zero(static_cast<unsigned>(found)));
    }
    return at;
}

#endif

constexpr std::uint64_t kLowBits = 0x0101010101010101ull;
constexpr std::uint64_t kHighBits = 0x8080808080808080ull;

// The high bit of each byte of `word` that is zero, and of no other.
std::uint64_t ZeroBytes(std::uint64_t word) {
    constexpr std::uint64_t kLow7 = ~kHighBits;
    return ~(((word & kLow7) + kLow7) | word | kLow7);
}

}  // namespace

std::size_t ByteSet::FindIn(std::string_view text, std::size_t from) const {
#if defined(__SSE2__)
    const char* data = text.data();
    const std::size_t size = text.size();
    if (from >= size) return size;
    const Repeated* repeated = repeated_.data();
    std::size_t at = from;
    if (count_ == 0)
        at = FindInBlocks<0>(repeated, highBytes_, data, from, size);
    else if (count_ <= 2)
        at = FindInBlocks<2>(repeated, highBytes_, data, from, size);
    else if (count_ <= 4)
        at = FindInBlocks<4>(repeated, highBytes_, data, from, size);
    else
        at = FindInBlocks<kMostBytes>(repeated, highBytes_, data, from, size);
    // Fewer bytes than a block are left, or `at` is the byte found.
    while (at < size && !Has(static_cast<unsigned char>(data[at]))) ++at;
    return at;
#else
    return FindInWords(text, from);
#endif
}

std::size_t ByteSet::FindInWords(std::string_view text, std::size_t from) const {
    const char* data = text.data();
    const std::size_t size = text.size();
    if (from >= size) return size;
    const std::uint64_t highMask = highBytes_ ? kHighBits : 0;
    std::size_t at = from;
    for (; size - at >= 8; at += 8) {
        std::uint64_t word = 0;
        std::memcpy(&word, data + at, 8);
        std::uint64_t found = word & highMask;
        for (std::size_t i = 0; i < count_; ++i) found |= ZeroBytes(word ^ (kLowBits * repeated_[i][0]));
        if (found == 0) continue;
        const int bit = std::endian::native == std::endian::little ? std::countr_zero(found) : std::countl_zero(found);
        return at + static_cast<std::size_t>(bit / 8);
    }
    while (at < size && !Has(static_cast<unsigned char>(data[at]))) ++at;
    return at;
}

}  // namespace tw
