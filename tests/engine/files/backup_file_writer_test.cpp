// The backup-file writer: buffering, one file per database, safe file names and paths, the
// incremental filter, the stop request and progress, the completion line and the files' names
// given only at commit; and a table dumped through the writer restored by the stock client.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "core/text/TextHelpers.h"
#include "engine/MySqlTestPeer.h"
#include "engine/dump/MySQLEngine.h"
#include "engine/files/BackupChainReader.h"
#include "engine/files/BackupToFileCallBack.h"
#include "engine/files/RestoreFormFileCallBack.h"
#include "platform/PathText.h"
#include "platform/TextCodec.h"
#include "platform/ThreadRegistry.h"
#include "platform/UniqueFd.h"
#include "support/TestSupport.h"

namespace {

using tw::test::ReadFileBytes;
using tw::test::TempDir;

constexpr std::string_view kHeaderEnd = "-- ------------------------------------------------------\r\n\r\n\r\n";

std::string Statement(int n) { return "INSERT INTO t VALUES (" + std::to_string(n) + ");\r\n"; }

// The text after the header and its two empty lines.
std::string Body(const std::string& file) {
    const size_t at = file.find(kHeaderEnd);
    return at == std::string::npos ? std::string("<no header>") : file.substr(at + kHeaderEnd.size());
}

std::string Lines(int from, int to) {
    std::string out;
    for (int n = from; n <= to; ++n) out += Statement(n);
    return out;
}

class Writer : public ::testing::Test {
protected:
    Writer() {
        item.Task.Name = L"nightly";
        item.Task.SourceServer.Host = L"localhost";
    }
    void Make() { writer = std::make_unique<CBackupToFileCallBack>(&errors, &item, &entry); }
    std::wstring Folder() const { return tw::Utf8ToWide(dir.str()) + L"/"; }
    std::string File(const std::wstring& path) const { return ReadFileBytes(tw::WideToPath(path)); }
    std::vector<std::wstring> Files() const {
        std::vector<std::wstring> files;
        writer->GetOutputFiles(files);
        return files;
    }
    // What the open file holds so far.
    std::string Writing() const { return File(writer->WritingPath()); }
    // The line that ends every file of the writer's run.
    std::string Closing() const { return tw::WideToCp437(writer->CompletionLine()) + "\r\n"; }
    // Closes the open file and gives the run's files their names.
    void CloseAndCommit() {
        ASSERT_EQ(writer->CloseOutputFile(), 1);
        ASSERT_EQ(writer->CommitOutputFiles(), 1);
    }

    TempDir dir;
    CTaskListItem item;
    std::wstring errors;
    TLogEntry entry;
    std::unique_ptr<CBackupToFileCallBack> writer;
};

TEST_F(Writer, BufferIsWrittenEveryLimitStatementsAndAtClose) {
    Make();
    writer->BufferLimit = 3;
    ASSERT_EQ(writer->CreateOutputFile(Folder(), L"one.sql", L"10.11", 1), 1);
    const std::wstring path = Folder() + L"one.sql";
    for (int n = 1; n <= 7; ++n) {
        ASSERT_EQ(writer->OnSqlText(Statement(n)), 1);
        // Statement n arrives after the buffer of the earlier complete groups was written.
        const int written = (n - 1) / 3 * 3;
        EXPECT_EQ(Body(Writing()), Lines(1, written)) << n;
        EXPECT_FALSE(std::filesystem::exists(tw::WideToPath(path)));  // named only at commit
    }
    ASSERT_EQ(writer->CloseOutputFile(), 1);
    EXPECT_FALSE(std::filesystem::exists(tw::WideToPath(path)));
    ASSERT_EQ(writer->CommitOutputFiles(), 1);
    EXPECT_EQ(Body(File(path)), Lines(1, 7) + Closing());
    EXPECT_EQ(Files(), std::vector<std::wstring>{path});
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);

