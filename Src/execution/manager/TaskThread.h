// The task thread: its body and when it wakes. Its parameter block and what it asks of the
// manager that started it are in TaskThreadParam.h.
#pragma once

#include <cstdint>
#include <memory>

#include "core/records/ScheduleRecord.h"
#include "execution/runners/TaskThreadParam.h"
#include "execution/schedule/TaskTimes.h"

namespace tw {

// The body of a task thread: waits for the next due time (or a request to run at once), runs,
// reports and waits again; a run-once thread ends after its run. 0, 2 after a cancelled run,
// -1 when something outside a run failed (the task is then left stopped).
int RunTaskThread(const std::shared_ptr<TTaskThreadParam>& param);


// What a waiting task thread learns at one wake: the next run at or after `earliest` whose
// due window (kDueWindowSeconds from the run on) has not passed at `now` (kNoFurtherRun when
// the schedule has none), and whether `now` lies in it.
struct TaskWake {
    std::int64_t next = 0;
    bool due = false;
};
TaskWake ComputeTaskWake(std::int64_t now, std::int64_t earliest, const TSchedulerData& schedule);

}  // namespace tw
