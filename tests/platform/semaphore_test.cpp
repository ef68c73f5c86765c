/*
 * Exercises the counting Semaphore, ManualEvent and the WaitForOne and WaitForAny calls that take
 * their signals. A release that would pass the maximum adds nothing, each successful wait takes
 * exactly one count, and WaitForAny takes only from the lowest ready index. A wait returns 0 or
 * the index when signalled, kWaitTimeout when its time runs out, and kWaitFailed for a list it
 * cannot wait on.
 */
#include "platform/Semaphore.h"
#include "platform/ManualEvent.h"
#include "platform/Wait.h"

#include <gtest/gtest.h>

#include <thread>

using namespace tw;

TEST(Semaphore, ReleaseAtTheMaximumFailsAndKeepsTheCount) {
    Semaphore semaphore(0, 2);
    std::int64_t previous = -1;
    EXPECT_TRUE(semaphore.Release(1, &previous));
    EXPECT_EQ(previous, 0);
    EXPECT_TRUE(semaphore.Release(1, &previous));
    EXPECT_EQ(previous, 1);
    // A third release would make the count 3 against a maximum of 2, so it fails, yet it still
    // reports the unchanged count 2 through previous.
    EXPECT_FALSE(semaphore.Release(1, &previous));
    EXPECT_EQ(previous, 2);
    EXPECT_EQ(semaphore.Count(), 2);
    // A release of zero is refused.
    EXPECT_FALSE(semaphore.Release(0));
    EXPECT_EQ(WaitForOne(semaphore, 0), 0);
    EXPECT_EQ(semaphore.Count(), 1);
    // From a count of 1, adding 2 would give 3, past the maximum, and the release is all or
    // nothing.
    EXPECT_FALSE(semaphore.Release(2));  // would pass the maximum: nothing added
    EXPECT_EQ(semaphore.Count(), 1);
}

TEST(Semaphore, EachReleaseSatisfiesOneWait) {
    Semaphore semaphore(0, 100000);
    ASSERT_TRUE(semaphore.Release(3));
    for (int i = 0; i < 3; ++i) EXPECT_EQ(WaitForOne(semaphore, 0), 0);
    EXPECT_EQ(WaitForOne(semaphore, 0), kWaitTimeout);
    // A timeout of 0 only polls, while 20 really waits, and both time out once the three counts
    // are taken.
    EXPECT_EQ(WaitForOne(semaphore, 20), kWaitTimeout);
}

TEST(WaitForAny, ReturnsTheLowestSignalledIndexAndTakesOnlyItsSignal) {
    Semaphore first(0, 10), second(1, 10), third(1, 10);
    // first is empty, so index 1 is returned and only second's count drops; third keeps its 1 for
    // the next call.
    EXPECT_EQ(WaitForAny({&first, &second, &third}, 0), 1);
    EXPECT_EQ(second.Count(), 0);
    EXPECT_EQ(third.Count(), 1);
    EXPECT_EQ(WaitForAny({&first, &second, &third}, 0), 2);
    EXPECT_EQ(WaitForAny({&first, &second, &third}, 10), kWaitTimeout);
}

TEST(WaitForAny, WakesWhenAnotherThreadReleases) {
    Semaphore status(0, 100000), log(0, 100000);
    std::thread releaser([&] { log.Release(); });
    EXPECT_EQ(WaitForAny({&status, &log}, kInfinite), 1);
    releaser.join();
}

TEST(WaitForAny, ManualEventStaysSignalled) {
    ManualEvent event;
    EXPECT_EQ(WaitForOne(event, 0), kWaitTimeout);
    event.Set();
    EXPECT_EQ(WaitForOne(event, 0), 0);
    EXPECT_EQ(WaitForOne(event, 0), 0);
    event.Reset();
    EXPECT_EQ(WaitForOne(event, 0), kWaitTimeout);
}

TEST(WaitForAny, RejectsWhatCannotBeWaitedFor) {
    Semaphore semaphore(0, 1);
    EXPECT_EQ(WaitForAny({&semaphore, nullptr}, 0), kWaitFailed);
    EXPECT_EQ(WaitForAny({}, kInfinite), kWaitFailed);
    std::vector<Waitable*> tooMany(kMaxWaitObjects + 1, &semaphore);
    // A list longer than kMaxWaitObjects is refused even though every entry in it is valid.
    EXPECT_EQ(WaitForAny(tooMany, 0), kWaitFailed);
}

TEST(WaitForAny, ManyThreadsShareOneSemaphoreWithoutLosingASignal) {
    Semaphore semaphore(0, 100000);
    constexpr int kThreads = 8, kEach = 500;
    std::atomic<int> taken{0};
    std::vector<std::thread> takers;
    for (int t = 0; t < kThreads; ++t)
        takers.emplace_back([&] {
            for (int i = 0; i < kEach; ++i)
                if (WaitForOne(semaphore, kInfinite) == 0) ++taken;
        });
    // The releases race with takers that are already waiting; a lost wakeup would leave a taker
    // blocked, and its join would never return.
    for (int i = 0; i < kThreads * kEach; ++i) ASSERT_TRUE(semaphore.Release());
    for (auto& t : takers) t.join();
    EXPECT_EQ(taken, kThreads * kEach);
    EXPECT_EQ(semaphore.Count(), 0);
}
