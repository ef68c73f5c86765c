/*
 * Tests DeleteFolderTree and WaitForThreadExit. DeleteFolderTree returns nonzero when it removed a
 * tree. It returns 0 for a missing path, a file, an empty path, a path ending in "." or "..", or a
 * symbolic link given as the folder, and it removes links inside the tree without touching their
 * targets. WaitForThreadExit returns 0 once the worker ends, -1 for no signal and 258 while the
 * worker keeps running, and it serves sends to the waiting thread while posts stay queued.
 */
#include "core/files/FolderHelpers.h"
#include "platform/Messages.h"
#include "platform/PathText.h"
#include "platform/ThreadRegistry.h"
#include "platform/Wait.h"
#include "platform/WorkerThread.h"
#include "support/TestSupport.h"
#include "support/ThreadSend.h"

#include <gtest/gtest.h>

#include <atomic>

namespace fs = std::filesystem;

namespace {

// Three levels of folders, an empty folder and a file at each level, so removal must work from the
// deepest level up.
void MakeTree(const fs::path& root) {
    fs::create_directories(root / "a" / "b" / "c");
    fs::create_directories(root / "empty");
    tw::test::WriteFileBytes(root / "top.txt", "1");
    tw::test::WriteFileBytes(root / "a" / "mid.sql", "2");
    tw::test::WriteFileBytes(root / "a" / "b" / "c" / "deep.log", "3");
}

std::wstring Wide(const fs::path& p) { return tw::PathToWide(p); }

}  // namespace

TEST(DeleteFolderTree, RemovesNestedFoldersWithOrWithoutTrailingSeparator) {
    tw::test::TempDir dir;
    const fs::path plain = dir.path() / "plain";
    const fs::path slashed = dir.path() / "slashed";
    MakeTree(plain);
    MakeTree(slashed);
    EXPECT_NE(DeleteFolderTree(Wide(plain), 0), 0);
    // A trailing separator must not change the result.
    EXPECT_NE(DeleteFolderTree(Wide(slashed) + L"/", 1), 0);
    EXPECT_FALSE(fs::exists(plain));
    EXPECT_FALSE(fs::exists(slashed));
    EXPECT_TRUE(fs::exists(dir.path()));
}

TEST(DeleteFolderTree, MissingFolderOrAFileGivesZero) {
    tw::test::TempDir dir;
    EXPECT_EQ(DeleteFolderTree(Wide(dir.path() / "missing"), 0), 0);
    tw::test::WriteFileBytes(dir.path() / "file", "x");
    EXPECT_EQ(DeleteFolderTree(Wide(dir.path() / "file"), 0), 0);
    EXPECT_TRUE(fs::exists(dir.path() / "file"));
    EXPECT_EQ(DeleteFolderTree(L"", 0), 0);
    // "." and "sub/.." both name the temp folder itself, and the file check after them shows that
    // folder was kept.
    EXPECT_EQ(DeleteFolderTree(Wide(dir.path() / "."), 0), 0);
    fs::create_directories(dir.path() / "sub");
    EXPECT_EQ(DeleteFolderTree(Wide(dir.path() / "sub" / ".."), 0), 0);
    EXPECT_TRUE(fs::exists(dir.path() / "file"));
}

TEST(DeleteFolderTree, RemovesLinksButNeverWhatTheyPointTo) {
    tw::test::TempDir dir;
    const fs::path outside = dir.path() / "outside";
    fs::create_directories(outside / "keep");
    tw::test::WriteFileBytes(outside / "keep" / "precious.dat", "p");
    tw::test::WriteFileBytes(outside / "precious.txt", "p");

    const fs::path tree = dir.path() / "tree";
    MakeTree(tree);
    fs::create_directory_symlink(outside, tree / "a" / "folder-link");
    fs::create_symlink(outside / "precious.txt", tree / "file-link");
    // A dangling link, whose target does not exist.
    fs::create_symlink(dir.path() / "nowhere", tree / "dangling");

    EXPECT_NE(DeleteFolderTree(Wide(tree), 0), 0);
    // symlink_status does not follow links, so this shows the tree root itself is gone.
    EXPECT_FALSE(fs::exists(fs::symlink_status(tree)));
    EXPECT_TRUE(fs::exists(outside / "keep" / "precious.dat"));
    EXPECT_TRUE(fs::exists(outside / "precious.txt"));

    // A link given as the folder itself is not followed either.
    fs::create_directory_symlink(outside, dir.path() / "top-link");
    EXPECT_EQ(DeleteFolderTree(Wide(dir.path() / "top-link"), 0), 0);
    EXPECT_TRUE(fs::exists(outside / "keep" / "precious.dat"));
}

TEST(DeleteFolderTree, NonAsciiNames) {
    tw::test::TempDir dir;
    // Umlauts and a character outside the BMP, built as a wide path first.
    const fs::path tree = tw::WideToPath(Wide(dir.path()) + L"/Sicherung \u00E4\u00F6\U0001F600");
    MakeTree(tree);
    EXPECT_NE(DeleteFolderTree(Wide(tree), 0), 0);
    EXPECT_FALSE(fs::exists(tree));
}

TEST(WaitForThreadExit, ZeroWhenTheThreadEnds) {
    tw::WorkerThread worker;
    ASSERT_TRUE(worker.Start([] {
        tw::SleepInterruptible(20);
        return 0;
    }));
    EXPECT_EQ(WaitForThreadExit(worker.EndSignal()), 0);
    EXPECT_EQ(WaitForThreadExit(nullptr), -1);
}

TEST(WaitForThreadExit, TimeOutAfterASilentRound) {
    tw::WorkerThread worker;
    ASSERT_TRUE(worker.Start([] {
        tw::ThreadMessage message;
        while (!tw::PeekThreadMessage(message, true)) tw::SleepInterruptible(tw::kInfinite - 1);
        return 0;
    }));
    // 258 comes back while the worker is still running.
    EXPECT_EQ(WaitForThreadExit(worker.EndSignal()), 258);
    EXPECT_FALSE(worker.HasEnded());
    EXPECT_EQ(worker.Stop(tw::kInfinite), 0);
}

TEST(WaitForThreadExit, ServesASendFromTheWaitedThreadAndLeavesPostsQueued) {
    const std::uint32_t waiter = tw::CurrentThreadId();
    // Called on the waiting thread before the worker starts, since the worker posts and sends to
    // this thread's id.
    tw::CurrentThreadQueue();
    std::atomic<int> served{0};
    tw::WorkerThread worker;
    ASSERT_TRUE(worker.Start([&] {
        // A worker reporting to its dialog: a post, then two sends that block until handled.
        tw::PostThreadMessage(waiter, WM_WORKER_PROGRESS, 1);
        for (int i = 0; i < 2; ++i)
            if (tw::test::SendToThread(waiter, [&] { ++served; }) != 0) return -1;
        tw::PostThreadMessage(waiter, WM_WORKER_DONE);
        return 0;
    }));
    EXPECT_EQ(WaitForThreadExit(worker.EndSignal()), 0);
    EXPECT_EQ(served, 2);
    EXPECT_EQ(worker.ExitCode(), 0);
    tw::ThreadMessage message;
    // The two posts are still queued, in the order they were posted.
    ASSERT_TRUE(tw::PeekThreadMessage(message, true));
    EXPECT_EQ(message.message, WM_WORKER_PROGRESS);
    ASSERT_TRUE(tw::PeekThreadMessage(message, true));
    EXPECT_EQ(message.message, WM_WORKER_DONE);
}