    // Without a statement count, statements gather up to about a megabyte; one of half that or
    // more goes out at once, after those gathered before it, and the rest at close.
    Make();
    ASSERT_EQ(writer->CreateOutputFile(Folder(), L"two.sql", L"", 1), 1);
    const std::wstring two = Folder() + L"two.sql";
    for (int n = 1; n <= 3; ++n) ASSERT_EQ(writer->OnSqlText(Statement(n)), 1);
    EXPECT_EQ(Body(Writing()), "");
    const std::string large = "INSERT INTO t VALUES ('" + std::string(600000, 'x') + "');\r\n";
    ASSERT_EQ(writer->OnSqlText(large), 1);
    EXPECT_EQ(Body(Writing()), Lines(1, 3) + large);
    for (int n = 4; n <= 5; ++n) ASSERT_EQ(writer->OnSqlText(Statement(n)), 1);
    std::string many;
    for (int n = 0; n < 40000; ++n) many += Statement(6);
    for (int n = 0; n < 40000; ++n) ASSERT_EQ(writer->OnSqlText(Statement(6)), 1);
    // About a megabyte went out in one write; less than that waits.
    const size_t written = Body(Writing()).size();
    EXPECT_GT(written, (Lines(1, 3) + large).size() + 900000);
    EXPECT_LT(written, (Lines(1, 3) + large).size() + Lines(4, 5).size() + many.size());
    CloseAndCommit();
    EXPECT_EQ(Body(File(two)), Lines(1, 3) + large + Lines(4, 5) + many + Closing());
    EXPECT_EQ(writer->CloseOutputFile(), 1);  // closing twice is harmless
}

TEST_F(Writer, FolderWithOrWithoutSeparatorGivesTheSamePath) {
    Make();
    const std::wstring bare = tw::Utf8ToWide((dir.path() / "out").string());
    ASSERT_EQ(writer->CreateOutputFile(bare, L"a.sql", L"", 1), 1);  // the folder is created
    ASSERT_EQ(writer->CloseOutputFile(), 1);
    ASSERT_EQ(writer->CreateOutputFile(bare + L"/", L"b.sql", L"", 1), 1);
    ASSERT_EQ(writer->CloseOutputFile(), 1);
    EXPECT_EQ(Files(), (std::vector<std::wstring>{bare + L"/a.sql", bare + L"/b.sql"}));
    EXPECT_EQ(writer->DeleteOutputFiles(), 1);
    EXPECT_TRUE(Files().empty());
    EXPECT_TRUE(std::filesystem::is_empty(dir.path() / "out"));
}

TEST_F(Writer, OneFilePerDatabaseEachWithItsHeaderAndChainLine) {
    Make();
    writer->TimeCode = 1384849800;
    writer->SetPerDatabaseOutput(Folder(), L"%DATABASE%_%TASKNAME%");
    const std::vector<std::string> databases = {"alpha", "beta", "gamma"};
    ASSERT_EQ(writer->OnProgress(DUMP_PROGRESS_FILES, 3), 1);
    for (const std::string& db : databases) {
        writer->OnReport(DUMP_EVT_FILE_BEGIN, db);
        writer->OnReport(DUMP_EVT_DATABASE_BEGIN, db);
        ASSERT_EQ(writer->OnSqlText("USE `" + db + "`;\r\n"), 1);
        writer->OnReport(DUMP_EVT_DATABASE_END, db);
        EXPECT_EQ(writer->DatabaseName, tw::Utf8ToWide(db));  // kept until the file ends
        writer->OnReport(DUMP_EVT_FILE_END, db);
        EXPECT_TRUE(writer->DatabaseName.empty());
    }
    ASSERT_EQ(writer->CommitOutputFiles(), 1);
    const auto files = Files();
    ASSERT_EQ(files.size(), 3u);
    std::string previous;
    for (size_t i = 0; i < files.size(); ++i) {
        EXPECT_EQ(files[i], Folder() + tw::Utf8ToWide(databases[i]) + L"_nightly.sql");
        const std::string text = File(files[i]);
        EXPECT_TRUE(text.starts_with("-- Tarnwell for MySQL 5.8\r\n"));
        EXPECT_NE(text.find("-- Behind File: " + previous + "\r\n"), std::string::npos) << text;
        // Each file ends with its own completion line, which its header names.
        EXPECT_EQ(Body(text), "USE `" + databases[i] + "`;\r\n" + Closing());
        // and numbers it among the backup's files, after the line that names its completion line.
        EXPECT_NE(text.find("\r\n-- Ends with: " + Closing() + "-- File " + std::to_string(i + 1) + " of 3\r\n-- -"),
                  std::string::npos)
            << text;
        previous = databases[i] + "_nightly.sql";
    }
    EXPECT_TRUE(errors.empty());
}

