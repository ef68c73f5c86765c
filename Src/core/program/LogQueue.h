// The log-entry queues between the threads that post log entries and their two consumers
// (the log writer and the user interface), and the one function that posts an entry.
#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "core/records/OptionsRecords.h"
#include "platform/Semaphore.h"

// Any number of producers, exactly one consumer. A drain takes a snapshot at its first
// PopOldest: it hands out exactly the entries queued at that moment, oldest first, and an
// entry pushed meanwhile waits for the next drain (which its own signal triggers).
class CLogEntryQueue {
public:
    CLogEntryQueue() = default;
    CLogEntryQueue(const CLogEntryQueue&) = delete;
    CLogEntryQueue& operator=(const CLogEntryQueue&) = delete;

    // Any thread; returns 0.
    int Push(const TLogEntry& entry);
    // Consumer only: -1 nothing to take (out untouched), 1 the entry was the last of the
    // snapshot, 0 more of the snapshot remain.
    int PopOldest(TLogEntry& out);
    // Consumer only: every entry of one drain, oldest first.
    std::vector<TLogEntry> TakeSnapshot();
    // Date of the newest queued entry; false (out untouched) when the queue is empty.
    bool GetNewestDate(std::int64_t& out) const;

    // Entries pushed since the start, and entries the consumer said it has finished with: a
    // producer that needs its entries handled (written to disk, say) waits for the second to
    // reach what the first was when it asked.
    std::uint64_t PushedCount() const;
    std::uint64_t HandledCount() const { return handled_.load(); }
    // Consumer only, after it finished with entries it took.
    void MarkHandled(std::size_t count) { handled_.fetch_add(count); }

private:
    mutable std::mutex lock_;
    std::deque<TLogEntry> entries_;
    std::size_t snapshotLeft_ = 0;  // entries of the current drain not yet taken
    std::uint64_t pushed_ = 0;
    std::atomic<std::uint64_t> handled_{0};
};

// Never destroyed: a thread abandoned after a stop time-out may still post at exit.
extern CLogEntryQueue& g_LogEventQueue;
extern CLogEntryQueue& g_LogWriteQueue;
// Entries posted since the notifier last passed them on; the notifier resets it.
extern std::atomic<int> g_PendingLogEventCount;

namespace tw {

// Where the task manager puts a semaphore it created, so that the code below it can release
// it without knowing the task manager. Empty before the task manager starts, after it stops
// and in service mode: a release then fails without effect, as on a closed handle.
class SemaphoreSlot {
public:
    void Install(std::shared_ptr<Semaphore> semaphore);
    void Clear();
    // The installed semaphore (for the threads that wait on it); empty when none.
    std::shared_ptr<Semaphore> Get() const;
    // Releases the semaphore by one; false when none is installed or it is at its maximum.
    bool Release() const;

private:
    mutable std::mutex lock_;
    std::shared_ptr<Semaphore> semaphore_;
};

}  // namespace tw

extern tw::SemaphoreSlot& g_TaskStatusSemaphore;
extern tw::SemaphoreSlot& g_LogEventSemaphore;
extern tw::SemaphoreSlot& g_LogWriteSemaphore;

// Sets the entry's LogType, LogInformation and Date (now), pushes a copy onto
// g_LogWriteQueue and then g_LogEventQueue, counts it in g_PendingLogEventCount and releases
// g_LogEventSemaphore. Returns "[date]\t\ttext\r\n" for level 1, an empty text otherwise.
std::wstring PostTaskLogLine(TLogEntry& entry, int level, const std::wstring& text);
// Releases g_TaskStatusSemaphore by one; returns 1.
int SignalTaskStatusChanged();
// The text when it has at most 100 characters, else its first 97 and "...".
std::wstring TruncateForLog(const std::wstring& text);
