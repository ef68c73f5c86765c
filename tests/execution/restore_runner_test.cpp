/*
 * Tests of the restore runner, each writing backup files in the writer's header layout into a
 * temporary folder, sometimes packed into a ZIP or tar.gz by CArchiveBuilder, then restoring them
 * onto the MARIADB2 server through RunRestoreFromFilesTask. A run gets a kind-3 task whose only
 * connection is the destination and whose SoureBackupList holds the chosen files. The files link
 * into chains through their Time Code, Behind Time Code and Behind File header lines, and each
 * fragment appends a mark to one row, so the row's final value spells the order in which the files
 * ran. Each test checks the run's result (0 done, -1 failed, 2 stopped), the error text, the log
 * lines and what the server holds afterwards.
 */
#include "execution/runners/RestoreFromFilesRunner.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <map>
#include <memory>
#include <optional>
#include <thread>

#include "execution/RunnerTestSupport.h"
#include "execution/delivery/ArchiveDriver.h"
#include "execution/manager/TaskManager.h"
#include "execution/runners/RunnerSupport.h"
#include "stores/ScratchFolder.h"

using namespace tw;
using namespace tw::test;
namespace fs = std::filesystem;

namespace {

// A backup file as the writer makes it: the 17 header lines, then the statements.
std::string BackupFile(int kind, const std::string& timeCode, const std::string& behindTimeCode,
                       const std::string& behindFile, const std::string& statements) {
    // The kind argument indexes this array unchecked, so it must be 0 for a full backup, 1 for an
    // incremental fragment or 2 for a differential fragment.
    const char* kinds[] = {"-- This is a full backup", "-- This is a incremental backup fragment",
                           "-- This is a differential backup fragment"};
    // The "-- ----" line closes the header; NamingCompletion and the per-database numbering insert
    // their lines just before it, and the restore reads Time Code, Behind Time Code and Behind
    // File from above it.
    return "-- Tarnwell for MySQL 1.0\n--\n-- Host: 127.0.0.1:3306\n--\n-- MySQL Server Version: 10.11\n--\n"
           "-- 2026-12-14 06:00:00\n--\n" +
           std::string(kinds[kind]) + "\n--\n-- Time Code: " + timeCode +
           "\n--\n-- Behind Time Code: " + behindTimeCode + "\n--\n-- Behind File: " + behindFile +
           "\n--\n-- ----\n\n" + statements;
}

// Tests that need the server start with REQUIRE_SECOND_SERVER, because SetUp leaves drop_,
// database_ and files_ unset when MARIADB2 is not configured.
class RestoreRunner : public RunnerTest {
protected:
    // A database of this test on the second server, and the statements of a chain that
    // records the order in which its files ran.
    void SetUp() override {
        RunnerTest::SetUp();
        peer_ = FindMariaDb("MARIADB2");
        // An early return leaves drop_ null; any use of drop_ or database_ must come after the
        // peer check.
        if (!peer_) return;
        drop_ = std::make_unique<DropDatabases>(*peer_);
        // Registering the name with drop_ gets the database dropped when the test ends, even when
        // an assertion stops it midway.
        database_ = drop_->Add(UniqueDatabaseName("tw_rs"));
        files_ = temp_.path() / "files";
        fs::create_directories(files_);
    }

    // A full backup has empty Behind Time Code and Behind File; it creates the database and table
    // t with row 1 holding 'a', so Value() starts at "a".
    std::string Full() const {
        return BackupFile(0, "20261214060000", "", "",
                          "CREATE DATABASE " + Quoted(database_) + ";\nUSE " + Quoted(database_) +
                              ";\nCREATE TABLE t (id INT PRIMARY KEY, v VARCHAR(40));\n"
                              "INSERT INTO t VALUES (1, 'a');\n");
    }
    // Each fragment appends `mark` to row 1: the full, an incremental marked "b" and one marked
    // "c" leave "abc", while a wrong order or a skipped file leaves another string.
    std::string Fragment(int kind, const std::string& timeCode, const std::string& behindCode,
                         const std::string& behindFile, const std::string& mark) const {
        return BackupFile(kind, timeCode, behindCode, behindFile,
                          "USE " + Quoted(database_) + ";\nUPDATE t SET v = CONCAT(v, '" + mark + "');\n");
    }

    // In these tests `type` is 0 for a loose SQL file, 1 for a password-protected ZIP, 2 for a ZIP
    // without a password and 3 for a tar.gz, as the archive cases pair them.
    TBackupFileItem Item(const fs::path& path, int type, const std::wstring& password = {}) const {
        TBackupFileItem item;
        item.FullPath = PathToWide(path);
        item.FileName = PathToWide(path.filename());
        item.Type = type;
        item.Password = password;
        return item;
    }

    // Each call replaces item_, which is kept in the fixture so a test can read the last run's
    // Progress after it ends.
    int Restore(const std::vector<TBackupFileItem>& files, std::wstring& errors) {
        TTask task = MakeTask(3, 7, {}, PeerConnection(*peer_));
        task.SoureBackupList = files;
        item_ = MakeItem(task);
        return RunRestoreFromFilesTask(errors, g_TaskManager, item_);
    }

