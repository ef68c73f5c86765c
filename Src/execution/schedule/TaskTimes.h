// The times that govern task threads and the manager's own threads, shared by the manager,
// the task thread and the service link.
#pragma once

#include <cstdint>

namespace tw {

// A run can start no earlier than this after the previous start, and a due time counts for
// this long, so one due time never runs twice.
inline constexpr std::int64_t kRunGuardSeconds = 46;
inline constexpr std::int64_t kDueWindowSeconds = 45;
// The next run time of a task whose schedule has no further run.
inline constexpr std::int64_t kNoFurtherRun = 999999999;
// Time-outs of a stop: a task thread, and the manager's own threads (the link's included).
inline constexpr unsigned kTaskThreadStopMs = 2500;
inline constexpr unsigned kManagerThreadStopMs = 3000;
// How often the full stop says that it still waits for a call to the host that is under way
// (the host opening a run log, say); the host goes only after it ended, and calls arriving
// later never reach it.
inline constexpr unsigned kHostCallsEndMs = 30000;
// How long a task thread waits after a run for the log writer and the host to take the run's
// entries.
inline constexpr unsigned kRunEntriesWaitMs = 15000;

}  // namespace tw
