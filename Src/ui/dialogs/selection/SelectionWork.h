// What the database pages ask of the source server, run on the wait dialog's worker: the list
// of databases with the typed-in names checked again, or one database's objects. The server's
// rule for the letter case of names comes back with either.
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

struct TSelectionWork : TServerWork {
    int IsBackup = 1;
    std::wstring DatabaseName;             // the database to load
    std::vector<std::wstring> TypedNames;  // in: names typed in; out: those the server still has

    std::vector<TDatabaseItem> Databases;
    tw::NameCase Names = tw::NameCase::Unknown;  // how the server compares database names
};

// Lists the databases (backup pages: names only, every one selected; restore pages: with their
// objects) and appends each typed-in name not listed that still opens. 0, or -1 with the error.
int RunSelectionRefresh(TSelectionWork& work);
// Loads work.DatabaseName's objects into work.Databases. 0, or -1 with the error.
int RunDatabaseLoad(TSelectionWork& work);

// The request of `from` into a fresh `to`, and the results of a worker's copy back (see
// CopyConnectRequest and TakeConnectResults).
void CopySelectionRequest(const TSelectionWork& from, TSelectionWork& to);
void TakeSelectionResults(TSelectionWork& from, TSelectionWork& to, const TWaitEnd& end);

// "Failed to refresh the database list!" (kind 1), "Failed to retrieve the database
// information!" (kind 2), else the connection failure, with the error number and text.
std::wstring DatabaseErrorText(int errorNo, const std::wstring& errorText, int kind);
