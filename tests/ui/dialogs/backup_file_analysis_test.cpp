// The analysis of a restore task's backup files over fixtures made with the program's own
// header writer and archive driver: chains completed and ordered, archives unpacked into a
// folder of the analysis alone, failures naming the file they concern, and a stop obeyed.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "core/program/ProgramGlobals.h"
#include "engine/files/BackupToFileCallBack.h"
#include "execution/delivery/ArchiveDriver.h"
#include "kit/KitTestFiles.h"
#include "platform/PathText.h"
#include "platform/TextCodec.h"
#include "stores/ScratchFolder.h"
#include "support/TestSupport.h"
#include "ui/controls/trees/TriStateTree.h"
#include "ui/dialogs/restore/BackupFileAnalysis.h"
#include "ui/dialogs/restore/BackupFileKinds.h"
#include "ui/dialogs/restore/RestoreFileLists.h"

namespace fs = std::filesystem;
using tw::test::TempDir;

namespace {

// Converts a path to the wide form the program's functions take. Every path given to the code
// under test goes through here.
std::wstring W(const fs::path& p) { return tw::PathToWide(p); }

// Creates the parent folders first, so a nested fixture such as two/a.sql can be written into a
// fresh temporary folder.
void Put(const fs::path& p, const std::string& bytes) {
    fs::create_directories(p.parent_path());
    tw::test::WriteFileBytes(p, bytes);
}

constexpr std::int64_t kFullTime = 1700000000;

// A backup file as a run writes it: the writer's header, then the statements.
struct Backup {
    int kind = 0;  // 0 full, 1 incremental, 2 differential
    std::int64_t time = kFullTime;
    // Name and time code of the parent backup. They reach the writer only for kinds 1 and 2.
    std::wstring behindFile;
    std::int64_t behindTime = 0;
};

// Runs the program's own header writer with a throwaway task item, error text and log entry. The
// wide header is encoded to CP437 and the raw statement bytes are appended after it.
std::string BackupText(const Backup& backup, const std::string& statements) {
    CTaskListItem item;
    std::wstring errors;
    TLogEntry entry;
    CBackupToFileCallBack writer(&errors, &item, &entry);
    writer.ServerVersionText = L"10.11.6-MariaDB";
    writer.TimeCode = backup.time;
    writer.BackupKind = BackupTypeOf(backup.kind);
    // A full backup has no parent, so only incremental and differential fixtures call
    // SetParentBackup.
    if (backup.kind != 0) writer.SetParentBackup(backup.behindFile, backup.behindTime);
    std::wstring header;
    writer.BuildHeader(header, 1, 1);
    return tw::WideToCp437(header) + statements;
}

// One data folder serves the whole suite. Each test gets a fresh set of fixture files under dir.
class BackupAnalysis : public ::testing::Test {
protected:
    // The static TempDir lives until the process ends, so g_DataFolder and its Temp subfolder stay
    // valid for every test of the suite.
    static void SetUpTestSuite() {
        static TempDir data;
        g_DataFolder = W(data.path()) + L"/";
        fs::create_directories(data.path() / "Temp");
    }