TEST_F(Writer, NeverOverwritesAFileOfTheSameRun) {
    Make();
    writer->SetPerDatabaseOutput(Folder(), L"backup");  // no %DATABASE%: every file has one name
    for (const std::string db : {"alpha", "beta", "gamma"}) {
        writer->OnReport(DUMP_EVT_FILE_BEGIN, db);
        ASSERT_EQ(writer->OnSqlText("-- " + db + "\r\n"), 1);
        writer->OnReport(DUMP_EVT_FILE_END, db);
    }
    ASSERT_EQ(writer->CommitOutputFiles(), 1);
    const auto files = Files();
    EXPECT_EQ(files, (std::vector<std::wstring>{Folder() + L"backup.sql", Folder() + L"backup_2.sql",
                                                Folder() + L"backup_3.sql"}));
    EXPECT_EQ(Body(File(files[0])), "-- alpha\r\n" + Closing());
    EXPECT_EQ(Body(File(files[2])), "-- gamma\r\n" + Closing());
}

TEST_F(Writer, UnwritableBufferAtTheEndOfADatabaseStopsTheDump) {
    Make();
    writer->BufferLimit = 10;
    writer->SetPerDatabaseOutput(Folder(), L"%DATABASE%");
    writer->OnReport(DUMP_EVT_FILE_BEGIN, "alpha");
    ASSERT_EQ(writer->OnSqlText("-- alpha\r\n"), 1);
    {
        // The file can no longer be written: its descriptor now reads /dev/null.
        const tw::UniqueFd readOnly(::open("/dev/null", O_RDONLY | O_CLOEXEC));
        ASSERT_GE(::dup2(readOnly.get(), writer->OutFile.fd()), 0);
    }
    writer->OnReport(DUMP_EVT_FILE_END, "alpha");
    EXPECT_EQ(writer->Failed, 1);
    EXPECT_EQ(writer->FileOpen, 0);
    // The line names the system's reason.
    EXPECT_NE(errors.find(L"Failed to write file: \"" + ShortenPathForLog(Folder() + L"alpha.sql") +
                          L"\"! Reason: Bad file descriptor."),
              std::wstring::npos)
        << tw::WideToUtf8(errors);
    writer->OnReport(DUMP_EVT_FILE_BEGIN, "beta");
    EXPECT_EQ(writer->OnSqlText("-- beta\r\n"), 0);
    CloseAndCommit();
    // Nothing of alpha reached beta's file, and alpha's unfinished file is gone.
    EXPECT_EQ(Files(), std::vector<std::wstring>{Folder() + L"beta.sql"});
    for (const std::wstring& path : Files()) EXPECT_EQ(File(path).find("-- alpha"), std::string::npos);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);
}

