// The notice server's reply as the thread reads it: the "0" or "1" among the first ten
// characters, the time code, the window size and the page.
#include <gtest/gtest.h>

#include <string>

#include "platform/TextCodec.h"
#include "ui/main/notices/NoticeReply.h"

namespace {

// The expected time code when the reply is new: the parser takes the characters right after the
// "1", and these 19 are all of them.
const std::wstring kCode = L"2026-12-14 10:00:00";  // 19 characters
const std::wstring kPage = L"<!DOCTYPE html><p>Version 2 is out.</p>";

// One row of the table: `name` becomes the test's name, so it must be unique and hold only
// letters, digits and underscores; the other fields are the reply fields expected.
struct ReplyCase {
    const char* name;
    std::wstring text;
    bool isNew;
    int width;
    int height;
    std::wstring page;
};

class NoticeReplyTable : public testing::TestWithParam<ReplyCase> {};

TEST_P(NoticeReplyTable, ReadsTheReply) {
    const ReplyCase& c = GetParam();
    const TNoticeReply reply = ParseNoticeReply(c.text);
    EXPECT_EQ(reply.IsNew, c.isNew);
    EXPECT_EQ(reply.Width, c.width);
    EXPECT_EQ(reply.Height, c.height);
    EXPECT_EQ(reply.Page, c.page);
    // The time code is checked only for new replies; for the others the test expects nothing of
    // it.
    if (c.isNew) {
        EXPECT_EQ(reply.TimeCode, kCode);
    }
}

// Without a size the window is 320 by 240; a height of 100 is raised to 240, and a width of
// 99999999999999 is held to 100000. The "1" counts only among the first ten characters, so nine
// spaces before it still count and ten do not.
INSTANTIATE_TEST_SUITE_P(
    Notices, NoticeReplyTable,
    testing::Values(
        ReplyCase{"NothingNew", L"0", false, 320, 240, L""},
        ReplyCase{"NothingNewEvenWithAPage", L"0" + kCode + kPage, false, 320, 240, L""},
        ReplyCase{"LineEndsBeforeTheOne", L"\r\n1" + kCode + kPage, true, 320, 240, kPage},
        ReplyCase{"WiderWindowHeightRaisedToTheLeast", L"1" + kCode + L"[500*100]" + kPage, true, 500, 240, kPage},
        ReplyCase{"TextBetweenSizeAndPageSkipped", L"1" + kCode + L"[400*300]junk" + kPage, true, 400, 300, kPage},
        ReplyCase{"BracketWithoutStarKeepsTheSize", L"1" + kCode + L"[abc" + kPage, true, 320, 240, kPage},
        ReplyCase{"NoPageGivesAnEmptyWindow", L"1" + kCode + L"plain words", true, 320, 240, L""},
        ReplyCase{"NineSpacesThenOne", std::wstring(9, L' ') + L"1" + kCode + kPage, true, 320, 240, kPage},
        ReplyCase{"TenSpacesThenOneIsNothing", std::wstring(10, L' ') + L"1" + kCode + kPage, false, 320, 240, L""},
        ReplyCase{"HugeSizeStaysBounded", L"1" + kCode + L"[99999999999999*5]" + kPage, true, 100000, 240, kPage},
        ReplyCase{"Empty", L"", false, 320, 240, L""}),
    [](const testing::TestParamInfo<ReplyCase>& info) { return std::string(info.param.name); });

// "abc" is shorter than 19 characters and is still taken whole; with no page after it, the page
// stays empty.
TEST(NoticeReply, AShortCodeIsTakenAsItIs) {
    const TNoticeReply reply = ParseNoticeReply(L"1abc");
    EXPECT_TRUE(reply.IsNew);
    EXPECT_EQ(reply.TimeCode, L"abc");
    EXPECT_TRUE(reply.Page.empty());
}

TEST(NoticeBody, Utf8WhenValidElseCodePage437) {
    EXPECT_EQ(DecodeNoticeBody("1 caf\xc3\xa9"), L"1 caf\u00e9");
    // 0x82 alone is no UTF-8; code page 437 reads it as e acute.
    EXPECT_EQ(DecodeNoticeBody("1 caf\x82"), L"1 caf\u00e9");
    // An empty body decodes to an empty string.
    EXPECT_EQ(DecodeNoticeBody(""), L"");
}

}  // namespace
