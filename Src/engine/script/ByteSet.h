// A few bytes that a scan stops at, found sixteen bytes at a time (a machine word at a time where
// the processor has no vectors): most bytes of a script are the inside of literals and plain code,
// and a scan that looks at each of them alone spends its time there, not at the few bytes that
// change where it stands.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace tw {

class ByteSet {
public:
    static constexpr std::size_t kMostBytes = 10;

    ByteSet() = default;
    // A set of the bytes of `bytes` (at most kMostBytes), and of every byte from 0x80 on when
    // `highBytes`.
    ByteSet(std::string_view bytes, bool highBytes);

    bool Has(unsigned char byte) const { return ((table_[byte >> 6] >> (byte & 63)) & 1) != 0; }

    // The first position at or after `from` whose byte is in the set; text.size() when none.
    std::size_t FindIn(std::string_view text, std::size_t from) const;
    // The same search a machine word at a time, as processors without vectors make it.
    std::size_t FindInWords(std::string_view text, std::size_t from) const;

private:
    // Each byte of the set repeated over a vector's width; a set of fewer bytes than a search
    // compares with repeats its first, which finds nothing the set does not hold.
    alignas(16) std::array<std::array<unsigned char, 16>, kMostBytes> repeated_{};
    std::size_t count_ = 0;
    bool highBytes_ = false;
    std::array<std::uint64_t, 4> table_{};
};

}  // namespace tw
