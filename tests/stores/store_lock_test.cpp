#include "core/StoreLock.h"

#include <chrono>
#include <future>

#include "StoresFixture.h"
#include "core/TaskStore.h"
#include "platform/LockFile.h"

namespace tw::test {
namespace {

using StoreLockTest = StoresTest;

TEST_F(StoreLockTest, GuardsHoldTheDataFolderLockFileAcrossNesting)
{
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

TEST_F(StoreLockTest, AMissingDataFolderNeedsNoLockFile)
{
    g_DataFolder = PathToWide(temp_.path() / "nowhere") + L"/";
    {
        const StoreFilesGuard guard;
    }
    EXPECT_FALSE(std::filesystem::exists(temp_.path() / "nowhere"));
}

// Another process's hold is what a second lock file object models: flock locks of separate
// opens exclude each other even within one process.
TEST_F(StoreLockTest, TaskStoreOperationsWaitForAnotherHolderOfTheLockFile)
{
    LockFile other;
    ASSERT_TRUE(other.TryLock(Data(".store.lock")));
    const std::wstring path = DataW("tasks.tsk");
    auto save = std::async(std::launch::async, [&] { return SaveTaskList(path, g_DataFolder); });
    EXPECT_EQ(save.wait_for(std::chrono::milliseconds(300)), std::future_status::timeout);
    other.Unlock();
    EXPECT_EQ(save.get(), 0);
    EXPECT_FALSE(LockFile::IsHeldByAnyone(Data(".store.lock")));
}

}  // namespace
}  // namespace tw::test
