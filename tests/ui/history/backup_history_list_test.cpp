// The backup history dialog's rules without its window: the rows of the chains, what "Show
// Files" shows, the files and the name of the recovery task.
#include <gtest/gtest.h>

#include <set>

#include "ui/history/HistoryFixture.h"
#include "ui/main/history/BackupHistoryList.h"

namespace tw::test {
namespace {

// Keeps the collected order, so the tests check both which files are kept and their sequence.
std::vector<std::wstring> Paths(const TRecoveryFiles& files) {
    std::vector<std::wstring> paths;
    for (const TBackupFileItem& item : files.Files) paths.push_back(item.FullPath);
    return paths;
}

TEST_F(HistoryTest, RowsShowEachChainsKindFilesAndFolder) {
    const CBackupHistoryList history(kDaily);
    EXPECT_EQ(history.TaskName(), L"Daily");
    ASSERT_EQ(history.Entries().size(), 4u);
    // The kind-7 chain is expected to show as "Full", the same as kind 0.
    const std::vector<std::wstring> kinds{L"Full", L"Incremental", L"Differential", L"Full"};
    // The counts are each chain's FileList size as text, including files that no longer exist on
    // disk.
    const std::vector<std::wstring> counts{L"2", L"2", L"2", L"1"};
    for (int row = 0; row < 4; ++row) {
        const std::vector<std::wstring> texts = history.RowTexts(row);
        ASSERT_EQ(texts.size(), 5u);
        // Columns as the test reads them: 0 first date, 1 kind, 2 file count, 3 folder, 4 last
        // date.
        EXPECT_EQ(texts[1], kinds[static_cast<std::size_t>(row)]);
        EXPECT_EQ(texts[2], counts[static_cast<std::size_t>(row)]);
        EXPECT_EQ(texts[3], history.Entries()[static_cast<std::size_t>(row)].BackupPath);
        EXPECT_FALSE(texts[0].empty());
        EXPECT_NE(texts[0], texts[4]);  // the last backup came an hour after the first
    }
}

TEST_F(HistoryTest, ATaskWithoutHistoryOrUnknownHasNoRows) {
    // Task 22 exists but has an empty history path. Task 99 is never added, so it also gets an
    // empty TaskName.
    AddTask(22, L"Fresh");
    EXPECT_TRUE(CBackupHistoryList(22).Entries().empty());
    EXPECT_TRUE(CBackupHistoryList(99).Entries().empty());
    EXPECT_EQ(CBackupHistoryList(99).TaskName(), L"");
}

TEST_F(HistoryTest, ShowFilesPicksTheFirstFileThenTheFolderElseNamesTheFolder) {
    const CBackupHistoryList history(kDaily);
    const auto& entries = history.Entries();
    // Chain 0's first file, a/full.sql, exists, so the target is that file rather than the folder.
    const TShowFilesTarget first = ShowFilesTarget(entries[0]);
    EXPECT_EQ(first.What, TShowFilesTarget::Kind::File);
    EXPECT_EQ(first.Path, File("a/full.sql"));
    // All files gone, the folder there.
    const TShowFilesTarget third = ShowFilesTarget(entries[2]);
    EXPECT_EQ(third.What, TShowFilesTarget::Kind::Folder);
    // The folder path comes from BackupPath with its trailing "/".
    EXPECT_EQ(third.Path, Folder("c"));
    // The folder gone too.
    const TShowFilesTarget fourth = ShowFilesTarget(entries[3]);
    EXPECT_EQ(fourth.What, TShowFilesTarget::Kind::Missing);
    // Even when the target is Missing, Path still names the folder, so the caller can report which
    // one is gone.
    EXPECT_EQ(fourth.Path, Folder("d"));
}

TEST(BackupFolderOf, TakesThePathUpToItsLastSeparator) {
    // The result runs up to and including the last '/' or '\\'. A path ending in a separator comes
    // back unchanged, and a bare name with no separator gives an empty string.
    EXPECT_EQ(BackupFolderOf(L"/b/c/"), L"/b/c/");
    EXPECT_EQ(BackupFolderOf(L"/b/c/x.sql"), L"/b/c/");
    EXPECT_EQ(BackupFolderOf(L"C:\\b\\x.zip"), L"C:\\b\\");
    EXPECT_EQ(BackupFolderOf(L"x.sql"), L"");
}

TEST_F(HistoryTest, TwoChainsSharingAFileAddItOnce) {
    const CBackupHistoryList history(kDaily);
    // a/full.sql is listed by both chains but kept once, at its first position. Order follows the
    // chosen chains, then each chain's FileList.
    const TRecoveryFiles files = CollectRecoveryFiles(history.Entries(), {0, 1});
    EXPECT_FALSE(files.AnyMissing);
    EXPECT_EQ(Paths(files), (std::vector<std::wstring>{File("a/full.sql"), File("a/inc1.sql"), File("b/full.sql")}));
    // Type comes from the owning chain's BackupType, which is 0 here. FileName is the last path
    // component.
    EXPECT_EQ(files.Files[0].Type, 0);
    EXPECT_EQ(files.Files[0].FileName, L"full.sql");
}

TEST_F(HistoryTest, AMissingFileOfAnyChosenChainIsReportedNotOnlyOfTheLast) {
    const CBackupHistoryList history(kDaily);
    // The chain with deleted files first, a whole one last.
    const TRecoveryFiles files = CollectRecoveryFiles(history.Entries(), {2, 0});
    EXPECT_TRUE(files.AnyMissing);
    EXPECT_EQ(Paths(files), (std::vector<std::wstring>{File("a/full.sql"), File("a/inc1.sql")}));
    // Chain 3's only file is missing, so nothing at all is collected.
    EXPECT_TRUE(CollectRecoveryFiles(history.Entries(), {3}).Files.empty());
}

TEST_F(HistoryTest, NamesThatDifferInCaseAreTwoFilesAndOtherKindsAreLeftOut) {
    Touch("a/Full.sql");
    Touch("a/notes.txt");
    std::vector<TBackupHistoryEntry> entries(1);
    // The repeated a/full.sql is dropped and the .txt file is left out. a/Full.sql stays as a
    // separate entry.
    entries[0].FileList = {File("a/full.sql"), File("a/Full.sql"), File("a/notes.txt"), File("a/full.sql")};
    const TRecoveryFiles files = CollectRecoveryFiles(entries, {0});
    EXPECT_FALSE(files.AnyMissing);
    EXPECT_EQ(Paths(files), (std::vector<std::wstring>{File("a/full.sql"), File("a/Full.sql")}));
}

// A restore of the chosen chains takes each file only while it is still that task's and those
// runs' backup: each file carries them.
TEST_F(HistoryTest, EachFileCarriesItsTaskAndTheRunsOfItsChain) {
    Touch("a/full.sql");
    Touch("b/full.sql");
    std::vector<TBackupHistoryEntry> entries(2);
    entries[0].FileList = {File("a/full.sql")};
    entries[0].RunIds = {L"0a", L"0b"};
    entries[1].FileList = {File("b/full.sql")};
    entries[1].RunIds = {L"1a"};
    // Order {1, 0} puts entry 1's file first. The third argument becomes every file's Owner, and
    // Runs joins the chain's RunIds with single spaces.
    const TRecoveryFiles files = CollectRecoveryFiles(entries, {1, 0}, L"f00d");
    ASSERT_EQ(files.Files.size(), 2u);
    EXPECT_EQ(files.Files[0].Owner, L"f00d");
    EXPECT_EQ(files.Files[0].Runs, L"1a");
    EXPECT_EQ(files.Files[1].Runs, L"0a 0b");
}

TEST(RecoveryTaskName, TakesTheFirstNumberNoTaskHas) {
    const std::set<std::wstring> taken{L"Recovery of Daily", L"Recovery of Daily(1)"};
    const auto has = [&](const std::wstring& name) { return taken.contains(name); };
    // "Recovery of Daily" and "(1)" are both taken, so the first free number is 2. "Recovery of
    // Weekly" is free, so it gets no suffix.
    EXPECT_EQ(RecoveryTaskName(L"Daily", has), L"Recovery of Daily(2)");
    EXPECT_EQ(RecoveryTaskName(L"Weekly", has), L"Recovery of Weekly");
}

TEST(PrepareRecoveryTask, RestoresFromTheFilesToTheServerThatWasBackedUp) {
    TTask source;
    source.Name = L"Daily";
    source.Type = 0;
    source.SourceServer.Host = L"db.example";
    source.SourceServer.Port = 3307;
    TBackupFileItem file;
    file.FullPath = L"/x/full.sql";
    // The result is a new task, with ID -1 and Type 3. Its destination is the source's
    // SourceServer, and the given files are copied into SoureBackupList.
    const TTask task = PrepareRecoveryTask(source, L"Recovery of Daily", {file});
    EXPECT_EQ(task.Name, L"Recovery of Daily");
    EXPECT_EQ(task.Type, 3);
    EXPECT_EQ(task.ID, -1);
    EXPECT_EQ(task.DestinationServer, source.SourceServer);
    ASSERT_EQ(task.SoureBackupList.size(), 1u);
    EXPECT_EQ(task.SoureBackupList[0].FullPath, L"/x/full.sql");
}

}  // namespace
}  // namespace tw::test
