/*
 * Tests moving the data folder between the per-user root below the documents folder and the shared
 * root. SetUp resolves the base folders, wipes both roots and runs PrepareDataFolders, so each
 * test starts with g_DataFolder at an empty user root. RelocateDataFolder(target) copies data
 * files, run logs and histories into the other root and returns that root, or an empty string when
 * nothing moves. Its optional callback gets the new root, performs the switch and can refuse it.
 * SaveWorkForFile records which root the next PrepareDataFolders picks.
 */
#include <chrono>
#include <cstdlib>
#include <future>

#include "StoresFixture.h"
#include "core/program/StoreLock.h"
#include "stores/DataFolder.h"
#include "stores/StorePaths.h"

namespace tw::test {
namespace {

// Its root is where GetBaseFolders is expected to find both base folders: home/Documents for the
// user and shared for all users.
const PrivateBaseFolders g_bases;

class RelocationTest : public StoresTest {
protected:
    void SetUp() override {
        StoresTest::SetUp();
        std::wstring program;
        ASSERT_TRUE(GetBaseFolders(user_, shared_, program));
        userRoot_ = DataRootBelow(user_);
        sharedRoot_ = DataRootBelow(shared_);
        // Both roots are removed before preparing, so files or a WorkFor choice left by an earlier
        // test cannot change which root is picked here.
        std::filesystem::remove_all(WideToPath(userRoot_));
        std::filesystem::remove_all(WideToPath(sharedRoot_));
        ASSERT_TRUE(PrepareDataFolders(user_, shared_));
        ASSERT_EQ(g_DataFolder, userRoot_);
    }

    std::filesystem::path In(const std::wstring& root, const std::string& relative) const {
        return WideToPath(root) / relative;
    }