TEST_F(Writer, NamesFromOutsideStayInsideTheOutputFolder) {
    TempDir outside;
    const auto victim = outside.path() / "victim.sql";
    tw::test::WriteFileBytes(victim, "precious");
    // A file of an earlier run that is now a link pointing elsewhere.
    std::filesystem::create_symlink(victim, dir.path() / "plain.sql");

    Make();
    writer->SetPerDatabaseOutput(Folder(), L"%DATABASE%");
    const std::string crafted = "a/../../" + std::filesystem::relative(outside.path(), dir.path()).string() + "/victim";
    writer->OnReport(DUMP_EVT_FILE_BEGIN, crafted);
    ASSERT_EQ(writer->OnSqlText("-- one\r\n"), 1);
    writer->OnReport(DUMP_EVT_FILE_END, crafted);
    ASSERT_EQ(writer->CreateOutputFile(Folder(), L"plain.sql", L"", 1), 1);
    ASSERT_EQ(writer->OnSqlText("-- two\r\n"), 1);
    CloseAndCommit();

    EXPECT_EQ(ReadFileBytes(victim), "precious");
    for (const std::wstring& path : Files()) {
        const auto native = tw::WideToPath(path);
        EXPECT_EQ(native.parent_path(), dir.path()) << native;
        EXPECT_TRUE(std::filesystem::is_regular_file(std::filesystem::symlink_status(native))) << native;
    }
    EXPECT_EQ(Files().size(), 2u);
}

TEST_F(Writer, IncrementalRunDropsStatementsOfUnselectedObjects) {
    TDatabaseItem shop;
    shop.Name = L"shop";
    shop.BackupNewContents = 1;
    shop.arrTableList = {{OBJECT_KIND_TABLE, L"orders", 3, 0}, {OBJECT_KIND_TABLE, L"secret", 1, 0}};
    TDatabaseItem hidden;
    hidden.Name = L"hidden";
    hidden.SelectState = 1;
    item.Task.BackupOptions.arrDatabase = {shop, hidden};
    item.Task.BackupOptions.BackupNewDatabases = 0;
    Make();
    writer->BackupKind = BackupType::Differential;
    ASSERT_EQ(writer->CreateOutputFile(Folder(), L"diff.sql", L"", 1), 1);
    const std::vector<std::pair<std::string, bool>> cases = {
        {"SET NAMES utf8mb4;\r\n", true},  // names nothing
        {"USE `shop`;\r\n", true},
        {"INSERT INTO `orders` VALUES (1);\r\n", true},   // selected
        {"INSERT INTO `secret` VALUES (2);\r\n", false},  // unselected
        {"INSERT INTO `fresh` VALUES (3);\r\n", true},    // new table, database takes new ones
        {"USE `hidden`;\r\n", false},
        {"TRUNCATE TABLE `anything`;\r\n", false},  // would run in `shop` otherwise
        {"SET FOREIGN_KEY_CHECKS=0;\r\n", true},    // session statements stay
        {"USE `shop`;\r\n", true},
        {"TRUNCATE TABLE `orders`;\r\n", true},
    };
    std::string expected;
    for (const auto& [text, kept] : cases) {
        ASSERT_EQ(writer->OnSqlText(text), 1) << text;
        if (kept) expected += text;
    }
    CloseAndCommit();
    EXPECT_EQ(Body(File(Folder() + L"diff.sql")), expected + Closing());
}

