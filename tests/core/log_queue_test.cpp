/*
 * Exercises CLogEntryQueue and the log signalling helpers. PopOldest drains in snapshots: a pop on
 * a queue with no drain under way takes every queued entry, returns 0 while more of that snapshot
 * remain and 1 for its last, and returns -1 once nothing is queued. Entries pushed during a drain
 * wait for the next snapshot. PostTaskLogLine queues each entry on both the write queue and the
 * event queue and releases the installed event semaphore. The tests install and clear the global
 * semaphores themselves.
 */
#include <string>
#include <thread>
#include <vector>

#include "core/program/LogQueue.h"
#include "core/program/ProgramGlobals.h"
#include "core/text/TextHelpers.h"
#include "support/TestSupport.h"

namespace {

// LogID carries the sequence number, so order checks can compare LogID per task and the text shows
// it too.
TLogEntry Entry(int task, int sequence) {
    TLogEntry entry;
    entry.CurrentTaskID = task;
    entry.LogID = sequence;
    entry.LogInformation = L"entry " + std::to_wstring(sequence);
    return entry;
}

TEST(LogQueue, DrainTakesASnapshot) {
    CLogEntryQueue queue;
    TLogEntry out = Entry(9, 9);
    // On an empty queue PopOldest returns -1 and must not write to out, so out is preset to a
    // distinct entry that can be checked afterwards.
    EXPECT_EQ(queue.PopOldest(out), -1);
    EXPECT_EQ(out, Entry(9, 9)) << "left untouched";

    for (int i = 0; i < 3; ++i) queue.Push(Entry(1, i));
    // The first pop takes all three queued entries as its snapshot, and 0 means more of that
    // snapshot remain.
    EXPECT_EQ(queue.PopOldest(out), 0);
    EXPECT_EQ(out.LogID, 0);
    queue.Push(Entry(1, 3));  // pushed during the drain: waits for the next one
    EXPECT_EQ(queue.PopOldest(out), 0);
    EXPECT_EQ(out.LogID, 1);
    // 1 marks LogID 2 as the last of the first snapshot. The next pop starts a new snapshot
    // holding only LogID 3, so it is also the last and returns 1.
    EXPECT_EQ(queue.PopOldest(out), 1);
    EXPECT_EQ(out.LogID, 2);
    EXPECT_EQ(queue.PopOldest(out), 1);
    EXPECT_EQ(out.LogID, 3);
    EXPECT_EQ(queue.PopOldest(out), -1);

    std::int64_t newest = -5;
    EXPECT_FALSE(queue.GetNewestDate(newest));
    TLogEntry dated = Entry(1, 4);
    dated.Date = 1234;
    // An undated entry goes in first and the dated one last, and GetNewestDate reports 1234.
    queue.Push(Entry(1, 5));
    queue.Push(dated);
    EXPECT_TRUE(queue.GetNewestDate(newest));
    EXPECT_EQ(newest, 1234);
    // Destruction with entries queued frees them (checked by the sanitizer).
}

TEST(LogQueue, EightProducersOneConsumerLoseNothingAndKeepOrder) {
    CLogEntryQueue queue;
    constexpr int kProducers = 8;
    constexpr int kEach = 5000;
    std::vector<std::thread> producers;
    for (int p = 0; p < kProducers; ++p) {
        producers.emplace_back([&queue, p] {
            for (int i = 0; i < kEach; ++i) queue.Push(Entry(p, i));
        });
    }
    std::vector<int> next(kProducers, 0);
    int taken = 0;
    std::atomic<bool> done{false};
    std::thread finisher([&] {
        for (auto& t : producers) t.join();
        done = true;
    });
    for (;;) {
        // done is read before draining. If it was already true, every push finished before this
        // drain, so a drain that ends in -1 proves nothing is left. Reading it after the drain
        // could stop the loop while a late push still waits.
        const bool allPushed = done.load();
        TLogEntry out;
        int result;
        while ((result = queue.PopOldest(out)) != -1) {
            // Each producer pushes LogIDs 0 to 4999 in order, so next holds the LogID expected
            // next from that producer.
            ASSERT_EQ(out.LogID, next[static_cast<std::size_t>(out.CurrentTaskID)]) << "producer order broken";
            ++next[static_cast<std::size_t>(out.CurrentTaskID)];
            ++taken;
            // A result of 1 ends the current snapshot, and the outer loop reads done again before
            // it takes the next one.
            if (result == 1) break;
        }
        if (allPushed && result == -1) break;
    }
    finisher.join();
    // 8 producers of 5000 entries each give 40000 entries, and none may be lost.
    EXPECT_EQ(taken, kProducers * kEach);
}

TEST(LogQueue, PostTaskLogLineQueuesBothAndSignalsOnce) {
    auto semaphore = std::make_shared<tw::Semaphore>(0, 100000);
    g_LogEventSemaphore.Install(semaphore);
    // The counter is reset so that the expected 1 after a single post holds whatever ran before.
    g_PendingLogEventCount = 0;

    TLogEntry entry;
    entry.LogID = 3;
    entry.CurrentTaskID = 8;
    // Type 0 returns no line, but it still queues the entry and releases the semaphore once.
    EXPECT_EQ(PostTaskLogLine(entry, 0, L"Running..."), L"");
    EXPECT_EQ(semaphore->Count(), 1);
    EXPECT_EQ(g_PendingLogEventCount.load(), 1);

    // Type 1 fills LogType, LogInformation and Date in the caller's entry and returns the display
    // line: the time in brackets, two tabs, the text, then CR LF.
    const std::wstring line = PostTaskLogLine(entry, 1, L"Failed to back up!");
    EXPECT_EQ(entry.LogType, 1);
    EXPECT_EQ(entry.LogInformation, L"Failed to back up!");
    EXPECT_GT(entry.Date, 0);
    std::wstring when;
    const auto styles = tw::DisplayOptionsSnapshot();
    FormatDisplayTime(when, entry.Date, styles.DataFormat, styles.TimeFormat);
    EXPECT_EQ(line, L"[" + when + L"]\t\tFailed to back up!\r\n");
    EXPECT_EQ(semaphore->Count(), 2);

    // Both queues got the same two entries in post order. The second is equal to the entry as the
    // type-1 post updated it.
    for (CLogEntryQueue* queue : {&g_LogWriteQueue, &g_LogEventQueue}) {
        TLogEntry out;
        EXPECT_EQ(queue->PopOldest(out), 0);
        EXPECT_EQ(out.LogInformation, L"Running...");
        EXPECT_EQ(out.LogID, 3);
        EXPECT_EQ(out.CurrentTaskID, 8);
        EXPECT_EQ(queue->PopOldest(out), 1);
        EXPECT_EQ(out, entry);
    }

    g_LogEventSemaphore.Clear();
    EXPECT_EQ(PostTaskLogLine(entry, 0, L"no semaphore"), L"") << "a missing semaphore is not an error";
    EXPECT_FALSE(g_LogEventSemaphore.Release());
}

TEST(LogQueue, SignalTaskStatusChanged) {
    // SignalTaskStatusChanged returns 1 whether or not a semaphore is installed, and also when the
    // release fails at the maximum.
    EXPECT_EQ(SignalTaskStatusChanged(), 1);  // nothing installed: no effect
    auto semaphore = std::make_shared<tw::Semaphore>(0, 1);
    g_TaskStatusSemaphore.Install(semaphore);
    EXPECT_EQ(SignalTaskStatusChanged(), 1);
    EXPECT_EQ(SignalTaskStatusChanged(), 1);  // at the maximum: fails silently
    EXPECT_EQ(semaphore->Count(), 1);
    g_TaskStatusSemaphore.Clear();
}

TEST(LogQueue, TruncateForLog) {
    EXPECT_EQ(TruncateForLog(L""), L"");
    EXPECT_EQ(TruncateForLog(std::wstring(100, L'a')), std::wstring(100, L'a'));
    // A text of 101 characters is cut to 97 and given "...", so the result is 100 characters long.
    EXPECT_EQ(TruncateForLog(std::wstring(101, L'a')), std::wstring(97, L'a') + L"...");
}

}  // namespace