    // Sql returns the client's text output, so a value comes back with a trailing newline
    // ("abc\n"); this query needs the database to exist.
    std::string Value() const { return Sql(*peer_, "SELECT v FROM t WHERE id = 1;", database_); }
    // An empty output means the server lists no database of that name.
    bool DatabaseExists() const { return !Sql(*peer_, "SHOW DATABASES LIKE '" + Escaped(database_) + "';").empty(); }

    std::optional<MariaDbPeer> peer_;
    std::unique_ptr<DropDatabases> drop_;
    std::string database_;
    fs::path files_;
    CTaskListItem item_;
};

// Skips the test when the MARIADB2 server is not configured.
#define REQUIRE_SECOND_SERVER() TW_REQUIRE_PEERS_FOUND(peer_, "MARIADB2")

TEST_F(RestoreRunner, AChosenFragmentPullsInItsChainInOrder) {
    REQUIRE_SECOND_SERVER();
    WriteFileBytes(files_ / "full.sql", Full());
    WriteFileBytes(files_ / "full_inc001.sql", Fragment(1, "20261214060100", "20261214060000", "full.sql", "b"));
    WriteFileBytes(files_ / "full_inc002.sql", Fragment(1, "20261214060200", "20261214060100", "full_inc001.sql", "c"));
    std::wstring errors;
    // Only the newest incremental is chosen; the restore follows its Behind File links back
    // through full_inc001.sql to full.sql and runs all three oldest first, giving "a" then "b"
    // then "c".
    ASSERT_EQ(Restore({Item(files_ / "full_inc002.sql", 0)}, errors), 0) << Joined(Log());
    EXPECT_TRUE(errors.empty()) << WideToUtf8(errors);
    EXPECT_EQ(Value(), "abc\n");
    EXPECT_TRUE(Logged(Log(), L"Restoring MySQL databases from SQL/ZIP/GZIP files: 3 files"));
}

// Both differentials point back at the full, so only the full and the newest differential by time
// code should run.
TEST_F(RestoreRunner, OnlyTheNewestDifferentialRuns) {
    REQUIRE_SECOND_SERVER();
    WriteFileBytes(files_ / "full.sql", Full());
    WriteFileBytes(files_ / "full_diff001.sql", Fragment(2, "20261214060100", "20261214060000", "full.sql", "1"));
    WriteFileBytes(files_ / "full_diff002.sql", Fragment(2, "20261214060200", "20261214060000", "full.sql", "2"));
    std::wstring errors;
    // The list is given newest first; the restore orders it by the headers, not by the list.
    ASSERT_EQ(Restore({Item(files_ / "full_diff002.sql", 0), Item(files_ / "full_diff001.sql", 0),
                       Item(files_ / "full.sql", 0)},
                      errors),
              0)
        << Joined(Log());
    // "a2" proves diff001 was passed over; had it run too, the value would be "a12".
    EXPECT_EQ(Value(), "a2\n");
}

TEST_F(RestoreRunner, AMissingParentFailsBeforeAnyStatement) {
    REQUIRE_SECOND_SERVER();
    WriteFileBytes(files_ / "full.sql", Full());
    // The orphan's Behind File names gone.sql, which is not in the folder, so its chain cannot be
    // completed.
    WriteFileBytes(files_ / "orphan.sql", Fragment(1, "20261214060100", "20261214060000", "gone.sql", "b"));
    std::wstring errors;
    EXPECT_EQ(Restore({Item(files_ / "full.sql", 0), Item(files_ / "orphan.sql", 0)}, errors), -1);
    EXPECT_TRUE(Logged(Log(), L"The incremental/differential backup is uncomplete: orphan.sql"));
    EXPECT_NE(errors.find(L"uncomplete"), std::wstring::npos);
    // full.sql comes first in the list and would create the database, so its absence shows the
    // chain was checked before any statement ran.
    EXPECT_FALSE(DatabaseExists());
}

// The header line that names the completion line, as the writer puts it before the end line.
std::string NamingCompletion(const std::string& file, const std::string& timeCode) {
    // The file must contain the "-- ----" header end; otherwise find returns npos and insert
    // throws std::out_of_range.
    std::string named = file;
    named.insert(named.find("-- ----\n"), "-- Ends with: -- Backup completed: " + timeCode + "\n");
    return named;
}

// A whole file names its completion line in the header and ends with that same line.
std::string Whole(const std::string& file, const std::string& timeCode) {
    return NamingCompletion(file, timeCode) + "-- Backup completed: " + timeCode + "\n";
}

// A file whose header names its completion line and lacks it was cut short: the restore refuses
// it before a single statement of the chain runs, alone or inside an archive.
TEST_F(RestoreRunner, ACutShortFileOfOursFailsBeforeAnyStatement) {
    REQUIRE_SECOND_SERVER();
    const std::string full = Full();
    const std::string fragment = Fragment(1, "20261214060100", "20261214060000", "full.sql", "b");
    // In the third case the file loses its last 9 characters, "1, 'a');\n", so it ends in the
    // middle of "INSERT INTO t VALUES (" and lacks the completion line its header names.
    const struct {
        const char* name;
        std::string full;
        std::string fragment;
        const wchar_t* refused;  // empty: the chain restores
    } cases[] = {
        {"whole", Whole(full, "20261214060000"), Whole(fragment, "20261214060100"), L""},
        {"fragment cut", Whole(full, "20261214060000"), NamingCompletion(fragment, "20261214060100"),
         L"full_inc001.sql"},
        {"full cut inside a statement",
         NamingCompletion(full, "20261214060000").substr(0, NamingCompletion(full, "20261214060000").size() - 9),
         Whole(fragment, "20261214060100"), L"full.sql"},
    };
    for (const auto& c : cases) {
        for (const bool archived : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (archived ? " in a ZIP" : ""));
            // Dropping the database each round lets DatabaseExists report only what this run did.
            Sql(*peer_, "DROP DATABASE IF EXISTS " + Quoted(database_) + ";");
            // A loose case writes straight into files_; an archived case stages the files and
            // packs them into files_/chain.sql.zip.
            const fs::path folder = archived ? temp_.path() / "stage" : files_;
            // Clearing the folder keeps a file from an earlier round from completing this round's
            // chain.
            fs::remove_all(folder);
            fs::create_directories(folder);
            WriteFileBytes(folder / "full.sql", c.full);
            WriteFileBytes(folder / "full_inc001.sql", c.fragment);
            // Only the fragment is chosen; the restore must reach full.sql through its Behind File
            // line.
            TBackupFileItem chosen = Item(folder / "full_inc001.sql", 0);
            if (archived) {
                TCompress compress;
                std::wstring archive;
                CArchiveBuilder builder(compress, PathToWide(temp_.path()) + L"/", L"");
                // Begin names the archive after files_/chain.sql; WriteZip returns the written
                // path in `archive`, whose file name appears as "chain.sql.zip" in the error.
                ASSERT_EQ(builder.Begin(PathToWide(files_ / "chain.sql")), 0);
                ASSERT_EQ(builder.AddFolder(PathToWide(folder)), 0);
                ASSERT_EQ(builder.WriteZip(archive), 0);
                chosen = Item(WideToPath(archive), 2);
            }
            std::wstring errors;
            const int result = Restore({chosen}, errors);
            // An empty `refused` marks the case that must restore: the full's "a" plus the
            // fragment's "b".
            if (std::wstring(c.refused).empty()) {
                EXPECT_EQ(result, 0) << Joined(Log());
                EXPECT_EQ(Value(), "ab\n");
                continue;
            }
            EXPECT_EQ(result, -1);
            // A file inside an archive is named as "archive: entry".
            const std::wstring name = archived ? L"chain.sql.zip: " + std::wstring(c.refused) : std::wstring(c.refused);
            EXPECT_NE(errors.find(L"The backup file is incomplete and is not restored: " + name + L"."),
                      std::wstring::npos)
                << WideToUtf8(errors);
            EXPECT_FALSE(DatabaseExists());
        }
    }
}