    std::wstring user_, shared_, userRoot_, sharedRoot_;
};

TEST_F(RelocationTest, BaseFoldersComeFromTheDocumentsFolderAndTheSharedRoot) {
    EXPECT_EQ(WideToPath(user_), g_bases.root.path() / "home" / "Documents");
    EXPECT_EQ(WideToPath(shared_), g_bases.root.path() / "shared");
    // The data root is a fixed path below the base folder and ends in a slash.
    EXPECT_EQ(userRoot_, user_ + L"/Corvane/MySQL/Tarnwell/");
}

TEST_F(RelocationTest, ToTheCurrentRootMovesNothing) {
    WriteFileBytes(In(userRoot_, "options.dat"), "o");
    // Target 0 is the user root, which is already current, so the empty result means no move, and
    // nothing is copied to the shared root.
    EXPECT_EQ(RelocateDataFolder(0), L"");
    EXPECT_FALSE(std::filesystem::exists(In(sharedRoot_, "options.dat")));
}

// Copies top-level data files, Logs/errors.rpt, the files directly inside each Logs task folder,
// and all of History, including loose files. A folder nested below a task's log folder is not
// copied.
TEST_F(RelocationTest, CopiesDataRunLogsAndHistories) {
    // No options.dat: the other files still move.
    WriteFileBytes(In(userRoot_, "tasks.tsk"), "tasks");
    WriteFileBytes(In(userRoot_, "connections.dat"), "connections");
    WriteFileBytes(In(userRoot_, "Logs/errors.rpt"), "errors");
    std::filesystem::create_directories(In(userRoot_, "Logs/TASK=/nested"));
    WriteFileBytes(In(userRoot_, "Logs/TASK=/logs.index"), "index");
    WriteFileBytes(In(userRoot_, "Logs/TASK=/1-2026-1-1 0-0-0.log"), "run");
    WriteFileBytes(In(userRoot_, "Logs/TASK=/nested/skip"), "x");
    std::filesystem::create_directories(In(userRoot_, "History/TASK="));
    WriteFileBytes(In(userRoot_, "History/TASK=/history.index"), "history");
    WriteFileBytes(In(userRoot_, "History/loose"), "loose");

    EXPECT_EQ(RelocateDataFolder(1), sharedRoot_);
    EXPECT_EQ(g_DataFolder, userRoot_);  // the caller switches
    EXPECT_FALSE(std::filesystem::exists(In(sharedRoot_, "options.dat")));
    EXPECT_EQ(ReadFileBytes(In(sharedRoot_, "tasks.tsk")), "tasks");
    EXPECT_EQ(ReadFileBytes(In(sharedRoot_, "connections.dat")), "connections");
    EXPECT_EQ(ReadFileBytes(In(sharedRoot_, "Logs/errors.rpt")), "errors");
    EXPECT_EQ(ReadFileBytes(In(sharedRoot_, "Logs/TASK=/logs.index")), "index");
    EXPECT_EQ(ReadFileBytes(In(sharedRoot_, "Logs/TASK=/1-2026-1-1 0-0-0.log")), "run");
    EXPECT_FALSE(std::filesystem::exists(In(sharedRoot_, "Logs/TASK=/nested")));
    EXPECT_EQ(ReadFileBytes(In(sharedRoot_, "History/TASK=/history.index")), "history");
    EXPECT_EQ(ReadFileBytes(In(sharedRoot_, "History/loose")), "loose");
    EXPECT_EQ(ReadFileBytes(In(userRoot_, "tasks.tsk")), "tasks");  // the old root stays
}

// Leftovers in the target root are cleared before copying. Old task folders under Logs and History
// disappear, options.dat goes because the source has none, and tasks.tsk takes the source's
// content.
TEST_F(RelocationTest, WhatAnEarlierStayLeftInTheNewRootIsReplaced) {
    std::filesystem::create_directories(In(sharedRoot_, "Logs/OLD="));
    WriteFileBytes(In(sharedRoot_, "Logs/OLD=/stale.log"), "stale");
    std::filesystem::create_directories(In(sharedRoot_, "History/OLD="));
    WriteFileBytes(In(sharedRoot_, "options.dat"), "stale options");
    WriteFileBytes(In(sharedRoot_, "tasks.tsk"), "stale tasks");
    WriteFileBytes(In(userRoot_, "tasks.tsk"), "tasks");

    EXPECT_EQ(RelocateDataFolder(1), sharedRoot_);
    EXPECT_FALSE(std::filesystem::exists(In(sharedRoot_, "Logs/OLD=")));
    EXPECT_FALSE(std::filesystem::exists(In(sharedRoot_, "History/OLD=")));
    EXPECT_FALSE(std::filesystem::exists(In(sharedRoot_, "options.dat")));
    EXPECT_EQ(ReadFileBytes(In(sharedRoot_, "tasks.tsk")), "tasks");
}

// The switch happens under the store guard of the copy's end: a save of another thread waits
// until the data folder is the new one; a refused switch fails the move and changes nothing.
TEST_F(RelocationTest, TheSwitchRunsUnderTheGuardOfTheCopysEnd) {
    WriteFileBytes(In(userRoot_, "tasks.tsk"), "tasks");
    // A callback returning false refuses the switch: the result is empty and g_DataFolder stays
    // the user root.
    EXPECT_EQ(RelocateDataFolder(1, [](const std::wstring&) { return false; }), L"");
    EXPECT_EQ(g_DataFolder, userRoot_);

    std::future<std::wstring> save;
    bool copied = false;
    // copied records that tasks.tsk is already complete in the new root when the callback runs.
    // The 300 ms timeout shows the other thread cannot take StoreFilesGuard while the callback
    // runs.
    const std::wstring moved = RelocateDataFolder(1, [&](const std::wstring& root) {
        copied = ReadFileBytes(In(root, "tasks.tsk")) == "tasks";
        save = std::async(std::launch::async, [] {
            const StoreFilesGuard guard;
            return std::wstring(g_DataFolder);
        });
        EXPECT_EQ(save.wait_for(std::chrono::milliseconds(300)), std::future_status::timeout);
        g_DataFolder = root;
        return true;
    });
    EXPECT_EQ(moved, sharedRoot_);
    EXPECT_TRUE(copied);
    // The waiting thread reports the shared root, so it got the guard only after g_DataFolder had
    // been switched.
    EXPECT_EQ(save.get(), sharedRoot_);
}

TEST_F(RelocationTest, WorkForFileSelectsTheRootAtTheNextStart) {
    // SaveWorkForFile(1) returns 1 and writes the text "1" to WorkFor.dat in the shared root. The
    // next PrepareDataFolders then picks the shared root, and saving 0 switches the pick back to
    // the user root.
    EXPECT_EQ(SaveWorkForFile(1), 1);
    EXPECT_EQ(ReadFileBytes(In(sharedRoot_, "WorkFor.dat")), "1");
    ASSERT_TRUE(PrepareDataFolders(user_, shared_));
    EXPECT_EQ(g_DataFolder, sharedRoot_);
    EXPECT_EQ(SaveWorkForFile(0), 1);
    ASSERT_TRUE(PrepareDataFolders(user_, shared_));
    EXPECT_EQ(g_DataFolder, userRoot_);
}

}  // namespace
}  // namespace tw::test
