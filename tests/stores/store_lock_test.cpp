#include "core/program/StoreLock.h"

#include <chrono>
#include <future>

#include "StoresFixture.h"
#include "core/store/TaskStore.h"
#include "platform/LockFile.h"

namespace tw::test {
namespace {

using StoreLockTest = StoresTest;

TEST_F(StoreLockTest, GuardsHoldTheDataFolderLockFileAcrossNesting) {
    const auto file = Data(".store.lock");
    {
        const StoreFilesGuard outer;
        EXPECT_TRUE(LockFile::IsHeldByAnyone(file));
        {
            const StoreFilesGuard inner;
            EXPECT_TRUE(LockFile::IsHeldByAnyone(file));
        }
        // Leaving the inner guard must not free the lock that the outer one holds.
        EXPECT_TRUE(LockFile::IsHeldByAnyone(file));
    }
    EXPECT_FALSE(LockFile::IsHeldByAnyone(file));
}

TEST_F(StoreLockTest, AMissingDataFolderNeedsNoLockFile) {
    g_DataFolder = PathToWide(temp_.path() / "nowhere") + L"/";
    { const StoreFilesGuard guard; }
    EXPECT_FALSE(std::filesystem::exists(temp_.path() / "nowhere"));
}

// Another process's hold is what a second lock file object models: flock locks of separate
// opens exclude each other even within one process.
TEST_F(StoreLockTest, TaskStoreOperationsWaitForAnotherHolderOfTheLockFile) {
    LockFile other;
    ASSERT_TRUE(other.TryLock(Data(".store.lock")));
    const std::wstring path = DataW("tasks.tsk");
    auto save = std::async(std::launch::async, [&] { return SaveTaskList(path, g_DataFolder); });
    EXPECT_EQ(save.wait_for(std::chrono::milliseconds(300)), std::future_status::timeout);
    other.Unlock();
    EXPECT_EQ(save.get(), 0);
    EXPECT_FALSE(LockFile::IsHeldByAnyone(Data(".store.lock")));
}

// A holder that never lets go (a process that hangs in the middle of a save): after the wait
// the save fails and the file stays as it was; the window and the service never interleave.
TEST_F(StoreLockTest, ASaveThatCannotLockTheOthersOutFailsAndChangesNothing) {
    const std::wstring path = DataW("tasks.tsk");
    ASSERT_EQ(SaveTaskList(path, g_DataFolder), 0);
    const std::string before = ReadFileBytes(Data("tasks.tsk"));
    LockFile other;
    ASSERT_TRUE(other.TryLock(Data(".store.lock")));
    const auto start = std::chrono::steady_clock::now();
    {
        const StoreFilesGuard guard;
        EXPECT_FALSE(guard.Held());
        EXPECT_FALSE(StoreFileSavesAllowed());
        TTask task;
        task.Name = L"never written";
        EXPECT_NE(AppendTasks({task}, g_DataFolder, path), 0);
    }
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::seconds(9));
    EXPECT_EQ(ReadFileBytes(Data("tasks.tsk")), before);
    other.Unlock();
    // Once the other holder is gone the next save takes the lock as usual.
    const StoreFilesGuard guard;
    EXPECT_TRUE(guard.Held());
    EXPECT_EQ(SaveTaskList(path, g_DataFolder), 0);
}

}  // namespace
}  // namespace tw::test
