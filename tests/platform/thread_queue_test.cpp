/*
 * Tests the per-thread message queue: posting and peeking, the capacity limit, sends that run a
 * call on the owning thread and wait for it, and the effect of timeouts, closing and input hooks.
 * The main thread's queue is shared by all these tests, so the OwnQueue fixture drains it before
 * each one. A send blocks its caller until the owner serves the call, which happens while the
 * owner waits in WaitPumping or in a send of its own, or at once when the owner sends to itself.
 */
#include "platform/ManualEvent.h"
#include "platform/Messages.h"
#include "platform/ThreadRegistry.h"
#include "platform/Wait.h"
#include "platform/WorkerThread.h"
#include "support/ThreadSend.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace tw;
using tw::test::SendToThread;

namespace {

// The tests share the main thread's queue; each starts with it empty and seen.
class OwnQueue : public ::testing::Test {
protected:
    // Removing peeks run until the queue is empty, then queued calls are served, so each test
    // starts with no messages and no pending calls.
    void SetUp() override {
        ThreadMessage message;
        while (PeekThreadMessage(message, true)) {}
        CurrentThreadQueue()->ServeCalls();
    }
};

}  // namespace

TEST_F(OwnQueue, PeekWithAndWithoutRemoving) {
    const std::uint32_t self = CurrentThreadId();
    ASSERT_NE(self, 0u);
    ThreadMessage message;
    EXPECT_FALSE(PeekThreadMessage(message, true));
    ASSERT_TRUE(PostThreadMessage(self, WM_STOP_THREAD, 7, -3));
    ASSERT_TRUE(PostThreadMessage(self, WM_TASK_LOG_EVENTS));
    // A peek without removal leaves the oldest message in place, so the next removing peek returns
    // it again; messages come out in the order they were posted.
    ASSERT_TRUE(PeekThreadMessage(message, false));
    EXPECT_EQ(message.message, WM_STOP_THREAD);
    ASSERT_TRUE(PeekThreadMessage(message, true));
    EXPECT_EQ(message.message, WM_STOP_THREAD);
    EXPECT_EQ(message.wParam, 7u);
    EXPECT_EQ(message.lParam, -3);
    ASSERT_TRUE(PeekThreadMessage(message, true));
    EXPECT_EQ(message.message, WM_TASK_LOG_EVENTS);
    EXPECT_FALSE(PeekThreadMessage(message, true));
}

TEST_F(OwnQueue, FullQueueRefusesFurtherPosts) {
    ThreadQueue queue(CurrentThreadId());
    // Exactly kMaxMessages posts succeed and the next one is refused; taking one message out frees
    // room for exactly one more.
    for (std::size_t i = 0; i < ThreadQueue::kMaxMessages; ++i) ASSERT_TRUE(queue.Post({WM_DAILY_PURGE, i, 0}));
    EXPECT_FALSE(queue.Post({WM_DAILY_PURGE, 0, 0}));
    ThreadMessage message;
    ASSERT_TRUE(queue.Peek(message, true));
    EXPECT_TRUE(queue.Post({WM_DAILY_PURGE, 0, 0}));
}

TEST_F(OwnQueue, PostToAnEndedOrUnknownThreadFails) {
    WorkerThread worker;
    ASSERT_TRUE(worker.Start([] { return 0; }));
    ASSERT_EQ(worker.Join(kInfinite), 0);
    EXPECT_FALSE(worker.Post(WM_STOP_THREAD));
    // A post to an id no thread has fails just like one to an ended thread, and a send to an ended
    // thread returns kWaitFailed at once instead of waiting.
    EXPECT_FALSE(PostThreadMessage(0xFFFFFFF0u, WM_STOP_THREAD));
    EXPECT_EQ(SendToThread(worker.ThreadId(), [] {}), kWaitFailed);
}

TEST_F(OwnQueue, InputWakesAWaitOnlyUntilLookedAt) {
    ASSERT_TRUE(PostThreadMessage(CurrentThreadId(), WM_WORKER_PROGRESS));
    ManualEvent never;
    // With the input flag set, the wait returns the index just past the objects, here 1, for input
    // not yet looked at; the second wait times out because the first marked the input seen, not
    // because it was removed.
    EXPECT_EQ(WaitForAny({&never}, 0, true), 1);             // new input
    EXPECT_EQ(WaitForAny({&never}, 0, true), kWaitTimeout);  // seen: no second wake
    ThreadMessage message;
    EXPECT_TRUE(PeekThreadMessage(message, true));  // it is still queued
}

