/*
 * Tests the case-insensitive comparison, replace-all, flatten-and-trim and lower-casing helpers in
 * both their wide and byte forms against the same case tables. The byte inputs are made by
 * narrowing each wide character, which keeps the two forms comparable only because every case is
 * ASCII.
 */
#include "engine/text/WideTextHelpers.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/text/NoCase.h"

TEST(WideTextHelpers, EqualsNoCase) {
    struct Case {
        std::wstring a, b;
        bool equal;
    } const cases[] = {
        {L"", L"", true},           {L"", L"x", false},           {L"x", L"", false},
        {L"Table", L"tABLE", true}, {L"Table", L"Tables", false}, {L"a b", L"a\tb", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(tw::EqualsNoCase(c.a, c.b), c.equal) << c.a << " / " << c.b;
        // The tab versus space case shows that whitespace is compared exactly, not folded.
        EXPECT_EQ(tw::EqualsAsciiNoCase(c.a, c.b), c.equal) << c.a << " / " << c.b;
        // The byte form agrees for ASCII text.
        const std::string a(c.a.begin(), c.a.end()), b(c.b.begin(), c.b.end());
        EXPECT_EQ(tw::EqualsNoCaseNarrow(std::string_view(a), std::string_view(b)), c.equal);
    }
}

TEST(WideTextHelpers, ByteFormsFoldAsciiOnly) {
    // Bytes of other character sets are compared exactly: 0xE9 and 0xC9 are not folded.
    EXPECT_FALSE(tw::EqualsNoCaseNarrow(std::string_view("\xE9"), std::string_view("\xC9")));
    // Only the ASCII letters are lowered; the high byte passes through unchanged.
    EXPECT_EQ(ToLowerCopy(std::string_view("SELECT \xC9")), "select \xC9");
}

TEST(WideTextHelpers, ReplaceAll) {
    struct Case {
        std::wstring text, searched, replacement, result;
    } const cases[] = {
        {L"aa", L"a", L"aa", L"aaaa"},  // an inserted replacement is not scanned again
        {L"abcabc", L"bc", L"", L"aa"}, {L"aaa", L"aa", L"b", L"ba"}, {L"none", L"x", L"y", L"none"},
        {L"keep", L"", L"y", L"keep"},  {L"", L"a", L"b", L""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ReplaceAll(c.text, c.searched, c.replacement), c.result) << c.text;
        const std::string t(c.text.begin(), c.text.end()), s(c.searched.begin(), c.searched.end()),
            r(c.replacement.begin(), c.replacement.end()), want(c.result.begin(), c.result.end());
        EXPECT_EQ(ReplaceAll(std::string_view(t), std::string_view(s), std::string_view(r)), want);
    }
}

TEST(WideTextHelpers, FlattenAndTrim) {
    struct Case {
        // LF becomes a space and CR is dropped, so "SELECT\r\n 1" yields two spaces; trimming then
        // removes only spaces, so a leading tab survives.
        std::wstring text, result;
    } const cases[] = {
        {L"  SELECT\r\n 1\n ", L"SELECT  1"},
        {L"\tkeep tab ", L"\tkeep tab"},
        {L"\r\n\r\n", L""},
        {L"", L""},
        {L"a\rb", L"ab"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FlattenAndTrim(c.text), c.result);
        const std::string t(c.text.begin(), c.text.end()), want(c.result.begin(), c.result.end());
        EXPECT_EQ(FlattenAndTrim(std::string_view(t)), want);
    }
}

TEST(WideTextHelpers, ToLowerCopy) {
    EXPECT_EQ(ToLowerCopy(std::wstring_view(L"MiXeD 1_Z")), L"mixed 1_z");
    EXPECT_EQ(ToLowerCopy(std::string_view("MiXeD 1_Z")), "mixed 1_z");
}
