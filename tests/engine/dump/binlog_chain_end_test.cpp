// The wordings of why a backup chain ends: every case a dump can meet gives its reason with all
// the values its callers hand it, in their order, and the note that closes the chain names the
// log once.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/dump/binlogrun/BinlogChainEnd.h"

namespace {

using tw::BinlogChainEnd;
using tw::BinlogChainEndNote;
using tw::BinlogChainEndReason;
using tw::BinlogOtherLogSign;
using tw::BinlogOtherLogSignText;

size_t Count(const std::wstring& text, const std::wstring& part) {
    size_t count = 0;
    for (size_t at = text.find(part); at != std::wstring::npos; at = text.find(part, at + part.size())) ++count;
    return count;
}

// Every value stands in the text, each after the one before; no mark is left unfilled.
void ExpectFilled(const std::string& text, const std::vector<std::string>& values, const std::string& what) {
    EXPECT_EQ(text.find("%s"), std::string::npos) << what << ": " << text;
    size_t at = 0;
    for (const std::string& value : values) {
        at = text.find(value, at);
        ASSERT_NE(at, std::string::npos) << what << ": " << value << " missing or out of order in " << text;
        at += value.size();
    }
}

TEST(BinlogChainEnd, EveryCaseGivesItsReasonWithItsValuesAndANoteThatNamesTheLog) {
    struct Case {
        BinlogChainEnd end;
        std::string reason;
        std::vector<std::string> values;
    };
    const std::string sign = BinlogOtherLogSignText(BinlogOtherLogSign::Length, {"120", "4096"});
    const Case cases[] = {
        {BinlogChainEnd::StartPurged,
         BinlogChainEndReason(BinlogChainEnd::StartPurged, {"bin.000002"}),
         {"bin.000002"}},
        {BinlogChainEnd::WindowStartPurged,
         BinlogChainEndReason(BinlogChainEnd::WindowStartPurged, {"bin.000007"}),
         {"bin.000007"}},
        {BinlogChainEnd::StartReplaced,
         BinlogChainEndReason(BinlogChainEnd::StartReplaced, {"bin.000002", sign}),
         {"bin.000002", sign}},
        {BinlogChainEnd::StartRenamed,
         BinlogChainEndReason(BinlogChainEnd::StartRenamed, {"first.000003", "second.000001"}),
         {"first.000003", "second.000001"}},
        {BinlogChainEnd::StartWithoutIdentity,
         BinlogChainEndReason(BinlogChainEnd::StartWithoutIdentity, {"bin.000002"}),
         {"bin.000002"}},
        {BinlogChainEnd::StartInItsSecond,
         BinlogChainEndReason(BinlogChainEnd::StartInItsSecond, {"bin.000002", "2026-12-15 10:00:00"}),
         {"bin.000002", "2026-12-15 10:00:00"}},
    };
    for (const Case& test : cases) {
        const std::string what = "case " + std::to_string(static_cast<int>(test.end));
        ExpectFilled(test.reason, test.values, what);
        const wchar_t* note = BinlogChainEndNote(test.end);
        ASSERT_NE(note, nullptr) << what;
        EXPECT_EQ(Count(note, L"%s"), 1u) << what;
    }
    // A LOAD DATA says its reason through the event's own refusal; its note names it.
    EXPECT_EQ(BinlogChainEndReason(BinlogChainEnd::LoadData, {"bin.000002"}), "");
    ASSERT_NE(BinlogChainEndNote(BinlogChainEnd::LoadData), nullptr);
    EXPECT_EQ(Count(BinlogChainEndNote(BinlogChainEnd::LoadData), L"%s"), 1u);
    EXPECT_EQ(Count(BinlogChainEndNote(BinlogChainEnd::LoadData), L"LOAD DATA"), 1u);
    // A chain that did not end has neither.
    EXPECT_EQ(BinlogChainEndReason(BinlogChainEnd::None, {"bin.000002"}), "");
    EXPECT_EQ(BinlogChainEndNote(BinlogChainEnd::None), nullptr);
}

TEST(BinlogChainEnd, WhatTellsAnotherLogGivesItsValuesInOrder) {
    ExpectFilled(BinlogOtherLogSignText(BinlogOtherLogSign::MadeTime, {"2026-12-15 10:00:01", "2026-12-15 09:00:00"}),
                 {"2026-12-15 10:00:01", "2026-12-15 09:00:00"}, "made time");
    ExpectFilled(BinlogOtherLogSignText(BinlogOtherLogSign::Length, {"120", "4096"}), {"120", "4096"}, "length");
    ExpectFilled(BinlogOtherLogSignText(BinlogOtherLogSign::Gtid, {"4096", "0-1-7", "no event there"}),
                 {"4096", "\"0-1-7\"", "\"no event there\""}, "GTID");
}

// Log names and GTID positions come from the server: a "%s" in one is text, not a mark.
TEST(BinlogChainEnd, AValueIsNeverReadAsAMark) {
    const std::string reason = BinlogChainEndReason(BinlogChainEnd::StartRenamed, {"odd%s.000001", "bin.000001"});
    EXPECT_NE(reason.find("odd%s.000001"), std::string::npos) << reason;
    EXPECT_NE(reason.find("bin.000001"), std::string::npos) << reason;
    EXPECT_LT(reason.find("odd%s.000001"), reason.find("bin.000001")) << reason;
}

}  // namespace
