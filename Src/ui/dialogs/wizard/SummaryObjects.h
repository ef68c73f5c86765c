// The objects of the databases a task chose whole but lists by name only, read from the source
// server so that the summary counts every table the task will copy.
#pragma once

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "core/ConnectionRecords.h"
#include "core/SelectionRecords.h"
#include "engine/connection/ConnectionStopper.h"
#include "ui/dialogs/connection/ConnectWork.h"

struct TSummaryObjectsWork {
    TConnection Connection;
    std::vector<std::wstring> Names;
    std::chrono::seconds ReadTimeout = kCatalogueReadTimeout;

    std::vector<TDatabaseItem> Loaded;
    int ErrorNo = 0;
    std::wstring ErrorText;

    std::atomic<int> Collecting{0};  // 1 once connected
    std::mutex StopperLock;
    std::shared_ptr<tw::ConnectionStopper> Stopper;
};

// 0 with every database of Names in Loaded; -1 with the server's error.
int RunSummaryObjectsWork(TSummaryObjectsWork& work);
// Stops the engine of a run that takes too long or was cancelled; its reads fail at once.
void StopSummaryObjectsWork(TSummaryObjectsWork& work);