TEST_F(Writer, StopRequestEndsTheDumpAndWritesNothingMore) {
    Make();
    ASSERT_EQ(writer->CreateOutputFile(Folder(), L"stop.sql", L"", 1), 1);
    ASSERT_EQ(writer->OnSqlText(Statement(1)), 1);
    writer->OnReport(DUMP_EVT_TABLE_BEGIN, "t");  // reports never look at the queue
    ASSERT_TRUE(tw::PostThreadMessage(tw::CurrentThreadId(), WM_STOP_THREAD));
    writer->OnReport(DUMP_EVT_TABLE_END, "t");
    // The statement the stop cut short fails: that belongs to the stop, not to the run's errors.
    writer->OnReport(DUMP_FAIL_UNIQUE_CHECKS, "unique checks");
    EXPECT_TRUE(errors.empty()) << tw::WideToUtf8(errors);
    EXPECT_EQ(writer->Cancelled, 1);
    EXPECT_EQ(writer->OnSqlText(Statement(2)), 0);
    EXPECT_EQ(writer->Buffer, Lines(1, 1));
    // The runner gives a stopped dump's files up: nothing is left of them.
    EXPECT_EQ(writer->DeleteOutputFiles(), 1);
    EXPECT_TRUE(std::filesystem::is_empty(dir.path()));

    // A poll of 0 steps also sees the request.
    Make();
    ASSERT_TRUE(tw::PostThreadMessage(tw::CurrentThreadId(), WM_STOP_THREAD));
    EXPECT_EQ(writer->OnProgress(DUMP_PROGRESS_STEP, 0), 0);
    EXPECT_EQ(writer->Cancelled, 1);
}

TEST_F(Writer, ProgressAndFailures) {
    Make();
    EXPECT_EQ(writer->OnProgress(DUMP_PROGRESS_STEP, 1), 1);  // no total yet: unchanged
    EXPECT_EQ(item.Progress.load(), 0);
    writer->OnProgress(DUMP_PROGRESS_TOTAL, 3);
    writer->OnProgress(DUMP_PROGRESS_STEP, 1);
    EXPECT_EQ(item.Progress.load(), 66);  // the step before the total counts as well
    writer->OnProgress(DUMP_PROGRESS_STEP, 1);
    EXPECT_EQ(item.Progress.load(), 100);

    // A statement with no open file is a failure, not silently dropped.
    EXPECT_EQ(writer->OnSqlText(Statement(1)), 0);
    EXPECT_NE(errors.find(L"Failed to write the backup: no backup file is open to take it."), std::wstring::npos)
        << tw::WideToUtf8(errors);
    EXPECT_EQ(errors.find(L"INSERT INTO"), std::wstring::npos) << tw::WideToUtf8(errors);
    EXPECT_EQ(writer->Cancelled, 0);

    // A file that cannot be created inside a dump stops it.
    tw::test::WriteFileBytes(dir.path() / "blocker", "x");
    writer->SetPerDatabaseOutput(Folder() + L"blocker/", L"%DATABASE%");
    writer->OnReport(DUMP_EVT_FILE_BEGIN, "db");
    EXPECT_EQ(writer->Failed, 1);
    EXPECT_NE(errors.find(L"Failed to create file!"), std::wstring::npos);
    EXPECT_EQ(writer->OnSqlText(Statement(2)), 0);
    EXPECT_EQ(writer->OnProgress(DUMP_PROGRESS_STEP, 0), 0);

    // Failure codes become error lines; unknown codes change nothing.
    errors.clear();
    writer->OnReport(DUMP_FAIL_SELECT_DATABASE, "gone");
    writer->OnReport(DUMP_FAIL_NET_BUFFER, "net buffer");
    writer->OnReport(-38, "x");
    writer->OnReport(24, "x");
    EXPECT_NE(errors.find(L"Failed to use database: \"gone\"!"), std::wstring::npos);
    EXPECT_NE(errors.find(L"Failed to set MySQL server!"), std::wstring::npos);
    EXPECT_EQ(std::count(errors.begin(), errors.end(), L'\n'), 2);
}