TEST_F(OwnQueue, SendIsServedWhileTheOwnerWaits) {
    const std::uint32_t self = CurrentThreadId();
    // This thread's queue is created before the worker starts, so the worker's send has a queue to
    // reach.
    CurrentThreadQueue();
    std::atomic<std::uint32_t> ranOn{0};
    WorkerThread worker;
    ASSERT_TRUE(worker.Start([&] { return SendToThread(self, [&] { ranOn = CurrentThreadId(); }); }));
    // The worker's send is served on this thread during WaitPumping, as ranOn then shows.
    ASSERT_EQ(WaitPumping(*worker.EndSignal(), kInfinite), 0);
    EXPECT_EQ(ranOn, self);
    EXPECT_EQ(worker.ExitCode(), 0);
}

TEST_F(OwnQueue, TwoThreadsSendingToEachOtherBothGetServed) {
    const std::uint32_t self = CurrentThreadId();
    std::atomic<bool> workerSent{false};
    std::atomic<int> servedHere{0}, servedThere{0};
    WorkerThread worker;
    ASSERT_TRUE(worker.Start([&] {
        // Hold back until the main thread is blocked in its own send to us.
        while (CurrentThreadQueue()->TryTake() == false) std::this_thread::yield();
        workerSent = true;
        return SendToThread(self, [&] { ++servedHere; });
    }));
    // The worker can only run our call while it is itself blocked in its send to us.
    EXPECT_EQ(SendToThread(worker.ThreadId(), [&] { ++servedThere; }), 0);
    EXPECT_EQ(WaitPumping(*worker.EndSignal(), kInfinite), 0);
    EXPECT_TRUE(workerSent);
    EXPECT_EQ(worker.ExitCode(), 0);
    // Each call ran exactly once, so neither crossing send was lost or repeated.
    EXPECT_EQ(servedHere, 1);
    EXPECT_EQ(servedThere, 1);
}

TEST_F(OwnQueue, SendFromTheOwnerRunsAtOnce) {
    bool ran = false;
    // A send to the caller's own thread runs the call at once and returns 0.
    EXPECT_EQ(SendToThread(CurrentThreadId(), [&] { ran = true; }), 0);
    EXPECT_TRUE(ran);
}

TEST_F(OwnQueue, UnservedSendTimesOutAndIsWithdrawn) {
    const auto queue = CurrentThreadQueue();
    std::atomic<bool> ran{false};
    std::atomic<int> result{1};
    // Nothing serves this thread's queue during the 30 ms, so the send times out, and the join
    // ensures this has happened before the queue is served.
    std::thread sender([&] { result = queue->Send([&] { ran = true; }, 30); });
    sender.join();
    EXPECT_EQ(result, kWaitTimeout);
    // Serving finds nothing to run, which shows the timed-out call was withdrawn rather than left
    // to run late.
    EXPECT_EQ(queue->ServeCalls(), 0u);
    EXPECT_FALSE(ran);
}

TEST_F(OwnQueue, ClosingFailsWaitingSenders) {
    auto queue = std::make_shared<ThreadQueue>(0xFFFFFFF1u);
    std::atomic<int> result{1};
    std::thread sender([&] { result = queue->Send([] {}); });
    while (queue->TryTake() == false) std::this_thread::yield();  // the call is queued
    // Closing the queue while a send is waiting ends that send with kWaitFailed, and later posts
    // are refused.
    queue->Close();
    sender.join();
    EXPECT_EQ(result, kWaitFailed);
    EXPECT_FALSE(queue->Post({WM_STOP_THREAD, 0, 0}));
}

TEST_F(OwnQueue, InputHookRunsForPostsAndSends) {
    auto queue = std::make_shared<ThreadQueue>(0xFFFFFFF2u);
    std::atomic<int> hooked{0};
    queue->SetInputHook([&] { ++hooked; });
    queue->Post({WM_SHOW_NOTICE, 0, 0});
    std::thread sender([&] { queue->Send([] {}, 10); });
    sender.join();
    // The hook fires once for the post and once for the send, even though the send timed out
    // without being served.
    EXPECT_EQ(hooked, 2);
}

TEST_F(OwnQueue, SleepInterruptible_EndsEarlyForAMessageAndSleepsOtherwise) {
    EXPECT_EQ(SleepInterruptible(10), 0);
    ASSERT_TRUE(PostThreadMessage(CurrentThreadId(), WM_STOP_THREAD));
    // kInfinite - 1 is a very long but finite wait; the message already queued ends it at once
    // with 1, while the quiet 10 ms sleep before returned 0.
    EXPECT_EQ(SleepInterruptible(kInfinite - 1), 1);
    const std::uint32_t self = CurrentThreadId();
    std::thread poster([self] { PostThreadMessage(self, WM_STOP_THREAD); });
    // A post from another thread during the sleep also ends it early with 1.
    EXPECT_EQ(SleepInterruptible(60000), 1);
    poster.join();
}