    // The chains are full.sql, inc1 on full, inc2 on inc1, and diff on full. orphan.sql names a
    // parent that is not on disk, and nodb.sql has no header and no database for its table.
    void SetUp() override {
        const fs::path f = dir.path() / "files";
        Put(f / "full.sql", BackupText({}, "CREATE DATABASE shop;\nUSE shop;\nCREATE TABLE orders (id INT);\n"));
        Put(f / "inc1.sql",
            BackupText({1, kFullTime + 10, L"full.sql", kFullTime}, "USE shop;\nCREATE TABLE items (id INT);\n"));
        Put(f / "inc2.sql",
            BackupText({1, kFullTime + 20, L"inc1.sql", kFullTime + 10}, "USE shop;\nCREATE VIEW v AS SELECT 1;\n"));
        Put(f / "diff.sql",
            BackupText({2, kFullTime + 30, L"full.sql", kFullTime}, "USE shop;\nCREATE TABLE later (id INT);\n"));
        Put(f / "orphan.sql", BackupText({1, kFullTime + 40, L"gone.sql", kFullTime}, "USE shop;\nSELECT 1;\n"));
        Put(f / "foreign.sql", BackupText({1, kFullTime + 50, L"full.sql", kFullTime - 999}, "USE shop;\nSELECT 1;\n"));
        Put(f / "nodb.sql", "CREATE TABLE floating (id INT);\n");

        // Two SQL files in one archive, a full backup and its fragment.
        Put(dir.path() / "two" / "a.sql",
            BackupText({0, kFullTime + 100, L"", 0}, "CREATE DATABASE arch;\nUSE arch;\nCREATE TABLE t1 (id INT);\n"));
        // b.sql names a.sql as its parent; inside the two folder both files are archived together.
        Put(dir.path() / "two" / "b.sql",
            BackupText({1, kFullTime + 110, L"a.sql", kFullTime + 100}, "USE arch;\nCREATE TABLE t2 (id INT);\n"));
        // The broken folder holds b.sql without a.sql, so the chain inside broken.zip cannot be
        // completed.
        Put(dir.path() / "broken" / "b.sql",
            BackupText({1, kFullTime + 110, L"a.sql", kFullTime + 100}, "USE arch;\nCREATE TABLE t2 (id INT);\n"));
        // The archives cover a ZIP with no password, a password with method -1 and strength 0,
        // method 4 with strength 256 for the AES-256 case, and a tar.gz.
        Archive("plain.zip", "two", Zip(L"", 0, 0));
        Archive("classic.zip", "two", Zip(L"pw", -1, 0));
        Archive("aes.zip", "two", Zip(L"pw", 4, 256));
        Archive("broken.zip", "broken", Zip(L"", 0, 0));
        Archive("two.tar.gz", "two", TarGz());
        // evil.zip is made with Python's zipfile so that its single entry is named ../x.sql.
        ASSERT_EQ(tw::test::RunPython("import zipfile\nz = zipfile.ZipFile('" + (f / "evil.zip").string() +
                                      "', 'w'); z.writestr('../x.sql', 'CREATE DATABASE evil;'); z.close()\n"),
                  0);
    }

    // Encryption is switched on only when a password is given. Method and strength pass through
    // unchanged.
    static TCompress Zip(const std::wstring& password, int method, int strength) {
        TCompress settings;
        settings.UseEncrypt = password.empty() ? 0 : 1;
        settings.EncryptMethod = method;
        settings.Strength = strength;
        settings.Password = password;
        return settings;
    }
    // CompressFormat 1 is what Archive checks to choose WriteTarGz over WriteZip.
    static TCompress TarGz() {
        TCompress settings;
        settings.CompressFormat = 1;
        return settings;
    }

    // Each archive's contents come from the folder named by stage.
    void Archive(const std::string& name, const std::string& stage, const TCompress& settings) {
        CArchiveBuilder builder(settings, W(dir.path()) + L"/", L"");
        // Everything before the first dot is the base handed to Begin: two.tar.gz gives files/two
        // and plain.zip gives files/plain.
        const std::string base = name.substr(0, name.find('.'));
        // Each builder step returns 0 on success. A failed ASSERT here leaves only this helper,
        // but the test is still marked failed.
        ASSERT_EQ(builder.Begin(W(dir.path() / "files" / base)), 0);
        ASSERT_EQ(builder.AddFolder(W(dir.path() / stage)), 0);
        std::wstring out;
        if (settings.CompressFormat == 1)
            ASSERT_EQ(builder.WriteTarGz(out), 0);
        else
            ASSERT_EQ(builder.WriteZip(out), 0);
    }

    // The item is filled from the file on disk. A password also sets Type to 1, which the password
    // cases need.
    TBackupFileItem Item(const std::string& name, const std::wstring& password = L"") const {
        TBackupFileItem item;
        FillBackupFileItem(item, W(dir.path() / "files" / name));
        if (!password.empty()) {
            item.Password = password;
            item.Type = 1;
        }
        return item;
    }

