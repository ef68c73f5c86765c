// The login password as stored: a salted hash behind its marker, or a clear value from an
// older file.
#include <gtest/gtest.h>

#include "stores/LoginPassword.h"

namespace {

// Two hashes of the same password differ, yet both match it. A case change, a dropped or added
// trailing blank, and the empty string all fail.
TEST(LoginPassword, HashIsSaltedMarkedAndOpensOnlyWithTheSamePassword) {
    const std::wstring first = tw::HashLoginPassword(L"S3cret \u00e4");
    const std::wstring second = tw::HashLoginPassword(L"S3cret \u00e4");
    EXPECT_TRUE(tw::IsHashedLoginPassword(first));
    EXPECT_EQ(first.find(L"S3cret"), std::wstring::npos);
    EXPECT_NE(first, second);  // a salt of its own each time
    EXPECT_TRUE(tw::LoginPasswordMatches(first, L"S3cret \u00e4"));
    EXPECT_TRUE(tw::LoginPasswordMatches(second, L"S3cret \u00e4"));
    for (const wchar_t* wrong : {L"s3cret \u00e4", L"S3cret ", L"", L"S3cret \u00e4 "})
        EXPECT_FALSE(tw::LoginPasswordMatches(first, wrong)) << wrong;
    // No password: nothing to hash, and no login asked.
    EXPECT_EQ(tw::HashLoginPassword(L""), L"");
}

TEST(LoginPassword, ClearLegacyValueIsComparedAsTextAndDamagedHashesOpenNothing) {
    EXPECT_TRUE(tw::LoginPasswordMatches(L"old pass", L"old pass"));
    EXPECT_FALSE(tw::LoginPasswordMatches(L"old pass", L"Old pass"));
    const std::wstring good = tw::HashLoginPassword(L"x");
    // Damaged values: the bare marker, fields of zeros, an oversized first field, a truncated
    // hash, and a hash whose last character is replaced by "g". None may match the password or
    // itself, so a damaged hash is never taken for a clear legacy value.
    for (const std::wstring& damaged :
         {std::wstring(tw::kLoginHashMarker), std::wstring(tw::kLoginHashMarker) + L"0$00$00",
          std::wstring(tw::kLoginHashMarker) + L"99999999999$00$00", good.substr(0, good.size() - 2),
          good.substr(0, good.size() - 1) + L"g"}) {
        EXPECT_FALSE(tw::LoginPasswordMatches(damaged, L"x")) << damaged;
        EXPECT_FALSE(tw::LoginPasswordMatches(damaged, damaged)) << damaged;
    }
}

TEST(LoginPassword, UserNameIsComparedExactly) {
    TOptions options;
    options.Username = L"Admin";
    // After SetLoginPassword, both the user name and the password must match exactly: a case
    // change or a trailing blank in either one fails.
    SetLoginPassword(options, L"pw");
    EXPECT_TRUE(tw::LoginMatches(options, L"Admin", L"pw"));
    EXPECT_FALSE(tw::LoginMatches(options, L"admin", L"pw"));
    EXPECT_FALSE(tw::LoginMatches(options, L"Admin ", L"pw"));
    EXPECT_FALSE(tw::LoginMatches(options, L"Admin", L"PW"));
}

}  // namespace
