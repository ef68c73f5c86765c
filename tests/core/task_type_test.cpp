// The kinds of task and what each is: the numbers are those stored in task lists, so a kind
// keeps its number, and every question answers for exactly the kinds it names.
#include "core/TaskType.h"

#include <gtest/gtest.h>

namespace {

TEST(TaskType, StoredNumbersAndQuestions) {
    struct Case {
        int stored;
        bool backup, restore, script, readsLog, writesFiles, oneDatabase;
    } const cases[] = {
        {StoredTaskType(TaskType::BackupToFiles), true, false, false, true, true, false},
        {StoredTaskType(TaskType::BackupToServer), true, false, false, true, false, false},
        {StoredTaskType(TaskType::BackupToDatabase), true, false, false, false, false, true},
        {StoredTaskType(TaskType::RestoreFromFiles), false, true, false, false, false, false},
        {StoredTaskType(TaskType::RestoreFromServer), false, true, false, false, false, false},
        {StoredTaskType(TaskType::RestoreFromDatabase), false, true, false, false, false, true},
        {StoredTaskType(TaskType::SqlScript), false, false, true, false, false, false},
    };
    for (int i = 0; i < kTaskTypeCount; ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.stored);
        // Stored task lists hold these numbers.
        EXPECT_EQ(c.stored, i);
        EXPECT_TRUE(IsTaskType(c.stored));
        EXPECT_EQ(IsBackupTask(c.stored), c.backup);
        EXPECT_EQ(IsRestoreTask(c.stored), c.restore);
        EXPECT_EQ(IsScriptTask(c.stored), c.script);
        EXPECT_EQ(ReadsBinaryLog(c.stored), c.readsLog);
        EXPECT_EQ(WritesFiles(c.stored), c.writesFiles);
        EXPECT_EQ(IntoOneDatabase(c.stored), c.oneDatabase);
    }
    // Not chosen yet, or a number of no kind: no question holds.
    for (const int other : {-1, kTaskTypeCount, 100}) {
        SCOPED_TRACE(other);
        EXPECT_FALSE(IsTaskType(other));
        EXPECT_FALSE(IsBackupTask(other) || IsRestoreTask(other) || IsScriptTask(other) || ReadsBinaryLog(other) ||
                     WritesFiles(other) || IntoOneDatabase(other));
    }
}

}  // namespace
