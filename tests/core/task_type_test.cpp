// The kinds of task and what each is: the numbers are those stored in task lists, so a kind
// keeps its number, and every question answers for exactly the kinds it names.
#include "core/records/TaskType.h"

#include <gtest/gtest.h>

#include "core/records/BackupKinds.h"

namespace {

TEST(TaskType, StoredNumbersAndQuestions) {
    struct Case {
        TaskType type;
        bool backup, restore, script, readsLog, writesFiles, oneDatabase;
    } const cases[] = {
        {TaskType::BackupToFiles, true, false, false, true, true, false},
        {TaskType::BackupToServer, true, false, false, true, false, false},
        {TaskType::BackupToDatabase, true, false, false, false, false, true},
        {TaskType::RestoreFromFiles, false, true, false, false, false, false},
        {TaskType::RestoreFromServer, false, true, false, false, false, false},
        {TaskType::RestoreFromDatabase, false, true, false, false, false, true},
        {TaskType::SqlScript, false, false, true, false, false, false},
    };
    ASSERT_EQ(std::size(cases), static_cast<std::size_t>(kTaskTypeCount));
    for (int i = 0; i < kTaskTypeCount; ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(i);
        // Stored task lists hold these numbers.
        EXPECT_EQ(StoredTaskType(c.type), i);
        EXPECT_EQ(kTaskTypes[i], c.type);
        EXPECT_EQ(TaskTypeOf(i), c.type);
        EXPECT_EQ(IsBackupTask(c.type), c.backup);
        EXPECT_EQ(IsRestoreTask(c.type), c.restore);
        EXPECT_EQ(IsScriptTask(c.type), c.script);
        EXPECT_EQ(ReadsBinaryLog(c.type), c.readsLog);
        EXPECT_EQ(WritesFiles(c.type), c.writesFiles);
        EXPECT_EQ(IntoOneDatabase(c.type), c.oneDatabase);
    }
    // Not chosen yet, or a number of no kind: no kind, and no question holds.
    for (const int other : {-1, kTaskTypeCount, 100}) {
        SCOPED_TRACE(other);
        const std::optional<TaskType> none = TaskTypeOf(other);
        EXPECT_FALSE(none);
        EXPECT_FALSE(IsBackupTask(none) || IsRestoreTask(none) || IsScriptTask(none) || ReadsBinaryLog(none) ||
                     WritesFiles(none) || IntoOneDatabase(none));
    }
}

// The numbers of the backup types and of the kinds of a restore's files are those of stored
// tasks and histories; a backup type no settings page writes is a full backup, a file number of
// no kind is a file of no kind.
TEST(BackupKinds, StoredNumbers) {
    const std::pair<int, BackupType> types[] = {
        {0, BackupType::Full}, {1, BackupType::Incremental}, {2, BackupType::Differential}, {3, BackupType::Full},
        {-1, BackupType::Full}};
    for (const auto& [stored, type] : types) {
        EXPECT_EQ(BackupTypeOf(stored), type) << stored;
        if (stored >= 0 && stored <= 2) {
            EXPECT_EQ(StoredBackupType(type), stored);
        }
    }
    const std::pair<int, std::optional<BackupFileKind>> kinds[] = {
        {0, BackupFileKind::Sql}, {1, BackupFileKind::Zip}, {2, BackupFileKind::LockedZip}, {3, BackupFileKind::TarGz},
        {4, std::nullopt},        {-1, std::nullopt}};
    for (const auto& [stored, kind] : kinds) {
        EXPECT_EQ(BackupFileKindOf(stored), kind) << stored;
        if (kind) {
            EXPECT_EQ(StoredBackupFileKind(*kind), stored);
        }
    }
    EXPECT_EQ(StoredBackupFileKind(std::nullopt), -1);
    EXPECT_FALSE(IsArchive(BackupFileKind::Sql));
    EXPECT_TRUE(IsArchive(BackupFileKind::Zip) && IsArchive(BackupFileKind::LockedZip) &&
                IsArchive(BackupFileKind::TarGz));
}

}  // namespace
