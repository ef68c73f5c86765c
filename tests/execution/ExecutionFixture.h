// What the task-execution tests share: a data folder of their own (StoresTest), the log lines
// a run posted, the entries of a task's run log, and a wait for a condition.
#pragma once

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "core/program/LogQueue.h"
#include "core/program/ProgramGlobals.h"
#include "execution/link/HeadlessTaskHost.h"
#include "stores/RunLogs.h"
#include "stores/StoresFixture.h"

namespace tw::test {

// Polls `done` every 20 ms until it holds, however long that takes on a loaded machine (the
// test runner's time limit ends a test that waits for what never comes); true then.
template <class Predicate>
bool WaitUntil(Predicate done) {
    while (!done()) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    return true;
}

// Takes every entry posted since the last call (only while no log writer runs), oldest
// first; the user-interface queue is emptied alongside.
inline std::vector<TLogEntry> TakePostedEntries() {
    std::vector<TLogEntry> entries;
    TLogEntry entry;
    while (g_LogWriteQueue.PopOldest(entry) >= 0) entries.push_back(entry);
    DrainLogEventQueue();
    return entries;
}

inline std::vector<std::wstring> TextsOf(const std::vector<TLogEntry>& entries, int type = -1) {
    std::vector<std::wstring> texts;
    for (const auto& entry : entries) {
        if (type < 0 || entry.LogType == type) texts.push_back(entry.LogInformation);
    }
    return texts;
}

inline bool HasText(const std::vector<TLogEntry>& entries, const std::wstring& text) {
    for (const auto& entry : entries) {
        if (entry.LogInformation == text) return true;
    }
    return false;
}

// The entries of the log set's current run log as the files hold them.
inline std::vector<TLogEntry> CurrentRunLog(int logSetId) {
    std::wstring file;
    WithTaskLogSet(logSetId, [&file](TTaskLogSet& set) { file = set.LogFileName; });
    std::vector<TLogEntry> entries;
    if (!file.empty()) LoadRunLogEntries(entries, file);
    return entries;
}

}  // namespace tw::test
