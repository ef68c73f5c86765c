/*
 * Tests the task XML format. WriteTask and ReadTask work against a CEncryptedXmlDocument whose
 * cursor sits on a task element, TaskPayloadXml builds the standalone Task document, and
 * UpdateTaskElement rewrites an existing element; the ReadDecimal parsers are tested here too.
 * Read-back tasks are compared with AsStored of the written task rather than with the task itself.
 * Hand-written XML is loaded unencrypted through LoadText to reach the reader's handling of
 * missing, repeated, miscounted and out-of-range values.
 */
#include <climits>
#include <cstdint>
#include <string>

#include "TaskSamples.h"
#include "core/store/TaskListFile.h"
#include "core/text/DecimalText.h"
#include "core/xml/EncryptedXmlDocument.h"
#include "platform/PathText.h"
#include "platform/TextCodec.h"
#include "support/TestSupport.h"

namespace {

using tw::test::FullTask;
using tw::test::TempDir;

// Loads XML text as a plain document; the cursor stands on its root.
void LoadText(CEncryptedXmlDocument& doc, const TempDir& dir, const std::wstring& xml) {
    const auto file = dir.path() / "doc.xml";
    tw::test::WriteFileBytes(file, tw::WideToUtf8(xml));
    // Empty password and empty root name load the file as plain XML; the ASSERT only returns from
    // this helper, so the caller carries on after a failure.
    ASSERT_EQ(doc.Load(tw::PathToWide(file), L"", L""), 0);
}

TTask ReadTaskText(const std::wstring& xml) {
    TempDir dir;
    CEncryptedXmlDocument doc;
    LoadText(doc, dir, xml);
    TTask task;
    // A nonzero result from ReadTask fails the test, but whatever was read is still returned.
    EXPECT_EQ(ReadTask(doc, task), 0);
    return task;
}

TEST(TaskListFile, EveryValueRoundTripsThroughTheEncryptedFile) {
    const TTask task = FullTask(1234);
    TempDir dir;
    const std::wstring path = tw::PathToWide(dir.path() / "tasks.tsk");
    {
        // This writer is destroyed at the end of its block, before the saved file is loaded again.
        CEncryptedXmlDocument doc;
        doc.NewDocument(L"TaskLists");
        doc.AddChildAndEnter(L"Task1234");
        EXPECT_EQ(WriteTask(task, doc), 0);
        EXPECT_EQ(doc.AddChild(L"AtRoot", L"x"), 0);  // the cursor came back to the root
        ASSERT_EQ(doc.Save(path, tw::StorePassword()), 0);
    }
    CEncryptedXmlDocument doc;
    // Loading names TaskLists as the root, then MoveTo steps onto the task element that ReadTask
    // reads from.
    ASSERT_EQ(doc.Load(path, tw::StorePassword(), L"TaskLists"), 0);
    ASSERT_EQ(doc.MoveTo(L"Task1234"), 0);
    TTask back;
    EXPECT_EQ(ReadTask(doc, back), 0);
    EXPECT_EQ(back, tw::test::AsStored(task));
    // The email body and the attachment paths are expected to be absent after the round trip.
    EXPECT_FALSE(back.BackupFilesOptions.Email.Body.has_value());
    EXPECT_TRUE(back.BackupFilesOptions.Email.AttachmentsPathList.empty());
}

TEST(TaskListFile, ServicePayloadHoldsTheSameElement) {
    const TTask task = FullTask(7);
    const std::wstring payload = tw::TaskPayloadXml(task);
    // rfind from position 0 only matches at the start, so this checks that the payload opens with
    // the declaration and the Task line, separated by CRLF.
    EXPECT_EQ(payload.rfind(L"<?xml version=\"1.0\" encoding=\"utf-8\" ?>\r\n<Task>\r\n", 0), 0u);
    EXPECT_EQ(ReadTaskText(payload), tw::test::AsStored(task));

    // The children of "Task" are, line for line, those of the task-list element one level
    // further in.
    CEncryptedXmlDocument list;
    list.NewDocument(L"TaskLists");
    list.AddChildAndEnter(L"Task7");
    WriteTask(task, list);
    std::wstring listText;
    list.GetXml(listText);
    // Cuts the text between the first open tag and the last close tag; the close tag passed
    // includes its indentation, so that indentation is cut as well.
    const auto body = [](const std::wstring& text, const std::wstring& open, const std::wstring& close) {
        const auto from = text.find(open) + open.size();
        return text.substr(from, text.rfind(close) - from);
    };
    std::wstring inner = body(listText, L"<Task7>\r\n", L"    </Task7>");
    // One level less indentation (no value of this task holds a line break followed by blanks).
    std::wstring dedented = inner.substr(4);
    // In the list the task's children sit eight spaces in, and in the payload four. Dropping four
    // leading blanks, then four after every CRLF, turns one form into the other; each search
    // resumes just after the CRLF it found.
    for (auto at = dedented.find(L"\r\n    "); at != std::wstring::npos; at = dedented.find(L"\r\n    ", at + 2))
        dedented.erase(at + 2, 4);
    EXPECT_EQ(body(payload, L"<Task>\r\n", L"</Task>"), dedented);
}

TEST(TaskListFile, NumbersAreWrittenInTheirEncodings) {
    TTask task;
    task.SchedulerData.WeekWhatDayOfWeek = 0x7F;
    // 1 << 30 is 1073741824, and 5'000'000'000 exceeds 32 bits, so these catch narrowing on write.
    task.SchedulerData.MonthlyDayOfMonth32 = 1 << 30;
    task.SchedulerData.BeginDate = -3600;
    task.SoureBackupList.push_back(TBackupFileItem{L"f", L"/f", 5'000'000'000ULL, 0, 0, L"", L"", L""});
    const std::wstring xml = tw::TaskPayloadXml(task);
    // Values the task never set are written too: SMTP port 25, a Total of 1 for the one backup
    // item, and an empty Password as a self-closed element.
    for (const wchar_t* expected :
         {L"<WeekWhatDayOfWeek>127</WeekWhatDayOfWeek>", L"<32MonthlyDayOfMonth>1073741824</32MonthlyDayOfMonth>",
          L"<BeginDate>-3600</BeginDate>", L"<Size>5000000000</Size>", L"<SMTPPort>25</SMTPPort>", L"<Total>1</Total>",
          L"<Password />"}) {
        EXPECT_NE(xml.find(expected), std::wstring::npos) << tw::WideToUtf8(expected);
    }
    // The email body and the attachment list are left out of the payload altogether.
    EXPECT_EQ(xml.find(L"<Body>"), std::wstring::npos);
    EXPECT_EQ(xml.find(L"AttachmentsPathList"), std::wstring::npos);
    const TTask back = ReadTaskText(xml);
    EXPECT_EQ(back.SchedulerData.WeekWhatDayOfWeek, 0x7F);
    EXPECT_EQ(back.SchedulerData.MonthlyDayOfMonth32, 1 << 30);
}

TEST(TaskListFile, PartialElementsReadAsDefaults) {
    TTask expected;
    expected.ID = 4;
    EXPECT_EQ(ReadTaskText(L"<Task><General><ID>4</ID></General></Task>"), expected);
    // Empty sections and an empty statements list read as a default task.
    EXPECT_EQ(ReadTaskText(L"<Task><RunTime/><SQL_comment><SQLStatements/></SQL_comment></Task>"), TTask{});

    const TTask lists = ReadTaskText(
        L"<Task><General><Name>first</Name><Name>second</Name></General>"
        L"<SQL_comment><SQLStatements><Total>5</Total>"
        L"<Item><SQLStatements>a</SQLStatements></Item><Item/><Item><SQLStatements/></Item>"
        L"</SQLStatements></SQL_comment>"
        L"<Backup><BackupOptions><arrDatabase><Total>1</Total><Item><Name>db</Name>"
        L"<arrTableList><Total>1</Total><Item><Name>t</Name></Item><Item><Name>extra</Name></Item></arrTableList>"
        L"</Item></arrDatabase></BackupOptions></Backup></Task>");
    EXPECT_EQ(lists.Name, L"first") << "the first of a repeated key wins";
    // Total claims five statements, three Items are present, and two statements are expected back.
    EXPECT_EQ(lists.SQLStatements, (std::vector<std::wstring>{L"a", L""}));
    ASSERT_EQ(lists.BackupOptions.arrDatabase.size(), 1u);
    const auto& tables = lists.BackupOptions.arrDatabase[0].arrTableList;
    ASSERT_EQ(tables.size(), 1u) << "Total smaller than the items";
    EXPECT_EQ(tables[0].Name, L"t");
    EXPECT_EQ(tables[0].SelectState, 3) << "a key missing from an item keeps the item's default";

    // An empty, non-numeric, zero or negative Total reads no items, even though an Item follows.
    for (const wchar_t* total : {L"", L"<Total>abc</Total>", L"<Total>0</Total>", L"<Total>-3</Total>"}) {
        const TTask empty = ReadTaskText(std::wstring(L"<Task><SQL_comment><SQLStatements>") + total +
                                         L"<Item><SQLStatements>a</SQLStatements></Item></SQLStatements>"
                                         L"</SQL_comment></Task>");
        EXPECT_TRUE(empty.SQLStatements.empty()) << tw::WideToUtf8(total);
    }
    // A crafted Total does not make the reader walk two billion positions.
    const TTask crafted = ReadTaskText(
        L"<Task><SQL_comment><SQLStatements><Total>2000000000</Total>"
        L"<Item><SQLStatements>only</SQLStatements></Item></SQLStatements></SQL_comment></Task>");
    // Only the one Item actually present is read.
    EXPECT_EQ(crafted.SQLStatements, std::vector<std::wstring>{L"only"});
}

TEST(TaskListFile, DecimalsAreReadFromTheirStartAndClamp) {
    const struct {
        const wchar_t* text;
        std::int64_t as32;
        std::int64_t as64;
    } cases[] = {
        {L" 42xyz", 42, 42},
        {L"\t-7", -7, -7},
        {L"+3", 3, 3},
        {L"abc", 0, 0},
        {L"", 0, 0},
        {L"- 5", 0, 0},
        {L"2147483648", INT_MAX, 2147483648LL},
        {L"-2147483649", INT_MIN, -2147483649LL},
        {L"99999999999999999999999", INT_MAX, INT64_MAX},
        {L"-99999999999999999999999", INT_MIN, INT64_MIN},
        {L"-9223372036854775808", INT_MIN, INT64_MIN},
    };
    // Leading blanks are skipped and reading stops at the first non-digit. A sign must touch the
    // digits, as "- 5" reading 0 shows. Out-of-range values clamp to the bounds of the target
    // type.
    for (const auto& c : cases) {
        EXPECT_EQ(tw::ReadDecimalInt32(c.text), c.as32) << tw::WideToUtf8(c.text);
        EXPECT_EQ(tw::ReadDecimalInt64(c.text), c.as64) << tw::WideToUtf8(c.text);
    }
    // The unsigned reader clamps both overflow and a negative value to the maximum.
    EXPECT_EQ(tw::ReadDecimalUInt64(L"18446744073709551615"), UINT64_MAX);
    EXPECT_EQ(tw::ReadDecimalUInt64(L"18446744073709551616"), UINT64_MAX);
    EXPECT_EQ(tw::ReadDecimalUInt64(L"-1"), UINT64_MAX);

    // 65535 reads back as -1, so only the low 16 bits are kept, while 4294967296 clamps to INT_MAX
    // in the 32-bit field.
    const TTask task = ReadTaskText(
        L"<Task><RunTime><SchedulerData><WeekWhatDayOfWeek>65535</WeekWhatDayOfWeek>"
        L"<32MonthlyDayOfMonth>4294967296</32MonthlyDayOfMonth></SchedulerData></RunTime></Task>");
    EXPECT_EQ(task.SchedulerData.WeekWhatDayOfWeek, -1) << "the low 16 bits are kept";
    EXPECT_EQ(task.SchedulerData.MonthlyDayOfMonth32, INT_MAX);
}

TEST(TaskListFile, UpdatingAnOldElementCompletesItAndPutsListsLast) {
    TempDir dir;
    CEncryptedXmlDocument doc;
    // An old element: only ID and Name, an unknown Extra child, and a DataBase section whose empty
    // list comes before a scalar.
    LoadText(doc, dir,
             L"<TaskLists><Count><Total>1</Total></Count><Task9>"
             L"<General><ID>9</ID><Name>old</Name><Extra>kept</Extra></General>"
             L"<DataBase><SoureBackupList><Total>0</Total></SoureBackupList><NotUseAllSoureFile>0</NotUseAllSoureFile>"
             L"</DataBase></Task9></TaskLists>");
    const TTask task = FullTask(9);
    doc.MoveTo(L"Task9");
    // The cursor is on Task9 and the name is passed as well; afterwards the cursor has to be moved
    // back onto Task9 before reading.
    EXPECT_EQ(UpdateTaskElement(task, doc, L"Task9"), 0);
    ASSERT_EQ(doc.MoveTo(L"Task9"), 0);
    TTask back;
    ReadTask(doc, back);
    EXPECT_EQ(back, tw::test::AsStored(task));

    // The values the old element lacked were appended after the rebuilt lists; a second
    // update, on a complete element, leaves every list last in its parent.
    doc.MoveTo(L"Task9");
    UpdateTaskElement(task, doc, L"Task9");
    std::wstring xml;
    doc.GetXml(xml);
    // Unknown children survive updates.
    EXPECT_NE(xml.find(L"<Extra>kept</Extra>"), std::wstring::npos);
    EXPECT_LT(xml.find(L"<DestNewDBName>"), xml.find(L"<SoureBackupList>")) << "the list was not moved last";
    EXPECT_LT(xml.find(L"<ZipName>"), xml.find(L"<ToList>"));
    EXPECT_LT(xml.find(L"<SQLCmdEnd>"), xml.find(L"<SQLStatements>"));
    // Only one SoureBackupList remains, so the update replaces the list rather than adding a
    // second one.
    EXPECT_EQ(xml.find(L"<SoureBackupList>"), xml.rfind(L"<SoureBackupList>")) << "the old list is still there";
    doc.MoveTo(L"Task9");
    back = TTask{};
    ReadTask(doc, back);
    EXPECT_EQ(back, tw::test::AsStored(task));

    // From then on an update changes nothing: no value is added twice.
    doc.MoveTo(L"Task9");
    UpdateTaskElement(task, doc, L"Task9");
    std::wstring again;
    doc.GetXml(again);
    // A third update, on the now complete element, must leave the XML text identical.
    EXPECT_TRUE(again == xml);
}

}  // namespace
