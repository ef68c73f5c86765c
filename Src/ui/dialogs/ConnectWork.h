// What the connection wait runs on its worker thread, and the connection test of the page:
// connect through the engine, read the catalogue the caller asked for, keep the error.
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

// Input, output and progress of one run. The worker writes the results; the user-interface
// thread reads them after the worker ended.
struct TConnectWork {
    TConnection Connection;
    std::wstring DatabaseName;  // when set, only this database is read
    int NamesOnly = 0;          // 1: only the names of the databases
    int VersionOnly = 0;        // 1: only the server's version (the connection test)

    std::vector<TDatabaseItem> Databases;
    std::wstring ServerVersion;
    int ErrorNo = 0;
    std::wstring ErrorText;

    std::atomic<int> Collecting{0};  // 1 once connected
    // The engine's stopper while it works, so that a wait can be bounded from outside.
    std::mutex StopperLock;
    std::shared_ptr<tw::ConnectionStopper> Stopper;
};

// How long the connect may take, and then the reading: the wait stops the engine after either.
inline constexpr std::chrono::seconds kConnectWaitLimit{15};

// 0 when the result is in work.Databases, -1 with the error in work.ErrorNo and ErrorText.
int RunConnectWork(TConnectWork& work);
// Stops the engine of a run that takes too long; its reads fail at once.
void StopConnectWork(TConnectWork& work);


// "Failed to connect to the MySQL server!", the error number and the error text.
std::wstring ConnectionErrorText(int errorNo, const std::wstring& errorText);
