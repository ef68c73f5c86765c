// The bridge between the task threads and the user-interface thread: a run start sent while
// the user-interface thread waits for the sender does not deadlock, and a storm of refreshes
// reaches the window a few times.
#include <gtest/gtest.h>
#include <wx/app.h>

#include <atomic>
#include <thread>

#include "GuiTest.h"
#include "core/files/FolderHelpers.h"
#include "platform/ThreadRegistry.h"
#include "platform/WorkerThread.h"
#include "ui/controls/forms/UiBridge.h"

namespace {

// Counts what reaches the user-interface thread, and notes where it ran.
class CountingHost : public CTaskHost {
public:
    void OnTaskRunStarted(int taskId, int logSetId) override {
        onUiThread = onUiThread && wxIsMainThread();
        lastTask = taskId;
        lastLogSet = logSetId;
        ++runStarts;
    }
    void OnTaskListRefresh() override {
        onUiThread = onUiThread && wxIsMainThread();
        ++refreshes;
    }
    void OnTaskLogEvents() override {
        onUiThread = onUiThread && wxIsMainThread();
        ++logEvents;
    }

    bool onUiThread = true;
    int lastTask = 0;
    int lastLogSet = 0;
    int runStarts = 0;
    int refreshes = 0;
    int logEvents = 0;
};

TEST(UiBridge, ARunStartSentWhileTheWindowWaitsForTheSenderRunsThere) {
    CountingHost host;
    CUiBridge bridge(host);
    tw::WorkerThread worker;
    ASSERT_TRUE(worker.Start([&] {
        bridge.OnTaskRunStarted(7, 3);  // returns only once the host ran it
        return host.runStarts;
    }));
    EXPECT_EQ(WaitForThreadExit(worker.EndSignal()), 0);
    EXPECT_EQ(worker.Join(0), 0);
    EXPECT_EQ(worker.ExitCode(), 1);
    EXPECT_EQ(host.lastTask, 7);
    EXPECT_EQ(host.lastLogSet, 3);

    // While the window does not wait, its event loop serves the call.
    std::atomic<bool> sent{false};
    tw::WorkerThread second;
    ASSERT_TRUE(second.Start([&] {
        bridge.OnTaskRunStarted(8, 4);
        sent = true;
        return 0;
    }));
    EXPECT_TRUE(tw::test::PumpUntil([&] { return sent.load(); }));
    EXPECT_EQ(second.Join(tw::kInfinite), 0);
    EXPECT_EQ(host.runStarts, 2);
    EXPECT_TRUE(host.onUiThread);
}

TEST(UiBridge, RefreshesAndLogEventsArePostedAndCoalesced) {
    CountingHost host;
    CUiBridge bridge(host);
    std::atomic<int> posted{0};
    tw::WorkerThread worker;
    ASSERT_TRUE(worker.Start([&] {
        for (int i = 0; i < 1000; ++i) {
            bridge.OnTaskListRefresh();
            if (i % 100 == 0) bridge.OnTaskLogEvents();
        }
        bridge.PostToUi([&] { ++posted; });
        return 0;
    }));
    EXPECT_EQ(WaitForThreadExit(worker.EndSignal()), 0);
    EXPECT_EQ(host.refreshes, 0);  // nothing runs inside a wait for a thread but sent calls
    EXPECT_TRUE(tw::test::PumpUntil([&] { return posted.load() == 1 && host.refreshes > 0 && host.logEvents > 0; }));
    EXPECT_LE(host.refreshes, 3);
    EXPECT_LE(host.logEvents, 3);
    EXPECT_TRUE(host.onUiThread);
}

}  // namespace
