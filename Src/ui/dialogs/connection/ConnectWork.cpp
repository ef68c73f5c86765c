#include "ui/dialogs/connection/ConnectWork.h"

#include <errmsg.h>
#include <mysql.h>

#include "engine/connection/MySQLEngine.h"
#include "stores/StorePaths.h"
#include "ui/dialogs/selection/SelectionTreeMapping.h"

namespace {

int Fail(CMySQLEngine& engine, TConnectWork& work) {
    work.ErrorNo = static_cast<int>(mysql_errno(engine.GetHandle()));
    engine.GetLastErrorText(work.ErrorText);
    return -1;
}

int ReadCatalogue(CMySQLEngine& engine, TConnectWork& work) {
    CMySQLDumpSession& session = engine.GetDumpSession();
    if (work.VersionOnly == 1) return session.GetServerVersionText(work.ServerVersion);
    if (!work.DatabaseName.empty()) {
        TDatabaseItem item;
        if (engine.ListObjects(item, work.DatabaseName) != 0) return Fail(engine, work);
        work.Databases = {std::move(item)};
        return 0;
    }
    if (work.NamesOnly == 1) {
        std::vector<std::wstring> names;
        if (session.ListDatabases(names) != 0) return Fail(engine, work);
        work.Databases.clear();
        for (const std::wstring& name : names) {
            TDatabaseItem item;
            item.Name = name;
            work.Databases.push_back(std::move(item));
        }
    } else if (session.ListDatabasesWithObjects(work.Databases) != 0) {
        return Fail(engine, work);
    }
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
    stopper.reset();
    return result;
}

int RunConnectWork(TConnectWork& work) {
    return RunConnected(
        work.Connection, work.ReadTimeout, work.StopperLock, work.Stopper,
        [&work](CMySQLEngine& engine) {
            work.Collecting = 1;
            return ReadCatalogue(engine, work);
        },
        [&work](CMySQLEngine& engine) { return Fail(engine, work); });
}

void StopConnectWork(TConnectWork& work) {
    const std::lock_guard lock(work.StopperLock);
    if (work.Stopper) work.Stopper->Stop();
}

void CopyConnectRequest(const TConnectWork& from, TConnectWork& to) {
    to.Connection = from.Connection;
    to.DatabaseName = from.DatabaseName;
    to.NamesOnly = from.NamesOnly;
    to.VersionOnly = from.VersionOnly;
    to.ReadTimeout = from.ReadTimeout;
}

void TakeConnectResults(TConnectWork& from, TConnectWork& to, const TWaitEnd& end) {
    to.Cancelled = end.Cancelled;
    to.Collecting = from.Collecting.load();
    if (!end.Ended || end.TimedOut) {
        SetNoAnswerError(to.ErrorNo, to.ErrorText);
        return;
    }
    to.Databases = std::move(from.Databases);
    to.ServerVersion = std::move(from.ServerVersion);
    to.ErrorNo = from.ErrorNo;
    to.ErrorText = std::move(from.ErrorText);
}

void SetNoAnswerError(int& errorNo, std::wstring& errorText) {
    errorNo = CR_CONN_HOST_ERROR;
    errorText = L"The server did not answer within " + std::to_wstring(kConnectWaitLimit.count()) + L" seconds.";
}

std::wstring ConnectionErrorText(int errorNo, const std::wstring& errorText) {
    return L"Failed to connect to the MySQL server!\n\nError NO. " + std::to_wstring(errorNo) + L"\n" + errorText;
}
