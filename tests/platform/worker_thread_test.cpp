/*
 * Tests WorkerThread: starting a thread with its own queue, posting to it, stopping it with
 * WM_STOP_THREAD, restarting it once it has ended, and abandoning one that ignores a stop. Exit
 * codes come from the body's return value, or -1 when an exception escapes it. RunUntilStopped is
 * a body that honours a stop and returns 5.
 */
#include "platform/Messages.h"
#include "platform/ThreadRegistry.h"
#include "platform/Wait.h"
#include "platform/WorkerThread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>

using namespace tw;

namespace {

// A worker body that waits for its stop request as the task threads do.
int RunUntilStopped() {
    // Every queued message is drained before sleeping, so a stop that arrived while the thread was
    // busy is still seen; the sleep ends early when a message arrives.
    for (;;) {
        ThreadMessage message;
        while (PeekThreadMessage(message, true))
            if (message.message == WM_STOP_THREAD) return 5;
        SleepInterruptible(kInfinite - 1);
    }
}

}  // namespace

TEST(WorkerThread, AMessagePostedRightAfterStartIsReceived) {
    WorkerThread worker;
    ASSERT_TRUE(worker.Start([] {
        ThreadMessage message;
        while (!PeekThreadMessage(message, true)) SleepInterruptible(1000);
        return static_cast<int>(message.message);
    }));
    EXPECT_NE(worker.ThreadId(), 0u);
    ASSERT_TRUE(worker.Post(WM_WORKER_DONE));
    EXPECT_EQ(worker.Join(kInfinite), 0);
    EXPECT_TRUE(worker.HasEnded());
    EXPECT_EQ(worker.ExitCode(), static_cast<int>(WM_WORKER_DONE));
}

TEST(WorkerThread, StopEndsAStoppableThread) {
    WorkerThread worker;
    ASSERT_TRUE(worker.Start(RunUntilStopped));
    // A second Start is refused while the first thread is still running.
    EXPECT_FALSE(worker.Start(RunUntilStopped));  // one thread at a time
    EXPECT_EQ(worker.Stop(kInfinite), 0);
    EXPECT_EQ(worker.ExitCode(), 5);
    // A thread that ended within the stop's wait is not marked abandoned.
    EXPECT_FALSE(worker.State()->abandoned);
    EXPECT_TRUE(worker.Start([] { return 1; }));  // restartable once ended
    EXPECT_EQ(worker.Join(kInfinite), 0);
}

TEST(WorkerThread, AThreadThatIgnoresStopIsAbandonedAndItsStateOutlivesTheOwner) {
    auto release = std::make_shared<std::atomic<bool>>(false);
    std::shared_ptr<WorkerState> state;
    {
        WorkerThread worker;
        ASSERT_TRUE(worker.Start([release] {
            while (!*release) SleepInterruptible(5);
            return 9;
        }));
        const int runningBefore = AbandonedThreadsRunning();
        // The body checks only release, so the stop times out after 20 ms, and the thread is
        // marked abandoned and counted as still running.
        EXPECT_EQ(worker.Stop(20), kWaitTimeout);
        // The shared state is kept past the WorkerThread's destruction, so the thread's end and
        // exit code can still be observed.
        state = worker.State();
        EXPECT_TRUE(state->abandoned);
        EXPECT_EQ(AbandonedThreadsRunning(), runningBefore + 1);
    }
    const int runningAbandoned = AbandonedThreadsRunning();
    *release = true;
    EXPECT_EQ(WaitForOne(state->ended, kInfinite), 0);
    EXPECT_EQ(state->exitCode, 9);
    // When the abandoned thread finally ends, the running count drops by one.
    EXPECT_EQ(AbandonedThreadsRunning(), runningAbandoned - 1);
}

TEST(WorkerThread, AnEscapingExceptionEndsTheThreadWithMinusOne) {
    WorkerThread worker;
    ASSERT_TRUE(worker.Start([]() -> int { throw std::runtime_error("boom"); }));
    // Join still returns 0 after the body throws, and the escaping exception is recorded as exit
    // code -1.
    EXPECT_EQ(worker.Join(kInfinite), 0);
    EXPECT_EQ(worker.ExitCode(), -1);
}

TEST(WorkerThread, NotStartedHasNothingToWaitFor) {
    WorkerThread worker;
    // With no thread ever started, Join fails instead of waiting, there is no end signal, and
    // posts are refused.
    EXPECT_EQ(worker.Join(0), kWaitFailed);
    EXPECT_EQ(worker.EndSignal(), nullptr);
    EXPECT_FALSE(worker.Post(WM_STOP_THREAD));
}