// A file of ours cut inside its first lines holds no statement: restored alone it would end well
// having restored nothing. It is refused, loose or inside an archive.
TEST_F(RestoreRunner, AFileCutInsideItsHeaderFails) {
    REQUIRE_SECOND_SERVER();
    const std::string full = Whole(Full(), "20261214060000");
    // The three cuts fall 12 bytes into the first line, at the start of the Time Code line and 5
    // characters into the Ends with line; each one lies before the "-- ----" line.
    for (const std::size_t cut : {std::size_t{12}, full.find("-- Time Code"), full.find("-- Ends with") + 5}) {
        for (const bool archived : {false, true}) {
            SCOPED_TRACE(std::to_string(cut) + (archived ? " in a ZIP" : ""));
            const fs::path folder = archived ? temp_.path() / "stage" : files_;
            fs::remove_all(folder);
            fs::create_directories(folder);
            WriteFileBytes(folder / "full.sql", full.substr(0, cut));
            TBackupFileItem chosen = Item(folder / "full.sql", 0);
            if (archived) {
                std::wstring archive;
                CArchiveBuilder builder(TCompress{}, PathToWide(temp_.path()) + L"/", L"");
                ASSERT_EQ(builder.Begin(PathToWide(files_ / "cut.sql")), 0);
                ASSERT_EQ(builder.AddFolder(PathToWide(folder)), 0);
                ASSERT_EQ(builder.WriteZip(archive), 0);
                chosen = Item(WideToPath(archive), 2);
            }
            std::wstring errors;
            // An empty database after a successful run would hide the cut, so the restore must
            // fail with -1.
            EXPECT_EQ(Restore({chosen}, errors), -1) << Joined(Log());
            const std::wstring name = archived ? L"cut.sql.zip: full.sql" : L"full.sql";
            EXPECT_NE(errors.find(L"The backup file is incomplete and is not restored: " + name +
                                  L". It ends inside its header"),
                      std::wstring::npos)
                << WideToUtf8(errors);
        }
    }
}