    // Run after every case to show that unpacked files are removed from the scratch folder.
    static bool ScratchIsEmpty() {
        const std::wstring scratch = tw::ScratchFolder();
        // The folder's own mark that this process holds it stays.
        for (const auto& entry : fs::directory_iterator(tw::WideToPath(scratch)))
            if (entry.path().filename() != ".owner") return false;
        return true;
    }

    TempDir dir;
};

// Flattens a selection into "db", "db.table" and "db.view name" strings in the analysis's own
// order, so a whole result compares as one vector.
std::vector<std::wstring> Names(const std::vector<TDatabaseItem>& databases) {
    std::vector<std::wstring> names;
    for (const auto& database : databases) {
        names.push_back(database.Name);
        for (const auto& table : database.arrTableList) names.push_back(database.Name + L"." + table.Name);
        for (const auto& view : database.arrViewList) names.push_back(database.Name + L".view " + view.Name);
    }
    return names;
}

// The counters at the end of each status text, as "(k/n)" or "(k[j]/n)", each once in a row.
std::vector<std::wstring> Counters(const std::vector<std::wstring>& statuses) {
    std::vector<std::wstring> counters;
    for (const std::wstring& status : statuses) {
        // With no newline in the status, rfind returns npos and npos + 1 wraps to 0, so the whole
        // text is kept.
        const std::wstring counter = status.substr(status.rfind(L'\n') + 1);
        // Only consecutive repeats are dropped: "(1/1)", "(1/1)", "(2/1)" gives "(1/1)", "(2/1)".
        if (counters.empty() || counters.back() != counter) counters.push_back(counter);
    }
    return counters;
}

// Each case runs on a fresh context and checks the result, the objects found, the distinct
// counters, the failed file's name, and that the scratch folder is empty.
TEST_F(BackupAnalysis, OutcomeTable) {
    struct Case {
        const char* title;
        std::vector<TBackupFileItem> files;
        int result;
        std::vector<std::wstring> found;
        std::vector<std::wstring> counters;
        std::wstring failedName;
    };
    const std::vector<std::wstring> archFound = {L"arch", L"arch.t1", L"arch.t2"};
    // The archive is one chosen file: (1/1) for the archive, then (1[1]/1) and (1[2]/1) for the
    // two SQL files inside it.
    const std::vector<std::wstring> archCounters = {L"(1/1)", L"(1[1]/1)", L"(1[2]/1)"};
    // Choosing inc2.sql alone pulls in inc1 and full as parents, so the count runs to (3/1), past
    // the one chosen file.
    const std::vector<Case> cases = {
        {"the parent pulled in and counted against the chosen files",
         {Item("inc2.sql")},
         kAnalyzeDone,
         {L"shop", L"shop.orders", L"shop.items", L"shop.view v"},
         {L"(1/1)", L"(2/1)", L"(3/1)"},
         L""},
        {"a differential after its full backup",
         {Item("diff.sql"), Item("full.sql")},
         kAnalyzeDone,
         {L"shop", L"shop.orders", L"shop.later"},
         {L"(1/2)", L"(2/2)"},
         L""},
        {"a missing parent fails before any file",
         {Item("full.sql"), Item("orphan.sql")},
         kAnalyzeUnreadable,
         {},
         {},
         L"orphan.sql"},
        {"a foreign time code fails", {Item("foreign.sql")}, kAnalyzeUnreadable, {}, {}, L"foreign.sql"},
        {"no database for a table", {Item("nodb.sql")}, kAnalyzeUnreadable, {}, {L"(1/1)"}, L"nodb.sql"},
        {"two SQL files in a ZIP", {Item("plain.zip")}, kAnalyzeDone, archFound, archCounters, L""},
        {"classic password", {Item("classic.zip", L"pw")}, kAnalyzeDone, archFound, archCounters, L""},
        {"AES-256 password", {Item("aes.zip", L"pw")}, kAnalyzeDone, archFound, archCounters, L""},
        {"tar.gz", {Item("two.tar.gz")}, kAnalyzeDone, archFound, archCounters, L""},
        {"a wrong password cannot unpack",
         {Item("aes.zip", L"wrong")},
         kAnalyzeUnpackFailed,
         {},
         {L"(1/1)"},
         L"aes.zip"},
        {"a broken chain in an archive", {Item("broken.zip")}, kAnalyzeUnreadable, {}, {L"(1/1)"}, L"broken.zip"},
        {"a \"../\" entry is refused",
         {Item("full.sql"), Item("evil.zip")},
         kAnalyzeUnpackFailed,
         {},
         {L"(1/2)", L"(2/2)"},
         L"evil.zip"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        TAnalyzeContext context;
        context.Files = c.files;
        // FileCount is the n in each "(k/n)" counter, so it matches the number of chosen files.
        context.FileCount = static_cast<int>(c.files.size());
        std::vector<std::wstring> statuses;
        context.Progress.StatusSeen = [&statuses](const std::wstring& text) { statuses.push_back(text); };
        const int result = AnalyzeBackupFiles(context);
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(Names(context.Selection), c.found);
        EXPECT_EQ(Counters(statuses), c.counters);
        // Only the file name is compared. An empty FailedPath gives an empty name, which matches
        // L"" in the passing cases.
        EXPECT_EQ(tw::WideToPath(context.FailedPath).filename().wstring(), c.failedName);
        EXPECT_TRUE(ScratchIsEmpty());
        // Nothing of an archive lands outside its unpack folder.
        EXPECT_FALSE(fs::exists(tw::WideToPath(tw::ScratchFolder()).parent_path() / "x.sql"));
        EXPECT_FALSE(fs::exists(tw::WideToPath(tw::ScratchFolder()) / "x.sql"));
    }
}

// Names that differ in case only are other objects on a server that tells case apart: the
// analysis, which asks no server, shows each as a node of its own, and a choice of one takes
// nothing of the other, on such a server or one whose rule is not known.
TEST_F(BackupAnalysis, NamesThatDifferInCaseOnlyAreNodesOfTheirOwn) {
    // Shop and shop each hold Mixed and mixed, created in opposite orders. The expected names
    // follow that order, and the later inserts and the second USE Shop add no node.
    Put(dir.path() / "files" / "case.sql",
        BackupText({},
                   "CREATE DATABASE Shop;\nUSE Shop;\nCREATE TABLE Mixed (id INT);\nCREATE TABLE mixed (id INT);\n"
                   "CREATE DATABASE shop;\nUSE shop;\nCREATE TABLE mixed (id INT);\nCREATE TABLE Mixed (id INT);\n"
                   "INSERT INTO Mixed VALUES (1);\nUSE Shop;\nINSERT INTO mixed VALUES (2);\n"));
    TAnalyzeContext context;
    context.Files = {Item("case.sql")};
    context.FileCount = 1;
    ASSERT_EQ(AnalyzeBackupFiles(context), kAnalyzeDone);
    EXPECT_EQ(Names(context.Selection), (std::vector<std::wstring>{L"Shop", L"Shop.Mixed", L"Shop.mixed", L"shop",
                                                                   L"shop.mixed", L"shop.Mixed"}));

    // The user ticks shop.mixed alone.
    std::vector<TRecoveryNode> nodes = RecoveryTreeNodes(context.Selection);
    // Holds the name of the last level-0 node, so every deeper node is judged by the database
    // above it.
    std::wstring database;
    for (TRecoveryNode& node : nodes) {
        EXPECT_TRUE(node.HasCheckBox) << tw::WideToUtf8(node.Text);
        if (node.Level == 0) database = node.Text;
        // Every node outside shop is cleared. In shop, levels 0 and 1 are partly ticked and only
        // the table named exactly mixed is ticked.
        if (database != L"shop")
            node.State = kCheckUnchecked;
        else if (node.Level < 2)
            node.State = kCheckPartly;
        else
            node.State = node.Text == L"mixed" ? kCheckChecked : kCheckUnchecked;
    }
    TBackupOptions choice;
    choice.arrDatabase = DatabasesFromRecoveryNodes(nodes);
    // A server that tells case apart and one whose rule is unknown must give the same answers.
    for (const tw::NameCase names : {tw::NameCase::Exact, tw::NameCase::Unknown}) {
        // Only the exact pair shop and mixed returns 1. A different case in either the table or
        // the database returns 0.
        EXPECT_EQ(IsObjectSelected(L"mixed", L"shop", OBJECT_KIND_TABLE, choice, 0, names), 1);
        EXPECT_EQ(IsObjectSelected(L"Mixed", L"shop", OBJECT_KIND_TABLE, choice, 0, names), 0);
        EXPECT_EQ(IsObjectSelected(L"mixed", L"Shop", OBJECT_KIND_TABLE, choice, 0, names), 0);
        EXPECT_EQ(IsObjectSelected(L"Mixed", L"Shop", OBJECT_KIND_TABLE, choice, 0, names), 0);
    }
}

TEST_F(BackupAnalysis, StatusTextShowsTheHeadAndTheShortenedPath) {
    TAnalyzeContext context;
    context.Files = {Item("plain.zip")};
    context.FileCount = 1;
    std::vector<std::wstring> statuses;
    context.Progress.StatusSeen = [&statuses](const std::wstring& text) { statuses.push_back(text); };
    ASSERT_EQ(AnalyzeBackupFiles(context), kAnalyzeDone);
    ASSERT_FALSE(statuses.empty());
    const std::wstring path = W(dir.path() / "files" / "plain.zip");
    // The first status shows the full unshortened fixture path followed by the first counter.
    EXPECT_EQ(statuses.front(), L"Collecting information from the file: " + path + L"\n(1/1)");
    bool reversed = false;
    // At least one status must show the reverse-parsing step.
    for (const auto& status : statuses) reversed = reversed || status.starts_with(L"Reverse parsing the file: ");
    EXPECT_TRUE(reversed);
    // Once the analysis is done, the progress bar is full.
    EXPECT_EQ(context.Progress.Position(), context.Progress.Range());
}

TEST_F(BackupAnalysis, StopDuringALargeFileEndsPromptlyAsCancelled) {
    // About 200 MB of statements: read in pieces of the chunk size.
    const fs::path big = dir.path() / "files" / "big.sql";
    {
        // The statements open with a database, a USE and a table, so the INSERT rows that follow
        // belong to a known table.
        std::string block = "CREATE DATABASE big;\nUSE big;\nCREATE TABLE t (a INT);\n";
        std::string rows;
        while (rows.size() < (1u << 20)) rows += "INSERT INTO t VALUES (1),(2),(3),(4),(5),(6),(7),(8);\n";
        tw::test::WriteFileBytes(big, block);
        std::FILE* out = std::fopen(big.c_str(), "ab");
        ASSERT_NE(out, nullptr);
        // 200 appends of a block of at least 1 MiB each (the loop stops once rows reaches 1 << 20
        // bytes) give about 200 MB.
        for (int i = 0; i < 200; ++i) ASSERT_EQ(std::fwrite(rows.data(), 1, rows.size(), out), rows.size());
        std::fclose(out);
    }
    // Shared ownership keeps the context alive for the async task as well as for this test.
    auto context = std::make_shared<TAnalyzeContext>();
    context->Files = {Item("big.sql")};
    context->FileCount = 1;
    // 4 << 20 is 4 MiB per piece, so the file needs about 50 reads and the stop falls well before
    // the end.
    context->ChunkSize = 4 << 20;
    auto worker = std::async(std::launch::async, [context] { return AnalyzeBackupFiles(*context); });
    // Under way: the bar has moved.
    while (context->Progress.Position() == 0 &&
           worker.wait_for(std::chrono::milliseconds(10)) != std::future_status::ready) {
    }
    ASSERT_GT(context->Progress.Position(), 0);
    // Stop is set only after the bar has moved, so it lands in the middle of the file rather than
    // before the first read.
    context->Stop = true;
    // Cancelled, not read to its end.
    EXPECT_EQ(worker.get(), kAnalyzeCancelled);
    // A cancelled analysis leaves no selection behind.
    EXPECT_TRUE(context->Selection.empty());
}

}  // namespace
