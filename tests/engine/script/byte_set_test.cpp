// The bulk search of the bytes a scan stops at finds what a look at one byte after another finds,
// wherever the byte stands against the edges of the blocks and words it compares at once.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/script/ByteSet.h"

namespace {

struct ByteSetCase {
    std::string bytes;
    bool highBytes;
};

std::size_t FindOneByOne(const tw::ByteSet& set, std::string_view text, std::size_t from) {
    while (from < text.size() && !set.Has(static_cast<unsigned char>(text[from]))) ++from;
    return std::min(from, text.size());
}

// Bytes outside the set in a mixed order, so that every neighbour of a byte of the set (and NUL)
// stands around it somewhere.
std::string FillerOutside(const tw::ByteSet& set, std::size_t size) {
    std::string outside;
    for (unsigned byte = 0; byte < 256; ++byte)
        if (!set.Has(static_cast<unsigned char>(byte))) outside += static_cast<char>(byte);
    std::string filler;
    for (std::size_t i = 0; i < size; ++i) filler += outside[(i * 37) % outside.size()];
    return filler;
}

TEST(ByteSet, FindsWhatALookAtEachByteFinds) {
    const std::vector<ByteSetCase> cases = {
        {"", false},
        {"", true},  // high bytes only
        {"\n", false},
        {"*", true},
        {"'\\", false},
        {"\"\\", true},
        {"`'\"\\", false},
        {std::string("\0\xFF", 2), false},
        {";'\"`\\#-/*", false},  // the stops in code: nine bytes
        {"$'\"`\\#-/*;", true},  // ten, the most a set holds
        {"''\\\\''", false},     // repeats count once
    };
    constexpr std::size_t kLongest = 70;  // past the edges of 16, 32 and 64 bytes
    for (const ByteSetCase& c : cases) {
        const tw::ByteSet set(c.bytes, c.highBytes);
        std::string members = c.bytes;
        if (c.highBytes) members += "\x80\xC3\xFF";
        for (std::size_t size = 0; size <= kLongest; ++size) {
            const std::string filler = FillerOutside(set, size);
            for (const std::size_t from : {0, 1, 8, 15, 16, 17, 33}) {
                ASSERT_EQ(set.FindIn(filler, from), size) << "nothing to find";
                ASSERT_EQ(set.FindInWords(filler, from), size);
                for (const char member : members) {
                    for (std::size_t at = 0; at < size; ++at) {
                        std::string text = filler;
                        text[at] = member;
                        const std::size_t expected = FindOneByOne(set, text, from);
                        ASSERT_EQ(set.FindIn(text, from), expected)
                            << "set \"" << c.bytes << "\" size " << size << " from " << from << " byte "
                            << static_cast<int>(static_cast<unsigned char>(member)) << " at " << at;
                        ASSERT_EQ(set.FindInWords(text, from), expected)
                            << "set \"" << c.bytes << "\" size " << size << " from " << from << " at " << at;
                    }
                }
            }
        }
    }
}

// A text that is a view into more bytes: the search stops at the view's end, whatever follows.
TEST(ByteSet, LooksNoFurtherThanTheText) {
    const tw::ByteSet set("'\\", false);
    const std::string bytes = std::string(40, 'a') + "'";
    for (std::size_t size = 0; size <= 40; ++size) {
        EXPECT_EQ(set.FindIn(std::string_view(bytes).substr(0, size), 0), size);
        EXPECT_EQ(set.FindInWords(std::string_view(bytes).substr(0, size), 0), size);
    }
}

}  // namespace