TEST_F(Writer, TableDumpedThroughTheWriterRestoresWithTheStockClient) {
    TW_REQUIRE_PEER(db, tw::test::FindMariaDb());
    tw::test::ScratchDatabase source(db);
    tw::test::ScratchDatabase target(db);
    source.Query(
        "CREATE TABLE t (id INT PRIMARY KEY, name VARCHAR(40), price DECIMAL(10,2), note TEXT, raw BLOB);"
        "INSERT INTO t VALUES (1,'plain',1.50,'semi;colon','\\0\\n'),(2,'quote''s',NULL,'multi\nline',NULL),"
        "(3,'ünïcödé',-3.25,REPEAT('x',3000),UNHEX('FF00FE'));");
    const std::string expected = source.Query("CHECKSUM TABLE t");
    ASSERT_NE(expected.find('\t'), std::string::npos) << expected;

    Make();
    ASSERT_EQ(writer->CreateOutputFile(Folder(), L"table.sql", L"10.11", 1), 1);
    CMySQLEngine engine;
    ASSERT_EQ(engine.Connect(tw::test::PeerConnection(db)), 0);
    ASSERT_EQ(engine.SelectDatabase(source.wname()), 0);
    CMySQLDumpSession& session = engine.GetDumpSession();
    session.Receiver = writer.get();
    session.LineTerminator = "\r\n";
    TBackupOptions options;
    ASSERT_EQ(session.EmitHeaderSettings("utf8mb4", "utf8mb4_general_ci"), 0);
    ASSERT_EQ(session.DumpTable(options, "t", 1, 1), 0);
    ASSERT_EQ(session.EmitFooterSettings(), 0);
    session.Receiver = nullptr;
    CloseAndCommit();

    std::string error;
    ASSERT_TRUE(tw::test::RunStockClient(db, ReadFileBytes(dir.path() / "table.sql"), target.name(), &error)) << error;
    EXPECT_EQ(target.Query("CHECKSUM TABLE t").substr(target.name().size()), expected.substr(source.name().size()));

    // The same file through the chain reader and the restore executor.
    tw::test::ScratchDatabase ours(db);
    CBackupChainReader chain;
    ASSERT_EQ(chain.AddFile(Files().front(), 0, nullptr, L""), 0);
    EXPECT_EQ(chain.Entries[0].TimeCode.size(), 14u);
    ASSERT_EQ(engine.SelectDatabase(ours.wname()), 0);
    CSqlScriptParser parser;
    CRestoreFormFileCallBack restore(&entry, &item, &errors, &engine, &parser);
    restore.FileCount = 1;
    ASSERT_GT(parser.ReadAndSplitFile(chain.Entries[0].Path, &restore, 0), 0);
    ASSERT_EQ(ExecuteRestoreStatements(&item, &errors, parser, engine, entry), 0) << tw::WideToUtf8(errors);
    EXPECT_EQ(ours.Query("CHECKSUM TABLE t").substr(ours.name().size()), expected.substr(source.name().size()));
}

}  // namespace

