// Whether each task's last run failed, read from the entries its log set holds (the current or
// last run's, emptied when a run begins and loaded from the newest run log at start), so the
// task list can show a failure after the run that had it, in this program or the service.
// Each task's entries are read once: later calls read only what was added since.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>

class CLastRunResults {
public:
    // True when an entry of the task's current run log is an error.
    bool Failed(int taskId);

private:
    struct TSeen {
        int LogSetId = -1;
        int Entries = 0;
        bool Failed = false;
        // The run's first entry: another one there means another run.
        std::int64_t FirstDate = 0;
        std::wstring FirstText;
    };
    std::unordered_map<int, TSeen> seen_;
};
