/*
 * Runs a server task on a worker thread. RunConnected creates an engine, publishes its stopper
 * under the lock so StopServerWork on another thread can reach it, then connects and runs the
 * given step. RunServerWork adds the Collecting flag and error keeping, and RunConnectWork reads
 * the catalogue. The Copy and Take functions move a request into a worker's own TConnectWork and
 * bring the results back, but only when the wait says the worker ended without a time-out.
 */
#include "ui/dialogs/connection/ConnectWork.h"

#include <errmsg.h>
#include <mysql.h>

#include "core/records/SelectionRecords.h"
#include "engine/dump/MySQLEngine.h"
#include "stores/StorePaths.h"

namespace {

int ReadCatalogue(CMySQLEngine& engine, TConnectWork& work) {
    CMySQLDumpSession& session = engine.GetDumpSession();
    // Version-only takes precedence over a named database and over names-only, and returns the
    // session's own result.
    if (work.VersionOnly == 1) return session.GetServerVersionText(work.ServerVersion);
    if (!work.DatabaseName.empty()) {
        TDatabaseItem item;
        // A named database gives a one-item list with its objects, replacing whatever Databases
        // held.
        if (engine.ListObjects(item, work.DatabaseName) != 0) return KeepServerError(engine, work);
        work.Databases = {std::move(item)};
        return 0;
    }
    if (work.NamesOnly == 1) {
        std::vector<std::wstring> names;
        if (session.ListDatabases(names) != 0) return KeepServerError(engine, work);
        work.Databases.clear();
        for (const std::wstring& name : names) {
            TDatabaseItem item;
            item.Name = name;
            work.Databases.push_back(std::move(item));
        }
    } else if (session.ListDatabasesWithObjects(work.Databases) != 0) {
        return KeepServerError(engine, work);
    }
    // System schemas stay in the list but are deselected. This runs for the names-only and full
    // reads, not for a single named database.
    for (TDatabaseItem& item : work.Databases) {
        if (IsSystemSchemaName(item.Name)) DeselectDatabaseItem(item);
    }
    return 0;
}

}  // namespace

int RunConnected(const TConnection& connection, std::chrono::seconds readTimeout, std::mutex& lock,
                 std::shared_ptr<tw::ConnectionStopper>& stopper, const std::function<int(CMySQLEngine&)>& connected,
                 const std::function<int(CMySQLEngine&)>& failed) {
    CMySQLEngine engine;
    engine.SetReadTimeout(static_cast<unsigned>(readTimeout.count()));
    {
        const std::lock_guard hold(lock);
        // The stopper is published under the lock before the connect, so StopServerWork sees it
        // from the start of the run.
        stopper = engine.GetStopper();
    }
    engine.SetKnownHostsFile(tw::KnownHostsFile());
    TConnection copy = connection;
    copy.NormalizeCharset();
    int result = -1;
    if (engine.Connect(copy) != 0) {
        result = failed(engine);
    } else {
        result = connected(engine);
        engine.Disconnect();
    }
    const std::lock_guard hold(lock);
    // Cleared under the same lock before returning, so StopServerWork never reaches this run's
    // stopper after it ends.
    stopper.reset();
    return result;
}

int RunServerWork(TServerWork& work, const std::function<int(CMySQLEngine&)>& connected) {
    return RunConnected(
        work.Connection, work.ReadTimeout, work.StopperLock, work.Stopper,
        [&work, &connected](CMySQLEngine& engine) {
            // Set once connected and before the step runs; this is the flag the wait reads to
            // switch its text and drop its connect limit.
            work.Collecting = 1;
            return connected(engine);
        },
        [&work](CMySQLEngine& engine) { return KeepServerError(engine, work); });
}

int KeepServerError(CMySQLEngine& engine, TServerWork& work) {
    work.ErrorNo = static_cast<int>(mysql_errno(engine.GetHandle()));
    engine.GetLastErrorText(work.ErrorText);
    return -1;
}

void StopServerWork(TServerWork& work) {
    const std::lock_guard lock(work.StopperLock);
    if (work.Stopper) work.Stopper->Stop();
}

int RunConnectWork(TConnectWork& work) {
    return RunServerWork(work, [&work](CMySQLEngine& engine) { return ReadCatalogue(engine, work); });
}

void CopyServerRequest(const TServerWork& from, TServerWork& to) {
    to.Connection = from.Connection;
    to.ReadTimeout = from.ReadTimeout;
}

void CopyConnectRequest(const TConnectWork& from, TConnectWork& to) {
    CopyServerRequest(from, to);
    to.DatabaseName = from.DatabaseName;
    to.NamesOnly = from.NamesOnly;
    to.VersionOnly = from.VersionOnly;
}

bool TakeServerResults(TServerWork& from, TServerWork& to, const TWaitEnd& end) {
    to.Cancelled = end.Cancelled;
    to.Collecting = from.Collecting.load();
    // A worker that did not end, or one that timed out, has its error fields ignored. The caller
    // gets the no-answer error instead, while Cancelled and Collecting are still copied.
    if (!end.Ended || end.TimedOut) {
        SetNoAnswerError(to.ErrorNo, to.ErrorText);
        return false;
    }
    to.ErrorNo = from.ErrorNo;
    to.ErrorText = std::move(from.ErrorText);
    return true;
}

void TakeConnectResults(TConnectWork& from, TConnectWork& to, const TWaitEnd& end) {
    if (!TakeServerResults(from, to, end)) return;
    to.Databases = std::move(from.Databases);
    to.ServerVersion = std::move(from.ServerVersion);
}

void SetNoAnswerError(int& errorNo, std::wstring& errorText) {
    errorNo = CR_CONN_HOST_ERROR;
    // With a limit of 15 seconds, the text ends "within 15 seconds."
    errorText = L"The server did not answer within " + std::to_wstring(kConnectWaitLimit.count()) + L" seconds.";
}

std::wstring ConnectionErrorText(int errorNo, const std::wstring& errorText) {
    return L"Failed to connect to the MySQL server!\n\nError NO. " + std::to_wstring(errorNo) + L"\n" + errorText;
}