// Every file is checked before the first statement runs, the statements to run before the
// files too: a good file listed before a damaged archive changes nothing.
TEST_F(RestoreRunner, AGoodFileBeforeADamagedArchiveRunsNothing) {
    REQUIRE_SECOND_SERVER();
    // good.sql is complete and would create the database if it ran.
    WriteFileBytes(files_ / "good.sql", Whole(Full(), "20261214060000"));
    const fs::path stage = temp_.path() / "stage";
    fs::create_directories(stage);
    // A full-kind file whose header names a completion line it lacks: a cut file, placed inside
    // the archive.
    WriteFileBytes(stage / "other.sql", NamingCompletion(Fragment(0, "20261214070000", "", "", "x"), "20261214070000"));
    std::wstring archive;
    {
        CArchiveBuilder builder(TCompress{}, PathToWide(temp_.path()) + L"/", L"");
        ASSERT_EQ(builder.Begin(PathToWide(files_ / "cut_inside.sql")), 0);
        ASSERT_EQ(builder.AddFolder(PathToWide(stage)), 0);
        ASSERT_EQ(builder.WriteZip(archive), 0);
    }
    const std::string zip = ReadFileBytes(WideToPath(archive));
    // Only the first half of a valid archive's bytes, so unpacking it fails.
    WriteFileBytes(files_ / "truncated.zip", zip.substr(0, zip.size() / 2));
    const std::string before = Quoted(database_ + "_before");
    // Registered for dropping in case the begin statement does run.
    drop_->Add(database_ + "_before");
    const struct {
        const char* name;
        TBackupFileItem archive;
        const wchar_t* refused;
    } cases[] = {
        {"a cut file inside", Item(WideToPath(archive), 2), L"The backup file is incomplete and is not restored: "},
        {"a truncated archive", Item(files_ / "truncated.zip", 2), L"Failed to uncompress the file \"truncated.zip\"!"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TTask task = MakeTask(3, 7, {}, PeerConnection(*peer_));
        task.SoureBackupList = {Item(files_ / "good.sql", 0), c.archive};
        // The task's begin statement would create the _before database; it must not run either,
        // because every file is checked first.
        task.UseSQLCmd = 1;
        task.UseSQLCmdBegin = 1;
        task.SQLCmdBegin = Utf8ToWide("CREATE DATABASE " + before + ";");
        item_ = MakeItem(task);
        std::wstring errors;
        EXPECT_EQ(RunRestoreFromFilesTask(errors, g_TaskManager, item_), -1) << Joined(Log());
        EXPECT_NE(errors.find(c.refused), std::wstring::npos) << WideToUtf8(errors);
        EXPECT_FALSE(DatabaseExists());
        // An empty output confirms the begin statement never ran.
        EXPECT_EQ(Sql(*peer_, "SHOW DATABASES LIKE '" + Escaped(database_ + "_before") + "';"), "");
        // good.sql, listed before the damaged archive, never started.
        EXPECT_FALSE(Logged(Log(), L"Restoring... good.sql"));
    }
}

// A backup in one file per database: each file names the one written before it, and the files of
// a newer backup are numbered ("-- File 2 of 3"). A set that lacks one of them, the last one too,
// fails before any statement and names it, loose or inside an archive; one file chosen alone of a
// whole set restores its database. The last file of an older backup, which no file names or
// counts, cannot be missed.
TEST_F(RestoreRunner, ABackupInOneFilePerDatabaseMissingAFileFails) {
    REQUIRE_SECOND_SERVER();
    const std::string code = "20261214060000";
    // Each database file is a whole full backup whose Behind File names the file written before
    // it; `numbered` adds a "-- File N of 3" header line.
    const auto file = [&](const std::string& suffix, const std::string& earlier, const std::string& timeCode,
                          bool numbered) {
        const std::string db = Quoted(database_ + suffix);
        std::string text = Whole(BackupFile(0, timeCode, "", earlier,
                                            "CREATE DATABASE " + db + ";\nUSE " + db + ";\nCREATE TABLE t (n INT);\n"),
                                 timeCode);
        // substr(1) turns the suffix "_2" into "2", so the line reads "-- File 2 of 3".
        if (numbered) text.insert(text.find("-- ----\n"), "-- File " + suffix.substr(1) + " of 3\n");
        return text;
    };
    for (const char* suffix : {"_1", "_2", "_3"}) drop_->Add(database_ + suffix);
    // Concatenates the suffixes of the databases that exist, for example "_1_2" when only the
    // first two were restored.
    const auto restored = [&] {
        std::string names;
        for (const char* suffix : {"_1", "_2", "_3"})
            if (!Sql(*peer_, "SHOW DATABASES LIKE '" + Escaped(database_ + suffix) + "';").empty()) names += suffix;
        return names;
    };
    // Builds the tail of the error for an unnumbered set, where a file names only the one written
    // before it.
    const auto earlier = [](const std::wstring& names) {
        return names +
               L", the file of another database that the same backup wrote before it, and that file is "
               L"missing from its folder.";
    };
    // An unnumbered set cannot reveal a missing last file, since nothing names or counts it, which
    // is why "last file of an older backup gone" restores _1_2. "a file of another run" puts a
    // db2.sql with another time code where the missing one belongs, so db3's link still counts as
    // missing.
    const struct {
        const char* name;
        std::vector<std::string> present;  // of db1.sql, db2.sql, db3.sql
        std::vector<std::string> chosen;
        std::string otherRun;  // a db2.sql of another run in its place
        std::wstring missing;  // what the error line says after its opening words; empty: restores
        std::string databases;
        bool numbered = false;
        bool zipped = false;  // the present files in one archive, chosen instead of them
    } cases[] = {
        {"whole", {"db1.sql", "db2.sql", "db3.sql"}, {"db1.sql", "db2.sql", "db3.sql"}, "", L"", "_1_2_3"},
        {"one of a whole set", {"db1.sql", "db2.sql", "db3.sql"}, {"db3.sql"}, "", L"", "_3"},
        {"middle file gone", {"db1.sql", "db3.sql"}, {"db1.sql", "db3.sql"}, "", earlier(L"db3.sql names db2.sql"), ""},
        {"first file gone", {"db2.sql", "db3.sql"}, {"db2.sql", "db3.sql"}, "", earlier(L"db2.sql names db1.sql"), ""},
        {"a file of another run",
         {"db1.sql", "db3.sql"},
         {"db1.sql", "db3.sql"},
         "20261215060000",
         earlier(L"db3.sql names db2.sql"),
         ""},
        {"last file of an older backup gone", {"db1.sql", "db2.sql"}, {"db1.sql", "db2.sql"}, "", L"", "_1_2"},
        {"numbered, whole", {"db1.sql", "db2.sql", "db3.sql"}, {"db1.sql", "db2.sql"}, "", L"", "_1_2", true},
        {"numbered, last file gone",
         {"db1.sql", "db2.sql"},
         {"db1.sql", "db2.sql"},
         "",
         L"db1.sql is one of the 3 files its backup wrote, one per database, and file 3 of them, the one written "
         L"after db2.sql, is missing from its folder.",
         "",
         true},
        {"numbered, last file gone, one file chosen",
         {"db1.sql", "db2.sql"},
         {"db2.sql"},
         "",
         L"db2.sql is one of the 3 files its backup wrote, one per database, and file 3 of them, the one written "
         L"after db2.sql, is missing from its folder.",
         "",
         true},
        {"numbered, last file gone from an archive",
         {"db1.sql", "db2.sql"},
         {},
         "",
         L"set.zip: db1.sql is one of the 3 files its backup wrote, one per database, and file 3 of them, the one "
         L"written after db2.sql, is missing from the archive set.zip.",
         "",
         true,
         true},
        {"numbered, middle file gone from an archive",
         {"db1.sql", "db3.sql"},
         {},
         "",
         L"set.zip: db1.sql is one of the 3 files its backup wrote, one per database, and db2.sql, file 2 of them, "
         L"is missing from the archive set.zip.",
         "",
         true,
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (const char* suffix : {"_1", "_2", "_3"})
            Sql(*peer_, "DROP DATABASE IF EXISTS " + Quoted(database_ + suffix) + ";");
        fs::remove_all(files_);
        fs::create_directories(files_);
        // Rebuilt in every round because `numbered` differs between cases.
        const std::map<std::string, std::string> written = {{"db1.sql", file("_1", "", code, c.numbered)},
                                                            {"db2.sql", file("_2", "db1.sql", code, c.numbered)},
                                                            {"db3.sql", file("_3", "db2.sql", code, c.numbered)}};
        const fs::path folder = c.zipped ? temp_.path() / "stage" : files_;
        fs::remove_all(folder);
        fs::create_directories(folder);
        for (const std::string& name : c.present) WriteFileBytes(folder / name, written.at(name));
        // The other run's db2.sql is the only db2.sql in the folder, since these cases leave it
        // out of `present`.
        if (!c.otherRun.empty()) WriteFileBytes(folder / "db2.sql", file("_2", "db1.sql", c.otherRun, c.numbered));
        std::vector<TBackupFileItem> chosen;
        // Loose files are taken from files_, which is also the folder they were written to in the
        // unzipped cases; the zipped cases choose nothing loose.
        for (const std::string& name : c.chosen) chosen.push_back(Item(files_ / name, 0));
        if (c.zipped) {
            CArchiveBuilder builder(TCompress{}, PathToWide(temp_.path()) + L"/", L"");
            std::wstring archive;
            // The archive is named after "set", so the errors call it set.zip.
            ASSERT_EQ(builder.Begin(PathToWide(files_ / "set")), 0);
            ASSERT_EQ(builder.AddFolder(PathToWide(folder)), 0);
            ASSERT_EQ(builder.WriteZip(archive), 0);
            chosen.push_back(Item(WideToPath(archive), 2));
        }
        std::wstring errors;
        const int result = Restore(chosen, errors);
        // Checked for failures too: a refused set must leave none of the three databases behind.
        EXPECT_EQ(restored(), c.databases);
        if (c.missing.empty()) {
            EXPECT_EQ(result, 0) << Joined(Log());
            continue;
        }
        EXPECT_EQ(result, -1) << Joined(Log());
        EXPECT_NE(errors.find(L"The backup is incomplete and is not restored: " + c.missing), std::wstring::npos)
            << WideToUtf8(errors);
    }
}

// A server that stops reading while a large statement is sent to it ends the run once the write
// has waited the silence limit, with the system's reason, instead of holding it until a stop.
TEST_F(RestoreRunner, AServerThatStopsReadingEndsTheRunWithTheSystemsReason) {
    // TW_STALL_PORT gives the port of a peer that accepts the connection but stops reading;
    // without it the test is skipped.
    const std::string port = PeerEnv("TW_STALL_PORT");
    TW_REQUIRE_PEERS_FOUND(!port.empty(), "TW_STALL_PORT");
    const fs::path file = temp_.path() / "large.sql";
    // 16 << 20 is 16,777,216 bytes of 'x', far above the megabyte the stalling peer reads.
    WriteFileBytes(file, "DO 1;\nDO '" + std::string(std::size_t{16} << 20, 'x') + "';\n");
    TConnection stalling;
    stalling.Host = L"127.0.0.1";
    stalling.Port = std::stoi(port);
    stalling.Username = L"stops-reading";  // the peer reads nothing of a statement above a megabyte
    stalling.Password = L"any";
    TTask task = MakeTask(3, 7, {}, stalling);
    task.SoureBackupList = {Item(file, 0)};
    item_ = MakeItem(task);
    // The silence limit is process-wide, so it is saved and put back before the checks; 2 seconds
    // makes the run end quickly and is the figure the message must quote.
    const std::chrono::seconds before = RunSilenceLimit();
    SetRunSilenceLimit(std::chrono::seconds(2));
    std::wstring errors;
    const int result = RunRestoreFromFilesTask(errors, g_TaskManager, item_);
    SetRunSilenceLimit(before);
    EXPECT_EQ(result, -1) << Joined(Log());
    EXPECT_NE(errors.find(L"Writing to the server failed: Connection timed out. It took nothing of what was sent to "
                          L"it for 2 seconds"),
              std::wstring::npos)
        << WideToUtf8(errors);
}

// An archive entry refused on extraction fails the restore with the refusal's own reason.
TEST_F(RestoreRunner, ARefusedArchiveEntryNamesItsReason) {
    REQUIRE_SECOND_SERVER();
    const fs::path archive = files_ / "evil.tar.gz";
    // python3 writes a tar.gz whose one entry is named "../evil.sql", a path above the folder it
    // would be unpacked into; python3 must be on the PATH.
    ASSERT_EQ(RunCommand({"python3", "-c",
                          "import io, sys, tarfile\n"
                          "with tarfile.open(sys.argv[1], 'w:gz') as t:\n"
                          "    data = b'SELECT 1;\\n'\n"
                          "    entry = tarfile.TarInfo('../evil.sql')\n"
                          "    entry.size = len(data)\n"
                          "    t.addfile(entry, io.BytesIO(data))\n",
                          archive.string()}),
              0);
    std::wstring errors;
    // Type 3 marks the file as a tar.gz for the restore.
    EXPECT_EQ(Restore({Item(archive, 3)}, errors), -1);
    EXPECT_NE(errors.find(L"Failed to uncompress the file \"evil.tar.gz\"! Reason: Refused the entry \"../evil.sql\""),
              std::wstring::npos)
        << WideToUtf8(errors);
}

TEST_F(RestoreRunner, EmptyListAndEmptyFile) {
    REQUIRE_SECOND_SERVER();
    std::wstring errors;
    // An empty list is no error: the run reports 0 files and ends with 0.
    EXPECT_EQ(Restore({}, errors), 0);
    EXPECT_TRUE(Logged(Log(), L"Restoring MySQL databases from SQL/ZIP/GZIP files: 0 files"));

    WriteFileBytes(files_ / "empty.sql", "");
    // A file with no bytes has neither header nor statements and fails the run.
    EXPECT_EQ(Restore({Item(files_ / "empty.sql", 0)}, errors), -1);
    EXPECT_TRUE(Logged(Log(), L"Failed to Restore."));
}

// format picks the archive writer; encrypt, method and password go to TCompress, and itemType is
// the TBackupFileItem type the restore is given.
struct ArchiveCase {
    const char* name;
    int format;  // 0 ZIP, 1 tar.gz
    int encrypt;
    int method;
    int itemType;
    const wchar_t* password;
};

// Lets gtest print a case by its name in test names and failure messages.
void PrintTo(const ArchiveCase& c, std::ostream* os) { *os << c.name; }

class RestoreRunnerArchive : public RestoreRunner, public ::testing::WithParamInterface<ArchiveCase> {};

// Every file of the archive runs in chain order, the last statements of each file too when
// they are fewer than a batch, and the unpack folder goes with the run.
TEST_P(RestoreRunnerArchive, UnpacksAndRestoresTheChainInside) {
    REQUIRE_SECOND_SERVER();
    const ArchiveCase& c = GetParam();
    TOptions options;
    // With three records per batch, the full's four statements leave one over and each fragment's
    // two never fill a batch, so an unflushed remainder would show in the row's value.
    options.UseBufferMode = 1;
    options.HowmanyRecordsInBuffer = 3;
    ReplaceOptions(options);

    const fs::path stage = temp_.path() / "stage";
    fs::create_directories(stage);
    // Names sort against the chain order: the reader must order them by their headers.
    WriteFileBytes(stage / "c_full.sql", Full());
    WriteFileBytes(stage / "b_inc001.sql", Fragment(1, "20261214060100", "20261214060000", "c_full.sql", "b"));
    WriteFileBytes(stage / "a_inc002.sql", Fragment(1, "20261214060200", "20261214060100", "b_inc001.sql", "c"));
    // A file that is not SQL inside the archive must be left out of the chain.
    WriteFileBytes(stage / "notes.txt", "not sql");

    TCompress compress;
    compress.CompressFormat = c.format;
    compress.UseEncrypt = c.encrypt;
    compress.EncryptMethod = c.method;
    // Strength is set the same for every case; only the encrypting cases depend on it.
    compress.Strength = 256;
    compress.Password = c.password;
    std::wstring archive;
    {
        CArchiveBuilder builder(compress, PathToWide(temp_.path()) + L"/", L"");
        ASSERT_EQ(builder.Begin(PathToWide(files_ / "chain.sql")), 0);
        ASSERT_EQ(builder.AddFolder(PathToWide(stage)), 0);
        // Format 0 writes a ZIP and any other value a tar.gz.
        ASSERT_EQ(c.format == 0 ? builder.WriteZip(archive) : builder.WriteTarGz(archive), 0);
    }
    std::wstring errors;
    ASSERT_EQ(Restore({Item(WideToPath(archive), c.itemType, c.password)}, errors), 0) << Joined(Log());
    EXPECT_TRUE(errors.empty()) << WideToUtf8(errors);
    EXPECT_EQ(Value(), "abc\n");
    // The run must end at 100% progress; the loop then uses rfind(prefix, 0) as a starts-with test
    // on the scratch folder's entries.
    EXPECT_EQ(item_.Progress.load(), 100);
    // Nothing of the run stays in the scratch folder.
    for (const auto& entry : fs::directory_iterator(WideToPath(ScratchFolder())))
        EXPECT_EQ(entry.path().filename().string().rfind("restore-", 0), std::string::npos) << entry.path();
}

// The AES case's password holds a space, "$" and a non-ASCII letter, so the password must reach
// the unpacker unchanged; the unencrypted ZIP is given type 2 and no password.
INSTANTIATE_TEST_SUITE_P(Kinds, RestoreRunnerArchive,
                         ::testing::Values(ArchiveCase{"ZipAes", 0, 1, 4, 1, L"pa$$ wört"},
                                           ArchiveCase{"ZipClassic", 0, 1, 0, 1, L"secret"},
                                           ArchiveCase{"ZipUnverifiedWithoutPassword", 0, 0, 0, 2, L""},
                                           ArchiveCase{"TarGz", 1, 0, 0, 3, L""}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(RestoreRunner, ARowAboveTheDestinationsPacketLimitFailsTheRunAtOnce) {
    REQUIRE_SECOND_SERVER();
    // The server drops the connection on a statement above its max_allowed_packet; the task's
    // default is to go on after errors, yet nothing after the drop can succeed.
    const std::size_t limit = std::stoul(Sql(*peer_, "SELECT @@GLOBAL.max_allowed_packet;"));
    // The insert into the missing table fails with 1146 and the run goes on; the oversized row
    // then loses the connection, which makes 2 failed statements, and row 3 and table u must never
    // be attempted.
    std::string script = "CREATE DATABASE " + Quoted(database_) + ";\nUSE " + Quoted(database_) +
                         ";\nCREATE TABLE t (id INT PRIMARY KEY, v LONGTEXT);\nINSERT INTO nowhere VALUES (0);\n"
                         "INSERT INTO t VALUES (1, 'a');\nINSERT INTO t VALUES (2, '";
    script.append(limit + 1024, 'x');
    script += "');\nINSERT INTO t VALUES (3, 'c');\nCREATE TABLE u (id INT);\n";
    WriteFileBytes(files_ / "big.sql", BackupFile(0, "20261214060000", "", "", script));
    script.clear();

    std::wstring errors;
    EXPECT_EQ(Restore({Item(files_ / "big.sql", 0)}, errors), -1) << Joined(Log());
    const std::string text = WideToUtf8(errors);
    EXPECT_NE(text.find("INSERT INTO nowhere VALUES (0)\". Error NO. 1146 \""), std::string::npos) << text;
    // The dropped connection is named with the server's number and text, and nothing after it ran.
    EXPECT_NE(text.find("INSERT INTO t VALUES (2, 'xxx"), std::string::npos) << text;
    EXPECT_EQ(text.find("INSERT INTO t VALUES (3"), std::string::npos) << text;
    EXPECT_EQ(text.find("CREATE TABLE u"), std::string::npos) << text;
    EXPECT_NE(text.find("Failed to Restore."), std::string::npos) << text;
    EXPECT_NE(text.find("Failed SQL statements: 2."), std::string::npos) << text;
    // Table u was never created, so nothing ran after the dropped connection.
    EXPECT_EQ(Sql(*peer_, "SHOW TABLES LIKE 'u';", database_), "");
}

TEST_F(RestoreRunner, StatementsThatFailedWhileGoingOnAreCountedAndFailTheRun) {
    REQUIRE_SECOND_SERVER();
    // The repeated key fails with 1062 and the missing table with 1146; the UPDATE after them
    // still runs, hence "b".
    WriteFileBytes(files_ / "full.sql",
                   BackupFile(0, "20261214060000", "", "",
                              "CREATE DATABASE " + Quoted(database_) + ";\nUSE " + Quoted(database_) +
                                  ";\nCREATE TABLE t (id INT PRIMARY KEY, v VARCHAR(40));\n"
                                  "INSERT INTO t VALUES (1, 'a');\nINSERT INTO t VALUES (1, 'again');\n"
                                  "INSERT INTO nowhere VALUES (1);\nUPDATE t SET v = 'b';\n"));
    std::wstring errors;
    EXPECT_EQ(Restore({Item(files_ / "full.sql", 0)}, errors), -1) << Joined(Log());
    EXPECT_EQ(Value(), "b\n");
    const std::string text = WideToUtf8(errors);
    EXPECT_NE(text.find("Error NO. 1062 \"Duplicate entry"), std::string::npos) << text;
    EXPECT_NE(text.find("Failed SQL statements: 2."), std::string::npos) << text;
    // A run that went on to the end reports its failed count but not "Failed to Restore.", which
    // is kept for a run cut short.
    EXPECT_EQ(text.find("Failed to Restore."), std::string::npos) << text;
}

// A fragment may end an XA transaction whose start it does not hold: one prepared on the
// source before the backup began. The server knows no such transaction; a rollback of it had
// nothing to undo, but a commit's changes are missing, and the restore says so.
TEST_F(RestoreRunner, AnXaTransactionEndedButNotHeldByTheFiles) {
    REQUIRE_SECOND_SERVER();
    // A rollback of a transaction the server does not hold is passed over and the run goes on to
    // the UPDATE; a commit of one means its changes are missing, so that case fails.
    const struct {
        const char* ending;
        int result;
        const wchar_t* told;
    } cases[] = {
        {"XA ROLLBACK X'74775f6e6f6e65',X'',1", 0,
         L"Passed over XA ROLLBACK X'74775f6e6f6e65',X'',1: the server holds no such transaction"},
        {"XA COMMIT X'74775f6e6f6e65',X'',1", -1,
         L"The XA transaction X'74775f6e6f6e65',X'',1 that the files commit is not restored"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ending);
        Sql(*peer_, "DROP DATABASE IF EXISTS " + Quoted(database_) + ";");
        // Both files are rewritten each round so each case starts from the same chain.
        WriteFileBytes(files_ / "full.sql", Full());
        WriteFileBytes(files_ / "full_inc001.sql",
                       BackupFile(1, "20261214060100", "20261214060000", "full.sql",
                                  "USE " + Quoted(database_) + ";\n" + c.ending + ";\nUPDATE t SET v = 'after';\n"));
        std::wstring errors;
        // Only the fragment is chosen; its Behind File brings in full.sql first.
        EXPECT_EQ(Restore({Item(files_ / "full_inc001.sql", 0)}, errors), c.result) << Joined(Log());
        EXPECT_TRUE(Logged(Log(), c.told)) << Joined(Log());
        if (c.result == 0) {
            EXPECT_TRUE(errors.empty()) << WideToUtf8(errors);
            EXPECT_EQ(Value(), "after\n");
        } else {
            EXPECT_NE(WideToUtf8(errors).find("is not restored"), std::string::npos) << WideToUtf8(errors);
        }
    }
}

TEST_F(RestoreRunner, AStopBeforeOrWhileReadingCancels) {
    REQUIRE_SECOND_SERVER();
    std::string many = "CREATE DATABASE " + Quoted(database_) + ";\nUSE " + Quoted(database_) +
                       ";\nCREATE TABLE t (id INT PRIMARY KEY, v VARCHAR(40));\n";
    for (int i = 0; i < 2000; ++i) many += "INSERT INTO t VALUES (" + std::to_string(i) + ", 'x');\n";
    WriteFileBytes(files_ / "many.sql", many);

    std::wstring errors;
    // The stop is requested before the run begins, so it ends with 2 and no statement has run,
    // hence no "partly restored" line.
    RequestStop();
    EXPECT_EQ(Restore({Item(files_ / "many.sql", 0)}, errors), 2);
    const auto beforeAny = Log();
    EXPECT_TRUE(Logged(beforeAny, L"Stopped by the user."));
    EXPECT_FALSE(Logged(beforeAny, L"partly restored"));

    // The stop arrives once the table exists, while the file's statements are being executed.
    TOptions options;
    options.Delay = 1;
    ReplaceOptions(options);
    TTask task = MakeTask(3, 7, {}, PeerConnection(*peer_));
    task.SoureBackupList = {Item(files_ / "many.sql", 0)};
    item_ = MakeItem(task);
    // The stop is posted as WM_STOP_THREAD to this thread's id, the thread the run goes on.
    const std::uint32_t runner = CurrentThreadId();
    CurrentThreadQueue();
    std::atomic<bool> done{false};
    std::thread stopper([&] {
        // Polls every 5 ms until table t exists; `done` also ends the loop if the run finishes or
        // fails before t appears, so the join cannot hang.
        while (!done && Sql(*peer_, "SELECT COUNT(*) FROM information_schema.tables WHERE table_schema='" +
                                        Escaped(database_) + "';") != "1\n")
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        PostThreadMessage(runner, WM_STOP_THREAD);
    });
    const int result = RunRestoreFromFilesTask(errors, g_TaskManager, item_);
    done = true;
    stopper.join();
    const auto whileRunning = Log();
    // A run stopped midway also ends with 2.
    EXPECT_EQ(result, 2) << Joined(whileRunning);
    EXPECT_TRUE(Logged(whileRunning, L"Stopped by the user."));
    // The database holds part of the file: the log must not leave that unsaid.
    EXPECT_TRUE(Logged(whileRunning, L"The databases are partly restored")) << Joined(whileRunning);
    // A stop is not a failure, so the error text must not call it one.
    EXPECT_EQ(errors.find(L"Failed to Restore."), std::wstring::npos);
}

}  // namespace
