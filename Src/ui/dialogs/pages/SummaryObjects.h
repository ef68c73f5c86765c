// The objects of the databases a task chose whole but lists by name only, read from the source
// server so that the summary counts every table the task will copy.
#pragma once

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "core/records/ConnectionRecords.h"
#include "core/records/SelectionRecords.h"
#include "platform/ConnectionStopper.h"
#include "ui/dialogs/connection/ConnectWork.h"

struct TSummaryObjectsWork : TServerWork {
    std::vector<std::wstring> Names;
    std::vector<TDatabaseItem> Loaded;
};

// 0 with every database of Names in Loaded; -1 with the server's error.
int RunSummaryObjectsWork(TSummaryObjectsWork& work);
