// The task operations while this process owns the tasks: they start, stop and wake the task
// threads of the manager; the changes of the table need nothing more here.
#pragma once

#include "execution/link/TaskOperations.h"

class CTaskManager;

namespace tw {

class LocalTaskRunner final : public TaskOperations {
public:
    explicit LocalTaskRunner(CTaskManager& manager) : manager_(manager) {}

    void Added(const TTask&) override {}
    void Modified(const TTask&) override {}
    int Start(CTaskListItem& item, int runOnce) override;
    int Stop(CTaskListItem& item) override;
    int RunNow(CTaskListItem& item) override;
    void Delete(CTaskListItem& item) override { Stop(item); }
    void Restore(int) override {}
    void Purge(CTaskListItem& item) override { Stop(item); }
    void ClearAll() override;
    void OptionsChanged(int) override {}
    void TaskLogReset(int) override {}

private:
    CTaskManager& manager_;
};

}  // namespace tw
