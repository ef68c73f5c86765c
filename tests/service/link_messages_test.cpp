// The bytes of the service link, checked against hand-written fixtures, and the readers'
// behaviour on short, long, unknown and broken input.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "execution/link/ServiceLinkMessages.h"

namespace {

using tw::BufferByteSource;
using tw::LinkRead;

// Bytes from a list of byte values.
std::string Bytes(std::initializer_list<int> values) {
    std::string out;
    for (int v : values) out.push_back(static_cast<char>(v));
    return out;
}

// Builds the UTF-16 little-endian bytes of a text with no length in front: each unit is written
// low byte first, so U+00E9 gives E9 00. The fixtures put the length before it themselves.
std::string Utf16(const std::u16string& text) {
    std::string out;
    for (char16_t unit : text) {
        out.push_back(static_cast<char>(unit & 0xFF));
        out.push_back(static_cast<char>(unit >> 8));
    }
    return out;
}

// Every field is a little-endian 32-bit integer after a four-byte code. For example, 0x01020304 is
// written 4 3 2 1, and the modify id 300 (0x12C) is written 2C 1 0 0. The add text "<Té>" gives a
// length of 4 units and then 8 bytes of text. Disconnect's code of -1 is written FF FF FF FF.
TEST(LinkMessages, CommandsAreByteExact) {
    struct Case {
        const char* name;
        std::string encoded;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {"start", tw::EncodeStartTask(7, 1), Bytes({1, 0, 0, 0, 7, 0, 0, 0, 1, 0, 0, 0})},
        {"run now", tw::EncodeTaskIdCommand(PIPE_CMD_RUN_TASK_NOW, 0x01020304), Bytes({2, 0, 0, 0, 4, 3, 2, 1})},
        {"stop", tw::EncodeTaskIdCommand(PIPE_CMD_STOP_TASK, 5), Bytes({3, 0, 0, 0, 5, 0, 0, 0})},
        {"delete", tw::EncodeTaskIdCommand(PIPE_CMD_DELETE_TASK, 5), Bytes({4, 0, 0, 0, 5, 0, 0, 0})},
        {"restore", tw::EncodeTaskIdCommand(PIPE_CMD_RESTORE_TASK, 5), Bytes({5, 0, 0, 0, 5, 0, 0, 0})},
        {"purge", tw::EncodeTaskIdCommand(PIPE_CMD_PURGE_TASK, 5), Bytes({6, 0, 0, 0, 5, 0, 0, 0})},
        {"clear", tw::EncodeClearTasks(), Bytes({7, 0, 0, 0})},
        {"add", tw::EncodeAddTask(L"<T\u00e9>"), Bytes({8, 0, 0, 0, 4, 0, 0, 0}) + Utf16(u"<T\u00e9>")},
        {"modify", tw::EncodeModifyTask(300, L"x"), Bytes({9, 0, 0, 0, 0x2C, 1, 0, 0, 1, 0, 0, 0, 'x', 0})},
        {"options", tw::EncodeOptionsChanged(1), Bytes({10, 0, 0, 0, 1, 0, 0, 0})},
        {"log reset", tw::EncodeTaskIdCommand(PIPE_CMD_TASK_LOG_RESET, 9), Bytes({11, 0, 0, 0, 9, 0, 0, 0})},
        {"disconnect", tw::EncodeDisconnect(), Bytes({0xFF, 0xFF, 0xFF, 0xFF})},
    };
    // The case name goes into the failure message, so a mismatch shows which command it was.
    for (const auto& c : cases) EXPECT_EQ(c.encoded, c.expected) << c.name;
}

TEST(LinkMessages, TextCountsUtf16UnitsAndSplitsSurrogates) {
    // U+1F600 is two UTF-16 units: the length counts units, not characters.
    const std::string encoded = tw::EncodeAddTask(L"a\U0001F600");
    // U+1F600 becomes the surrogate pair D83D DE00, and each unit is written low byte first as 3D
    // D8 00 DE. The length of 3 is the 'a' and the two halves.
    EXPECT_EQ(encoded, Bytes({8, 0, 0, 0, 3, 0, 0, 0, 'a', 0, 0x3D, 0xD8, 0x00, 0xDE}));
    BufferByteSource source(encoded);
    tw::ServiceCommand command;
    // The reader joins the pair back into one wide character, since the expected text holds the
    // code point as a single character.
    ASSERT_EQ(tw::ReadServiceCommand(source, command), LinkRead::Complete);
    EXPECT_EQ(command.Text, L"a\U0001F600");
}

TEST(LinkMessages, StatusRecordIsFortyBytesWithPadding) {
    TServiceTaskStatus status;
    status.TaskID = 3;
    status.NextRunTime = 0x1122334455667788LL;
    status.LastRunTime = -2;
    status.State = 2;
    status.Progress = 55;
    status.StepCount = 100;
    // The record is laid out as id at 0, stopped flag at 4, NextRunTime at 8, LastRunTime at 16
    // (-2 as FE and seven FF), State at 24, Progress at 28, StepCount at 32 and failed flag at 36:
    // 40 bytes. The closing record is id -1 followed by 36 zero bytes.
    const std::string expected =
        Bytes({1, 0, 0, 0}) + Bytes({3,    0,    0,    0,    0,    0,    0,    0,    0x88, 0x77, 0x66, 0x55, 0x44, 0x33,
                                     0x22, 0x11, 0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 2,    0,    0,    0,
                                     55,   0,    0,    0,    100,  0,    0,    0,    0,    0,    0,    0}) +
        Bytes({0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0}) + std::string(32, '\0');
    const std::string encoded = tw::EncodeTaskStatusMessage({status});
    // The size is the code plus two records: the task's own record and the closing one.
    ASSERT_EQ(encoded.size(), 4 + 2 * tw::kServiceTaskStatusSize);
    EXPECT_EQ(encoded, expected);

    // A failed last run takes the record's last four bytes, which older peers leave 0.
    status.LastRunFailed = 1;
    std::string failed = expected;
    // 4 skips the message code, and 36 is the failed field inside the first record.
    failed[4 + 36] = 1;
    EXPECT_EQ(tw::EncodeTaskStatusMessage({status}), failed);
    // A stopped last run takes the four bytes after the id, which older peers write as 0 and
    // never read.
    status.LastRunStopped = 1;
    std::string stopped = failed;
    // 4 skips the message code, and the next 4 skip the id, reaching the stopped field.
    stopped[4 + 4] = 1;
    EXPECT_EQ(tw::EncodeTaskStatusMessage({status}), stopped);
}

TEST(LinkMessages, OtherMessagesAreByteExact) {
    // Task log changed is code 3 and the task id. The history path is code 4, the task id, a unit
    // count of 3, and the UTF-16 text.
    EXPECT_EQ(tw::EncodeTaskLogChanged(12), Bytes({3, 0, 0, 0, 12, 0, 0, 0}));
    EXPECT_EQ(tw::EncodeTaskHistoryPath(2, L"H\\i"),
              Bytes({4, 0, 0, 0, 2, 0, 0, 0, 3, 0, 0, 0, 'H', 0, '\\', 0, 'i', 0}));
    TLogEntry entry;
    entry.Date = 1700000000;
    entry.LogType = 1;
    entry.LogInformation = L"a < b";
    entry.CurrentTaskID = 4;
    const std::wstring xml = tw::LogEntryXml(entry);
    // A log message is code 2, then each entry's XML as one length-prefixed text, then a length of
    // -1 that closes the list.
    std::string expected = Bytes({2, 0, 0, 0});
    tw::AppendText(expected, xml);
    expected += Bytes({0xFF, 0xFF, 0xFF, 0xFF});
    EXPECT_EQ(tw::EncodeLogEntriesMessage({entry}), expected);
    // The element carries the four values by name, the text escaped.
    for (const wchar_t* part : {L"<Log>", L"<Time>1700000000</Time>", L"<Type>1</Type>", L"<Info>a &lt; b</Info>",
                                L"<CurrentTaskID>4</CurrentTaskID>"})
        EXPECT_NE(xml.find(part), std::wstring::npos) << part;
}

TEST(LinkMessages, StatusMessageIsReadToItsEndWhateverItsLength) {
    // More and fewer records than any table holds: the reader stops at the closing record
    // and the next message follows in step.
    for (const std::size_t count : {std::size_t{0}, std::size_t{1}, std::size_t{250}}) {
        // The fields vary with the index so that a record read out of step fails the comparison. i
        // % 101 keeps Progress within 0..100.
        std::vector<TServiceTaskStatus> statuses(count);
        for (std::size_t i = 0; i < count; ++i) {
            statuses[i].TaskID = static_cast<int>(i);
            statuses[i].Progress = static_cast<int>(i % 101);
            statuses[i].LastRunFailed = static_cast<int>(i % 2);
            statuses[i].LastRunStopped = static_cast<int>(i % 3 == 0);
        }
        // The trailing message shows the reader took exactly the status bytes: it is read next,
        // and Remaining() of 0 proves nothing is left behind.
        BufferByteSource source(tw::EncodeTaskStatusMessage(statuses) + tw::EncodeTaskLogChanged(77));
        tw::ServiceMessage message;
        ASSERT_EQ(tw::ReadServiceMessage(source, message), LinkRead::Complete) << count;
        EXPECT_EQ(message.Statuses, statuses);
        ASSERT_EQ(tw::ReadServiceMessage(source, message), LinkRead::Complete);
        EXPECT_EQ(message.Code, PIPE_MSG_TASK_LOG_CHANGED);
        EXPECT_EQ(message.TaskId, 77);
        EXPECT_EQ(source.Remaining(), 0u);
    }
}

TEST(LinkMessages, LogEntriesRoundTripAndUnparsableTextsAreSkippedInStep) {
    const TLogEntry first{0, 3, 0, L"Running...", 1700000001};
    // The umlaut, ampersand, quotes and CR LF all have to survive escaping and come back
    // unchanged.
    const TLogEntry second{0, 4, 1, L"Fehler: \u00fc & \"x\"\r\nline", 1700000002};
    std::string bytes = tw::EncodeLogEntriesMessage({first});
    bytes.resize(bytes.size() - 4);  // open the list again and add a text that is no entry
    tw::AppendText(bytes, L"<Other><Info>x</Info></Other>");
    tw::AppendText(bytes, L"not xml <");
    tw::AppendText(bytes, tw::LogEntryXml(second));
    tw::AppendInt32(bytes, -1);
    bytes += tw::EncodeTaskLogChanged(1);
    BufferByteSource source(bytes);
    tw::ServiceMessage message;
    ASSERT_EQ(tw::ReadServiceMessage(source, message), LinkRead::Complete);
    // Four texts were sent, but only the two real entries remain. The texts that were no entries
    // are still consumed, so the second entry and the log-changed message behind them are read.
    ASSERT_EQ(message.Entries.size(), 2u);
    EXPECT_EQ(message.Entries[0], first);
    EXPECT_EQ(message.Entries[1], second);
    EXPECT_EQ(tw::ReadServiceMessage(source, message), LinkRead::Complete);
    EXPECT_EQ(message.Code, PIPE_MSG_TASK_LOG_CHANGED);
}

TEST(LinkMessages, ShortUnknownAndOversizedInput) {
    struct Case {
        const char* name;
        std::string bytes;
        LinkRead expected;
    };
    std::string oversized = Bytes({4, 0, 0, 0, 1, 0, 0, 0});
    // The length is one unit over the limit and no text follows it.
    tw::AppendInt32(oversized, tw::kMaxLinkTextUnits + 1);
    const std::string status = tw::EncodeTaskStatusMessage({TServiceTaskStatus{1, 2, 3, 0, 0, 100}});
    // "Half a code" is 2 of 4 bytes. Code 99 gives UnknownCode rather than Broken. 15 bytes of the
    // history path leave 3 of its 6 text bytes. The negative length is -2. The log list keeps only
    // its code.
    const std::vector<Case> cases = {
        {"empty", "", LinkRead::Broken},
        {"half a code", Bytes({1, 0}), LinkRead::Broken},
        {"unknown code", Bytes({99, 0, 0, 0}), LinkRead::UnknownCode},
        {"status without its end", status.substr(0, status.size() - 1), LinkRead::Broken},
        {"text shorter than its length", tw::EncodeTaskHistoryPath(1, L"abc").substr(0, 15), LinkRead::Broken},
        {"negative text length", Bytes({4, 0, 0, 0, 1, 0, 0, 0, 0xFE, 0xFF, 0xFF, 0xFF}), LinkRead::Broken},
        {"oversized text", oversized, LinkRead::Broken},
        {"log list without its end", tw::EncodeLogEntriesMessage({}).substr(0, 4), LinkRead::Broken},
    };
    for (const auto& c : cases) {
        BufferByteSource source(c.bytes);
        tw::ServiceMessage message;
        EXPECT_EQ(tw::ReadServiceMessage(source, message), c.expected) << c.name;
    }
}

TEST(LinkMessages, EveryCommandReadsBack) {
    // Seven commands are followed by the unknown code 42, which is the last thing in the stream.
    // After UnknownCode, the next read finds nothing and gives Broken.
    std::string stream = tw::EncodeStartTask(4, 1) + tw::EncodeTaskIdCommand(PIPE_CMD_PURGE_TASK, 6) +
                         tw::EncodeClearTasks() + tw::EncodeModifyTask(8, L"<Task/>") + tw::EncodeAddTask(L"") +
                         tw::EncodeOptionsChanged(1) + tw::EncodeDisconnect() + Bytes({42, 0, 0, 0});
    BufferByteSource source(stream);
    // Commands without an id read back TaskId -1. Value carries start's second argument and the
    // options flag, and is 0 elsewhere.
    const std::vector<tw::ServiceCommand> expected = {
        {PIPE_CMD_START_TASK, 4, 1, L""},   {PIPE_CMD_PURGE_TASK, 6, 0, L""},
        {PIPE_CMD_CLEAR_TASKS, -1, 0, L""}, {PIPE_CMD_MODIFY_TASK, 8, 0, L"<Task/>"},
        {PIPE_CMD_ADD_TASK, -1, 0, L""},    {PIPE_CMD_OPTIONS_CHANGED, -1, 1, L""},
        {PIPE_CMD_DISCONNECT, -1, 0, L""},
    };
    for (const auto& want : expected) {
        tw::ServiceCommand command;
        // The code goes into the failure message, so a failed read names the command.
        ASSERT_EQ(tw::ReadServiceCommand(source, command), LinkRead::Complete) << want.Code;
        EXPECT_EQ(command.Code, want.Code);
        EXPECT_EQ(command.TaskId, want.TaskId);
        EXPECT_EQ(command.Value, want.Value);
        EXPECT_EQ(command.Text, want.Text);
    }
    tw::ServiceCommand command;
    EXPECT_EQ(tw::ReadServiceCommand(source, command), LinkRead::UnknownCode);
    EXPECT_EQ(tw::ReadServiceCommand(source, command), LinkRead::Broken);
}

}  // namespace
