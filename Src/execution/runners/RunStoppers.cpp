/*
 * Collects the connection stoppers of a run so that one stop request reaches each of them.
 * TaskStopScope registers its stopper with the run's thread parameter for as long as the scope
 * lives.
 */
#include <algorithm>

#include "core/program/TaskTable.h"
#include "execution/runners/TaskThreadParam.h"

namespace tw {

void RunStoppers::Add(const std::shared_ptr<ConnectionStopper>& stopper) {
    if (!stopper) return;
    const std::lock_guard guard(lock_);
    stoppers_.push_back(stopper);
    // A stopper added after StopAll is stopped at once, so a connection opened late in a stopped
    // run ends too.
    if (stopped_) stopper->Stop();
}

void RunStoppers::Remove(const ConnectionStopper* stopper) {
    const std::lock_guard guard(lock_);
    std::erase_if(stoppers_, [stopper](const auto& held) { return held.get() == stopper; });
}

void RunStoppers::StopAll() {
    const std::lock_guard guard(lock_);
    stopped_ = true;
    for (const auto& stopper : stoppers_) stopper->Stop();
}

TaskStopScope::TaskStopScope(CTaskListItem& item, std::shared_ptr<ConnectionStopper> stopper)
    : stopper_(std::move(stopper)) {
    {
        const auto table = LockTaskTable();
        param_ = item.ThreadParam;
    }
    if (param_) param_->Stoppers.Add(stopper_);
}

TaskStopScope::~TaskStopScope() {
    if (param_) param_->Stoppers.Remove(stopper_.get());
}

}  // namespace tw
