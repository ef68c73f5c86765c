/*
 * Tests the error-report store, an encrypted XML file with a Count/Total header and one element
 * per report, kept oldest first. The in-memory list g_ErrorReports is held newest first.
 * AppendErrorEntries(folder, path, entries) adds entries to the file; when the file is missing it
 * writes the whole list first and then only the entries the list lacks. It returns 0, -1 when the
 * file cannot be written, or another code when the folder cannot be made. The text export writes
 * the list newest first in code page 437.
 */
#include "stores/ErrorReports.h"

#include "StoresFixture.h"
#include "stores/StorePaths.h"

namespace tw::test {
namespace {

// Every report shares LogID 3 and LogType 1; date defaults to 1000, so tests vary only the task
// and text unless they need distinct dates.
TLogEntry Report(int taskId, const std::wstring& text, std::int64_t date = 1000) {
    TLogEntry entry;
    entry.LogID = 3;
    entry.CurrentTaskID = taskId;
    entry.LogType = 1;
    entry.LogInformation = text;
    entry.Date = date;
    return entry;
}

class ErrorReportsTest : public StoresTest {
protected:
    std::wstring Path() const { return ErrorReportsFilePath(); }

    std::vector<std::wstring> Texts() {
        std::vector<TLogEntry> loaded;
        EXPECT_EQ(LoadErrorEntries(loaded, Path()), 0);
        std::vector<std::wstring> texts;
        for (const auto& entry : loaded) texts.push_back(entry.LogInformation);
        return texts;
    }

