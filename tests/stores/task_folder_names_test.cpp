/*
 * Checks task folder name encoding. One fixed input pair must give a known output, and the name
 * for an ID must equal encoding the fixed prefix with that ID as text. Names must stay within
 * letters, digits and "=" and differ for distinct IDs. Plain text must encode as expected for
 * empty and non-BMP input.
 */
#include <gtest/gtest.h>

#include <set>

#include "stores/TaskFolderNames.h"

TEST(TaskFolderNames, KnownExampleValue) {
    std::wstring name;
    EncodeTaskFolderName(L"TWS-Task", L"1", name);
    EXPECT_EQ(name, L"MQBUAFcAUwAtAFQAYQBzAGsAMQA=");
    EXPECT_EQ(tw::TaskFolderNameForId(1), name);
}

TEST(TaskFolderNames, DistinctIdsGiveDistinctSafeNames) {
    std::set<std::wstring> names;
    for (const int id : {0, 1, 12, -5, 2147483647}) {
        const std::wstring name = tw::TaskFolderNameForId(id);
        // The allowed set has no slash or backslash, so a name can never split into several path
        // parts.
        EXPECT_EQ(name.find_first_not_of(L"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789="),
                  std::wstring::npos)
            << id;
        names.insert(name);
    }
    EXPECT_EQ(names.size(), 5u);
}

TEST(TaskFolderNames, EncodeTextCoversWideCharacters) {
    std::wstring out;
    EncodeText(L"", out);
    EXPECT_EQ(out, L"");
    // U+00E9 and U+1F600 (a surrogate pair in UTF-16LE): E9 00 3D D8 00 DE
    EncodeText(L"\u00e9\U0001F600", out);
    EXPECT_EQ(out, L"6QA92ADe");
}
