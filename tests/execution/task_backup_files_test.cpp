#include "execution/delivery/TaskBackupFiles.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

#include "platform/PathText.h"
#include "platform/TextCodec.h"
#include "support/TestSupport.h"

namespace tw::test::task_backup_files {

namespace fs = std::filesystem;

// A task's folder set to a documents folder: its deletions take the files the program names for
// the task there, and nothing else of what the folder holds.
TEST(TaskBackupFiles, OnlyTheNamesTheProgramGivesTheTasksFilesAreItsOwn) {
    const TempDir temp;
    const fs::path documents = temp.path() / "Documents";
    const fs::path elsewhere = temp.path() / "elsewhere";
    const std::string run = "Nightly_db.example_2024-05-01_10-00-00";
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
        fs::create_directories(c.file.parent_path());
        WriteFileBytes(c.file, "x");
    }
    // A link with an own name, to a document.
    fs::create_symlink(documents / "notes.txt", documents / (run + "_inc009.sql"));
    for (const auto& c : cases) EXPECT_EQ(TaskBackupFiles(c.task, false).Holds(c.file), c.own) << c.what;
    EXPECT_FALSE(TaskBackupFiles(newFiles, false).Holds(documents / (run + "_inc009.sql")));
}

// The database a name of a set of one file per database was made with, read back through the
// pattern: from a file, its archive or a fragment, whatever the database's own name looks like.
TEST(TaskBackupFiles, TheDatabaseOfANameIsReadBackThroughThePattern) {
    TTask task;
    task.Name = L"Nightly";
    task.SourceServer.Host = L"db.example";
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
    for (const auto& c : cases) {
        task.BackupFilesOptions.SplitFileWithNoNameFormat = c.pattern;
        EXPECT_EQ(DatabaseInFileName(task, c.name), c.database) << WideToUtf8(c.pattern) << " " << WideToUtf8(c.name);
    }
}

}  // namespace tw::test::task_backup_files
