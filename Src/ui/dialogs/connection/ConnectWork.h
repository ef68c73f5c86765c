// What the connection wait runs on its worker thread, and the connection test of the page:
// connect through the engine, read the catalogue the caller asked for, keep the error.
#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "core/records/ConnectionRecords.h"
#include "core/records/SelectionRecords.h"
#include "platform/ConnectionStopper.h"

// How long the connect may take before the wait stops it.
inline constexpr std::chrono::seconds kConnectWaitLimit{15};
// How long one read of the catalogue may wait for the server: reading many databases takes
// minutes, but a server that says nothing for this long is not going to answer.
inline constexpr std::chrono::seconds kCatalogueReadTimeout{60};

// What every wait on the server runs with: the connection, how long one read may wait, and
// the engine's stopper while it works, so that a wait can be bounded from outside; the error
// when it failed. The worker writes the results; the user-interface thread reads them after
// the worker ended.
struct TServerWork {
    TConnection Connection;
    std::chrono::seconds ReadTimeout = kCatalogueReadTimeout;

    int ErrorNo = 0;
    std::wstring ErrorText;
    bool Cancelled = false;  // the user ended the wait

    std::atomic<int> Collecting{0};  // 1 once connected
    std::mutex StopperLock;
    std::shared_ptr<tw::ConnectionStopper> Stopper;
};

// Input, output and progress of one catalogue read or connection test.
struct TConnectWork : TServerWork {
    std::wstring DatabaseName;  // when set, only this database is read
    int NamesOnly = 0;          // 1: only the names of the databases
    int VersionOnly = 0;        // 1: only the server's version (the connection test)

    std::vector<TDatabaseItem> Databases;
    std::wstring ServerVersion;
};

class CMySQLEngine;

// Connects an engine to a copy of the connection (character set normalised), each read waiting
// at most `readTimeout` for the server, with its stopper in `stopper` (under `lock`) while it
// works, and runs `connected`, or `failed` when the connect failed; disconnects afterwards.
// Returns what the step returned.
int RunConnected(const TConnection& connection, std::chrono::seconds readTimeout, std::mutex& lock,
                 std::shared_ptr<tw::ConnectionStopper>& stopper, const std::function<int(CMySQLEngine&)>& connected,
                 const std::function<int(CMySQLEngine&)>& failed);
// RunConnected with the work's connection, time-out and stopper: Collecting is set once
// connected, and a failed connect keeps the server's error in the work.
int RunServerWork(TServerWork& work, const std::function<int(CMySQLEngine&)>& connected);
// The engine's error into the work; -1.
int KeepServerError(CMySQLEngine& engine, TServerWork& work);
// Stops the engine of a run that takes too long or was cancelled; its reads fail at once.
void StopServerWork(TServerWork& work);

// 0 when the result is in work.Databases, -1 with the error in work.ErrorNo and ErrorText.
int RunConnectWork(TConnectWork& work);

// How the wait for a work's worker ended.
struct TWaitEnd {
    bool Ended = false;      // the worker ended: its results are there
    bool Cancelled = false;  // the user ended the wait
    bool TimedOut = false;   // the connect took longer than the wait's limit and was stopped
};

// The request of `from` (connection, what to read, time-out) into a fresh `to`.
void CopyServerRequest(const TServerWork& from, TServerWork& to);
void CopyConnectRequest(const TConnectWork& from, TConnectWork& to);
// The results of a worker's copy back to the caller's: what it read or its error; the error of
// a server that did not answer when the wait's limit stopped it or the worker never ended (a
// worker left running keeps what it holds). TakeServerResults says whether the worker's
// results are there to take.
bool TakeServerResults(TServerWork& from, TServerWork& to, const TWaitEnd& end);
void TakeConnectResults(TConnectWork& from, TConnectWork& to, const TWaitEnd& end);
// The error of a connect that the wait's limit ended.
void SetNoAnswerError(int& errorNo, std::wstring& errorText);

// "Failed to connect to the MySQL server!", the error number and the error text.
std::wstring ConnectionErrorText(int errorNo, const std::wstring& errorText);
