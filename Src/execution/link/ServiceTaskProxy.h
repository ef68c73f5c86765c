// The task operations while the service program owns the tasks: each goes to it as a message
// over the service link, and nothing runs here.
#pragma once

#include "execution/link/TaskOperations.h"

namespace tw {

class ServiceTaskProxy final : public TaskOperations {
public:
    void Added(const TTask& task) override;
    void Modified(const TTask& task) override;
    int Start(CTaskListItem& item, int runOnce) override;
    int Stop(CTaskListItem& item) override;
    int RunNow(CTaskListItem& item) override;
    void Delete(CTaskListItem& item) override;
    void Restore(int id) override;
    void Purge(CTaskListItem& item) override;
    void ClearAll() override;
    void OptionsChanged(int workForUser) override;
    void TaskLogReset(int taskId) override;
};

}  // namespace tw
