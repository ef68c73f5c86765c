#include "stores/StoreLock.h"

#include "StoresFixture.h"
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

}  // namespace
}  // namespace tw::test