namespace {

// The names in a folder, sorted.
std::vector<std::string> NamesIn(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    for (const auto& it : std::filesystem::directory_iterator(folder)) names.push_back(it.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace

// A run's files take their names all or none, and the files they replace stay until the run is
// recorded: a commit that fails part-way, or a run whose history cannot be written after the
// commit, leaves every name with the file of the run before.
TEST_F(Writer, ACommitIsAllOrNoneAndReplacedFilesStayUntilTheRunIsRecorded) {
    const std::vector<std::string> databases = {"alpha", "beta", "gamma"};
    const auto run = [&](const std::string& text) {
        Make();
        writer->SetPerDatabaseOutput(Folder(), L"%DATABASE%");
        for (const std::string& db : databases) {
            writer->OnReport(DUMP_EVT_FILE_BEGIN, db);
            ASSERT_EQ(writer->OnSqlText("-- " + text + " " + db + "\r\n"), 1);
            writer->OnReport(DUMP_EVT_FILE_END, db);
        }
    };
    const auto contents = [&] {
        std::vector<std::string> texts;
        for (const std::string& db : databases) texts.push_back(ReadFileBytes(dir.path() / (db + ".sql")));
        return texts;
    };
    run("first");
    ASSERT_EQ(writer->CommitOutputFiles(), 1);
    writer->DropReplacedFiles();
    const std::vector<std::string> first = contents();
    const std::vector<std::string> allNames = {"alpha.sql", "beta.sql", "gamma.sql"};
    ASSERT_EQ(NamesIn(dir.path()), allNames);

    // The history could not be written after the commit: the names get their files back.
    run("second");
    ASSERT_EQ(writer->CommitOutputFiles(), 1);
    EXPECT_NE(contents(), first);
    writer->DeleteOutputFiles();
    EXPECT_EQ(contents(), first);
    EXPECT_EQ(NamesIn(dir.path()), allNames);

    // The last rename fails (a folder holds the name): the two renamed before it are undone.
    std::filesystem::remove(dir.path() / "gamma.sql");
    std::filesystem::create_directories(dir.path() / "gamma.sql" / "inside");
    run("third");
    EXPECT_EQ(writer->CommitOutputFiles(), 0);
    EXPECT_FALSE(writer->WriteErrorText().empty());
    for (int i = 0; i < 2; ++i) EXPECT_EQ(ReadFileBytes(dir.path() / allNames[i]), first[i]) << i;
    writer->DeleteOutputFiles();
    EXPECT_EQ(NamesIn(dir.path()), allNames);  // nothing of the run is left, no ".part" file either
    for (int i = 0; i < 2; ++i) EXPECT_EQ(ReadFileBytes(dir.path() / allNames[i]), first[i]) << i;

    // Recorded: the new files stay and the replaced ones go.
    std::filesystem::remove_all(dir.path() / "gamma.sql");
    run("fourth");
    ASSERT_EQ(writer->CommitOutputFiles(), 1);
    writer->DropReplacedFiles();
    writer->DeleteOutputFiles();  // a run recorded has nothing left to undo
    EXPECT_EQ(NamesIn(dir.path()), allNames);
    EXPECT_EQ(Body(ReadFileBytes(dir.path() / "beta.sql")), "-- fourth beta\r\n" + Closing());
}

// A file that lacks objects says which at its end, on the completion line, where the restore's
// check reads it; the next file of the run starts whole again.
TEST_F(Writer, AFileThatLacksObjectsNamesThemOnItsCompletionLine) {
    Make();
    writer->SetPerDatabaseOutput(Folder(), L"%DATABASE%");
    writer->OnReport(DUMP_EVT_FILE_BEGIN, "shop");
    writer->OnReport(DUMP_EVT_DATABASE_BEGIN, "shop");
    writer->OnReport(DUMP_EVT_TABLE_BEGIN, "orders");
    writer->OnReport(DUMP_FAIL_SELECT_TABLE, "orders");
    writer->OnReport(DUMP_EVT_TABLE_BEGIN, std::string("bad\nDROP DATABASE shop;"));
    writer->OnReport(DUMP_FAIL_SHOW_CREATE_TABLE, "");
    writer->OnReport(DUMP_EVT_DATABASE_END, "shop");
    writer->OnReport(DUMP_EVT_FILE_END, "shop");
    writer->OnReport(DUMP_EVT_FILE_BEGIN, "other");
    writer->OnReport(DUMP_EVT_FILE_END, "other");
    ASSERT_EQ(writer->CommitOutputFiles(), 1);
    const std::wstring lacking = Folder() + L"shop.sql";
    const std::string text = File(lacking);
    const std::string mark = " -- INCOMPLETE, failed to back up: `shop`.`orders`, `shop`.`bad?DROP DATABASE shop;`";
    EXPECT_TRUE(text.ends_with(Closing().substr(0, Closing().size() - 2) + mark + "\r\n")) << text;
    std::wstring missing;
    EXPECT_EQ(CheckBackupFileEnd(lacking, &missing), BackupFileEnd::Incomplete);
    EXPECT_EQ(missing, L"`shop`.`orders`, `shop`.`bad?DROP DATABASE shop;`");
    EXPECT_EQ(CheckBackupFileEnd(Folder() + L"other.sql"), BackupFileEnd::Complete);
}
