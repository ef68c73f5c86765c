/*
 * Checks how a task's backup files are told apart from everything else in a folder.
 * `TaskBackupFiles(...).Holds` judges real files made in a temporary folder, `DatabaseInFileName`
 * reads a database back through the task's name pattern, and the header helpers write and read who
 * made a file. Each test builds `TTask` values and a table of cases, each with its expected answer
 * and a label printed on failure. The last test points `g_DataFolder` at the temporary tree so the
 * task gets a history and owner mark, and puts the old value back at its end.
 */
#include "execution/delivery/TaskBackupFiles.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

#include "core/program/ProgramGlobals.h"
#include "engine/files/BackupFileHeader.h"
#include "execution/delivery/BackupFileWriterOf.h"
#include "platform/PathText.h"
#include "stores/BackupHistory.h"
#include "stores/TaskOwner.h"
#include "platform/TextCodec.h"
#include "support/TestSupport.h"

namespace tw::test::task_backup_files {

namespace fs = std::filesystem;

// A task's folder set to a documents folder: its deletions take the files the program names for
// the task there, and nothing else of what the folder holds.
TEST(TaskBackupFiles, OnlyTheNamesTheProgramGivesTheTasksFilesAreItsOwn) {
    // Four task shapes share one documents folder: newFiles names runs by task, host, date and
    // time; fixed writes to one file path (DataToNew 1); perDatabase names files by database and
    // date for two listed databases; databaseAlone by the database name only.
    const TempDir temp;
    const fs::path documents = temp.path() / "Documents";
    const fs::path elsewhere = temp.path() / "elsewhere";
    // What the newFiles pattern yields for this task at one date and time; the cases add suffixes,
    // extensions and folders to it.
    const std::string run = "Nightly_db.example_2024-05-01_10-00-00";
    // A token put into kept and leftover names; the cases expect no such name to be the task's.
    const std::string mark = "0a1b2c3d0123456789abcdef";
    TTask newFiles;
    newFiles.Name = L"Nightly";
    newFiles.SourceServer.Host = L"db.example";
    newFiles.BackupFilesOptions.DataToNew = 0;
    newFiles.BackupFilesOptions.DataToNewPath = PathToWide(documents);
    newFiles.BackupFilesOptions.SplitFileWithNoNameFormat = L"%TASKNAME%_%HOST%_%DATE%_%TIME%";
    TTask fixed = newFiles;
    fixed.BackupFilesOptions.DataToNew = 1;
    fixed.BackupFilesOptions.DataToSameFilePath = PathToWide(documents / "fixed.sql");
    TTask perDatabase = newFiles;
    perDatabase.BackupFilesOptions.SplitFileWithNoNameFormat = L"%DATABASE%_%DATE%";
    perDatabase.BackupOptions.arrDatabase.emplace_back().Name = L"shop";
    perDatabase.BackupOptions.arrDatabase.emplace_back().Name = L"my shop";
    TTask databaseAlone = perDatabase;
    databaseAlone.BackupFilesOptions.SplitFileWithNoNameFormat = L"%DATABASE%";

    // Each case gives a label for the failure message, the task judged, a file to create, and
    // whether Holds must claim it.
    const struct {
        const char* what;
        const TTask& task;
        fs::path file;
        bool own;
    } cases[] = {
        {"a run's file", newFiles, documents / (run + ".sql"), true},
        {"a fragment", newFiles, documents / (run + "_inc001.sql"), true},
        {"a second file of one name", newFiles, documents / (run + "_diff002_2.sql"), true},
        {"an archive", newFiles, documents / (run + ".sql.zip"), true},
        {"a tar.gz", newFiles, documents / (run + ".sql.tar.gz"), true},
        {"in a run folder", newFiles, documents / "2024-05-01_10-00-00" / (run + ".sql"), true},
        {"a document", newFiles, documents / "notes.txt", false},
        {"another SQL file", newFiles, documents / "report.sql", false},
        {"another task's name", newFiles, documents / ("Weekly_db.example_2024-05-01_10-00-00.sql"), false},
        {"an own name below a folder of the user's", newFiles, documents / "photos" / (run + ".sql"), false},
        {"two levels down", newFiles, documents / "2024-05-01_10-00-00" / "x" / (run + ".sql"), false},
        {"a kept file of a commit", newFiles, documents / (run + ".sql." + mark + ".kept"), false},
        {"an own name with more after it", newFiles, documents / (run + ".sql.bak"), false},
        {"an own name elsewhere", newFiles, elsewhere / (run + ".sql"), false},
        {"a database's file", perDatabase, documents / "shop_2024-05-01.sql", true},
        {"not of the pattern", perDatabase, documents / "shop.sql", false},
        {"a listed database with a space", perDatabase, documents / "my shop_2024-05-01.sql", true},
        {"a database the task does not list", perDatabase, documents / "crm_2024-05-01.sql", false},
        {"a database's archive", databaseAlone, documents / "shop.zip", true},
        {"the user's archive", databaseAlone, documents / "taxes.zip", false},
        {"the user's program", databaseAlone, documents / "setup.exe", false},
        {"the user's photos", databaseAlone, documents / "family photos.tar.gz", false},
        {"the user's script", databaseAlone, documents / "report.sql", false},
        {"the fixed file", fixed, documents / "fixed.sql", true},
        {"its fragment", fixed, documents / "fixed_inc003.sql", true},
        {"its archive", fixed, documents / "fixed.sql.tar.gz", true},
        {"a fragment's self-extracting archive", fixed, documents / "fixed_diff001.sql.exe", true},
        {"its kept file", fixed, documents / ("fixed.sql." + mark + ".kept"), false},
        {"a file another run left beside it", fixed, documents / ("fixed." + mark + ".sql"), false},
        {"a document beside it", fixed, documents / "letter.sql", false},
        {"its name in a folder below", fixed, documents / "old" / "fixed.sql", false},
    };
    for (const auto& c : cases) {
        // Nested cases need their folders first; each file gets one byte and no header, so only
        // its name and place can decide.
        fs::create_directories(c.file.parent_path());
        WriteFileBytes(c.file, "x");
    }
    // A link with an own name, to a document.
    fs::create_symlink(documents / "notes.txt", documents / (run + "_inc009.sql"));
    // Extra text after an own name, another task's name, an unlisted database, the user's folder
    // or a second folder level all fail, while fragments, numbered second files, archives and the
    // date-and-time run folder pass.
    for (const auto& c : cases) EXPECT_EQ(TaskBackupFiles(c.task, false).Holds(c.file), c.own) << c.what;
    // The link bears an own name but points at the user's document, and it is not claimed.
    EXPECT_FALSE(TaskBackupFiles(newFiles, false).Holds(documents / (run + "_inc009.sql")));
}

// The database a name of a set of one file per database was made with, read back through the
// pattern: from a file, its archive or a fragment, whatever the database's own name looks like.
TEST(TaskBackupFiles, TheDatabaseOfANameIsReadBackThroughThePattern) {
    TTask task;
    task.Name = L"Nightly";
    task.SourceServer.Host = L"db.example";
    // Worked cases: shop_2.sql gives shop_2 because nothing else fills the pattern, a.sql.sql
    // loses only its last .sql, Nightly-a-b-db.example.zip gives a-b because the task name and
    // host pin both ends, and a repeated %DATABASE% must read the same text twice.
    const struct {
        const wchar_t* pattern;
        const wchar_t* name;
        std::optional<std::wstring> database;
    } cases[] = {
        {L"%DATABASE%", L"shop.sql", L"shop"},
        {L"%DATABASE%", L"shop.zip", L"shop"},
        {L"%DATABASE%", L"shop.tar.gz", L"shop"},
        {L"%DATABASE%", L"shop_inc012.sql", L"shop"},
        {L"%DATABASE%", L"shop_diff001.sql.exe", L"shop"},
        {L"%DATABASE%", L"shop_2.sql", L"shop_2"},
        {L"%DATABASE%", L"a.sql.sql", L"a.sql"},
        {L"%DATABASE%", L"_inc001.sql", L""},
        {L"%DATABASE%_%DATE%", L"my_shop_2024-05-01.sql", L"my_shop"},
        {L"%DATABASE%_%DATE%", L"my_shop_2024-05-01_inc001.sql", L"my_shop"},
        {L"%TASKNAME%-%DATABASE%-%HOST%", L"Nightly-a-b-db.example.zip", L"a-b"},
        {L"%DATABASE%+%DATABASE%", L"x+x.sql", L"x"},
        {L"%DATABASE%+%DATABASE%", L"x+y.sql", std::nullopt},
        {L"%DATABASE%_%DATE%", L"shop.sql", std::nullopt},
        {L"%DATABASE%", L"shop.txt", std::nullopt},
        {L"%TASKNAME%_%DATE%", L"Nightly_2024-05-01.sql", std::nullopt},
    };
    // The pattern changes per case on the one task; nullopt means the name does not fit the
    // pattern or the pattern has no %DATABASE%.
    for (const auto& c : cases) {
        task.BackupFilesOptions.SplitFileWithNoNameFormat = c.pattern;
        EXPECT_EQ(DatabaseInFileName(task, c.name), c.database) << WideToUtf8(c.pattern) << " " << WideToUtf8(c.name);
    }
}

// The first lines of a backup file that says whose it is.
std::string HeaderSaying(const BackupFileWriter& writer) {
    // The product and end lines come from the shared header constants, the writer's text sits
    // between them, and all of it is encoded as CP437 before a first statement follows.
    std::string header = WideToCp437(std::wstring(kHeaderProductLine)) + "\n--\n";
    header += WideToCp437(L"-- " + WriterText(writer)) + "\n" + WideToCp437(std::wstring(kHeaderEndLine)) + "\n";
    return header + "CREATE TABLE t (a INT);\n";
}

// A file that says whose it is belongs to the task it names, whatever its name: a renamed task
// keeps its older backups, and another task's file under one of this task's names, or a file of
// the user's, is never the task's.
TEST(TaskBackupFiles, AFileThatSaysWhoseItIsBelongsToThatTaskAlone) {
    const TempDir temp;
    // Saved so it can be put back at the end, after the data folder is pointed at the temporary
    // tree.
    const std::wstring data = g_DataFolder;
    g_DataFolder = PathToWide(temp.path() / "data") + L"/";
    const fs::path backups = temp.path() / "backups";
    fs::create_directories(backups);
    TTask task;
    task.ID = 5;
    task.Name = L"Nightly";
    task.SourceServer.Host = L"db";
    task.BackupFilesOptions.DataToNewPath = PathToWide(backups);
    task.BackupFilesOptions.SplitFileWithNoNameFormat = L"%TASKNAME%";
    // Gives the task a history path, whose folder MakeTaskOwner turns into the owner mark the
    // headers carry.
    ASSERT_EQ(MakeHistoryIndexPath(task.ID, task.HistoryFilePath), 0);
    const std::wstring history = HistoryPathOf(task.HistoryFilePath);
    const std::wstring owner = MakeTaskOwner(history.substr(0, history.find_last_of(L'/') + 1));
    ASSERT_FALSE(owner.empty());
    // The own writer carries this task's owner under another name, while the other writer's owner
    // is a fresh run identity, so only the owner part can decide.
    const BackupFileWriter own{owner, NewRunIdentity(), L"Weekly: the old name"};
    const BackupFileWriter other{NewRunIdentity(), NewRunIdentity(), L"Другая"};
    const struct {
        const char* what;
        std::string name;
        std::string bytes;
        bool own;
    } cases[] = {
        {"its own file under its old name", "Weekly.sql", HeaderSaying(own), true},
        {"another task's file under its name", "Nightly.sql", HeaderSaying(other), false},
        {"an older file of its name, saying nothing", "Nightly_inc001.sql", "-- Tarnwell for MySQL 5.7\n", true},
        {"the user's file of another name", "Weekly_inc001.sql", "-- a script\n", false},
    };
    for (const auto& c : cases) WriteFileBytes(backups / c.name, c.bytes);
    const TaskBackupFiles files(task, false);
    // A header decides first: Weekly.sql is held under its old name and Nightly.sql is refused
    // despite the task's name; with no header the name decides, so Nightly_inc001.sql is held and
    // Weekly_inc001.sql is not.
    for (const auto& c : cases) EXPECT_EQ(files.Holds(backups / c.name), c.own) << c.what;

    // What the header says reads back, a name in any script and with ": " in it too.
    const std::optional<BackupFileWriter> read = BackupFileWriterOf(backups / "Nightly.sql");
    ASSERT_TRUE(read.has_value());
    // Reading the file back gives a writer equal to the one written, Cyrillic name included.
    EXPECT_EQ(*read, other);
    EXPECT_EQ(WriterInText(HeaderSaying(own)), own);

    // Unfinished files: this task's go; another task's, and the user's of a backup's name, stay.
    const struct {
        const char* what;
        std::string bytes;
        bool clears;
    } parts[] = {
        {"its own", HeaderSaying(own), true},
        {"another task's", HeaderSaying(other), false},
        {"the user's", "my notes\n", false},
    };
    for (const auto& p : parts) {
        // The same part path is rewritten for each case, and MayClearPart gets the finished file's
        // path beside it.
        const fs::path part = backups / "Nightly.sql.a1b2c3.part";
        WriteFileBytes(part, p.bytes);
        // Only a part whose header names this task may be cleared; one with another task's header
        // or none stays.
        EXPECT_EQ(files.MayClearPart(backups / "Nightly.sql", part), p.clears) << p.what;
    }
    g_DataFolder = data;
}

}  // namespace tw::test::task_backup_files
