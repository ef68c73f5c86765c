/*
 * Implements the log-entry queue as a mutex-guarded deque drained in snapshots, the semaphore
 * slot, and two small log helpers. PopOldest fixes each drain's size at its first call, and
 * TakeSnapshot repeats it until that drain is used up. The slot hands out a copy of its semaphore
 * so releases happen outside its lock.
 */
#include "core/program/LogQueue.h"

int CLogEntryQueue::Push(const TLogEntry& entry) {
    TLogEntry copy = entry;  // copied outside the lock: producers hold it only to link
    std::lock_guard<std::mutex> guard(lock_);
    entries_.push_back(std::move(copy));
    ++pushed_;
    return 0;
}

std::uint64_t CLogEntryQueue::PushedCount() const {
    std::lock_guard<std::mutex> guard(lock_);
    return pushed_;
}

std::vector<TLogEntry> CLogEntryQueue::TakeSnapshot() {
    std::vector<TLogEntry> taken;
    // Ends on -1 (nothing queued at the start) or 1 (last of the drain): with three queued, pops
    // return 0, 0, 1.
    for (;;) {
        TLogEntry entry;
        const int popped = PopOldest(entry);
        if (popped < 0) break;
        taken.push_back(std::move(entry));
        if (popped == 1) break;
    }
    return taken;
}

int CLogEntryQueue::PopOldest(TLogEntry& out) {
    std::lock_guard<std::mutex> guard(lock_);
    // A new drain starts here, so entries pushed after this count wait for the next one.
    if (snapshotLeft_ == 0) {
        snapshotLeft_ = entries_.size();
        if (snapshotLeft_ == 0) return -1;
    }
    out = std::move(entries_.front());
    entries_.pop_front();
    --snapshotLeft_;
    return snapshotLeft_ == 0 ? 1 : 0;
}

bool CLogEntryQueue::GetNewestDate(std::int64_t& out) const {
    std::lock_guard<std::mutex> guard(lock_);
    if (entries_.empty()) return false;
    out = entries_.back().Date;
    return true;
}

namespace tw {

void SemaphoreSlot::Install(std::shared_ptr<Semaphore> semaphore) {
    std::lock_guard<std::mutex> guard(lock_);
    semaphore_ = std::move(semaphore);
}

void SemaphoreSlot::Clear() {
    std::lock_guard<std::mutex> guard(lock_);
    semaphore_.reset();
}

std::shared_ptr<Semaphore> SemaphoreSlot::Get() const {
    std::lock_guard<std::mutex> guard(lock_);
    return semaphore_;
}

bool SemaphoreSlot::Release() const {
    // The copy keeps the semaphore alive even if Clear runs before Release.
    const auto semaphore = Get();
    return semaphore && semaphore->Release(1);
}

}  // namespace tw

int SignalTaskStatusChanged() {
    g_TaskStatusSemaphore.Release();
    return 1;
}

std::wstring TruncateForLog(const std::wstring& text) {
    // For 150 characters: the first 97 plus "..." give exactly 100.
    if (text.size() <= 100) return text;
    return text.substr(0, 97) + L"...";
}