    static void SetList(std::vector<TLogEntry> list) {
        const std::lock_guard lock(g_ErrorReportsLock);
        g_ErrorReports = std::move(list);
    }
};

TEST_F(ErrorReportsTest, AppendPutsANewestFirstArrayOldestFirstAtTheEnd) {
    // Five reports already in the file (the list held newest first).
    SetList({Report(1, L"e5"), Report(1, L"e4"), Report(1, L"e3"), Report(1, L"e2"), Report(1, L"e1")});
    // Appending nothing to a missing file writes the whole list reversed, so the file runs e1 to
    // e5, oldest first.
    ASSERT_EQ(AppendErrorEntries(g_DataFolder, Path(), {}), 0);
    ASSERT_EQ(Texts(), (std::vector<std::wstring>{L"e1", L"e2", L"e3", L"e4", L"e5"}));

    // The new array is newest first as well, so "later" comes before "earlier"; it is appended
    // reversed after e5, and Total becomes 7.
    ASSERT_EQ(AppendErrorEntries(g_DataFolder, Path(), {Report(1, L"later"), Report(1, L"earlier")}), 0);
    EXPECT_EQ(Texts(), (std::vector<std::wstring>{L"e1", L"e2", L"e3", L"e4", L"e5", L"earlier", L"later"}));
    EXPECT_NE(StoreXml(Path(), L"Errors").find(L"<Total>7</Total>"), std::wstring::npos);
}

TEST_F(ErrorReportsTest, ALostFileIsRebuiltFromTheWholeListAndTheNewEntries) {
    SetList({Report(1, L"b", 2), Report(2, L"a", 1)});
    const TLogEntry fresh = Report(1, L"not yet in the list", 3);
    // The file is missing, so the list b, a (newest first) is written as a, b, followed by fresh.
    // The copy of b among the entries is dropped because the list already holds it, so Total is 3
    // rather than 4.
    ASSERT_EQ(AppendErrorEntries(g_DataFolder, Path(), {fresh, Report(1, L"b", 2)}), 0);
    EXPECT_EQ(Texts(), (std::vector<std::wstring>{L"a", L"b", L"not yet in the list"}));
    EXPECT_NE(StoreXml(Path(), L"Errors").find(L"<Total>3</Total>"), std::wstring::npos);

    std::vector<TLogEntry> loaded;
    ASSERT_EQ(LoadErrorEntries(loaded, Path()), 0);
    // The last loaded report equals fresh in every field, its date of 3 included.
    EXPECT_EQ(loaded.back(), fresh);
}

TEST_F(ErrorReportsTest, AnUnwritableFileFailsOnceAndCleanly) {
    // A name longer than any file system takes: it can be neither loaded nor written.
    const std::wstring path = LogsFolder() + std::wstring(300, L'e') + L".rpt";
    SetList({Report(1, L"x")});
    EXPECT_EQ(AppendErrorEntries(g_DataFolder, path, {Report(1, L"y")}), -1);
    // A failed write leaves no partial or temporary file in Logs.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(Data("Logs")), {}), 0);
}

TEST_F(ErrorReportsTest, AFolderThatCannotBeMadeIsReported) {
    WriteFileBytes(temp_.path() / "plain", "x");
    const std::wstring folder = PathToWide(temp_.path() / "plain" / "sub");
    // A regular file blocks the folder path. The code must differ from both 0 and the -1 of a
    // failed file write, so the two failures can be told apart.
    const int code = AppendErrorEntries(folder, folder + L"/errors.rpt", {Report(1, L"x")});
    EXPECT_NE(code, 0);
    EXPECT_NE(code, -1);
}

TEST_F(ErrorReportsTest, LoadStopsAtTotalAndAtAMissingElement) {
    WriteStore(Path(), L"Errors", [](CEncryptedXmlDocument& doc) {
        doc.AddChildAndEnter(L"Count");
        doc.AddChild(L"Total", L"2");
        for (const wchar_t* text : {L"one", L"two", L"three"}) WriteErrorEntry(doc, Report(1, text));
    });
    // Total 2 over three stored entries: reading stops after two.
    EXPECT_EQ(Texts(), (std::vector<std::wstring>{L"one", L"two"}));

    WriteStore(Path(), L"Errors", [](CEncryptedXmlDocument& doc) {
        doc.AddChildAndEnter(L"Count");
        doc.AddChild(L"Total", L"3");
        WriteErrorEntry(doc, Report(1, L"only"));
    });
    std::vector<TLogEntry> loaded;
    // Total 3 but one stored entry: the load keeps the one entry it found yet returns -1.
    EXPECT_EQ(LoadErrorEntries(loaded, Path()), -1);
    ASSERT_EQ(loaded.size(), 1u);
    EXPECT_EQ(loaded[0].LogInformation, L"only");
}

TEST_F(ErrorReportsTest, FieldsRoundTripIncludingTimesBeyond2038) {
    // 4102444800 is above the signed 32-bit maximum of 2147483647, so a 32-bit time would not hold
    // it. The text mixes XML special characters with non-Latin ones, and LogID is negative.
    TLogEntry entry = Report(42, L"<&> \u00e9\u4e2d", 4102444800LL);
    entry.LogID = -7;
    SetList({entry});
    ASSERT_EQ(AppendErrorEntries(g_DataFolder, Path(), {}), 0);
    std::vector<TLogEntry> loaded;
    ASSERT_EQ(LoadErrorEntries(loaded, Path()), 0);
    ASSERT_EQ(loaded.size(), 1u);
    EXPECT_EQ(loaded[0], entry);
}

TEST_F(ErrorReportsTest, ExportWritesTheListNewestFirstInCodePage437) {
    const std::filesystem::path out = temp_.path() / "errors.txt";
    ASSERT_EQ(ExportErrorReportsToText(PathToWide(out)), 0);
    // An empty list exports an empty file and still returns 0.
    EXPECT_EQ(ReadFileBytes(out), "");

    CTaskListItem item;
    item.Task.ID = 5;
    item.Task.Name = L"Nightly";
    ASSERT_NE(AddTaskListItem(item), nullptr);
    // Task 5 exists under the name "Nightly" while task 9 has no list item; the list is newest
    // first and the export keeps that order.
    SetList({Report(5, L"second \u00e9 \u4e2d"), Report(9, L"first")});
    ASSERT_EQ(ExportErrorReportsToText(PathToWide(out)), 0);
    const std::string text = ReadFileBytes(out);
    const auto firstLineEnd = text.find("\r\n");
    ASSERT_NE(firstLineEnd, std::string::npos);
    const std::string first = text.substr(0, firstLineEnd);
    // Each line starts with the task's name, two tabs and a bracketed field.
    EXPECT_EQ(first.rfind("Nightly\t\t[", 0), 0u) << first;
    // U+00E9 is 0x82 in code page 437; U+4E2D has no byte and becomes the default character.
    EXPECT_NE(first.find("]\t\tsecond \x82 ?"), std::string::npos) << first;
    EXPECT_EQ(text.substr(firstLineEnd + 2, 3), "\t\t[");  // a task that is gone has no name
    // The file ends with the oldest report's text and a CRLF.
    EXPECT_EQ(text.substr(text.size() - 7), "first\r\n");
}

}  // namespace
}  // namespace tw::test
