/*
 * Does the network work of a connection wait on the worker thread. RunConnectWork connects a new
 * engine with a copy of the connection and reads the catalogue the caller asked for. While it
 * works, it keeps the engine's stopper in the work record under a lock, so StopConnectWork can
 * stop it from the interface thread. A failing connect or catalogue read copies the engine's error
 * into the record and returns -1.
 */
#include "ui/dialogs/ConnectWork.h"

#include <mysql.h>

#include "core/NoCase.h"
#include "engine/connection/MySQLEngine.h"

namespace {

// Copies the number and text of the engine's last error, and always returns -1 so callers can
// return its result directly.
int Fail(CMySQLEngine& engine, TConnectWork& work) {
    work.ErrorNo = static_cast<int>(mysql_errno(engine.GetHandle()));
    engine.GetLastErrorText(work.ErrorText);
    return -1;
}

bool IsSystemSchema(const std::wstring& name) {
    return tw::EqualsAsciiNoCase(name, L"information_schema") || tw::EqualsAsciiNoCase(name, L"performance_schema");
}

// Marks the schema and each of its objects with SelectState 1 and turns off all three of its
// backup flags.
void Deselect(TDatabaseItem& item) {
    item.SelectState = 1;
    item.BackupNewContents = item.BackupStruct = item.BackupRecords = 0;
    for (auto* list : {&item.arrTableList, &item.arrViewList, &item.arrTriggerList, &item.arrStoredProcedures,
                       &item.arrFunctions, &item.arrEvents}) {
        for (TDatabaseObjectItem& object : *list) object.SelectState = 1;
    }
}

int ReadCatalogue(CMySQLEngine& engine, TConnectWork& work) {
    CMySQLDumpSession& session = engine.GetDumpSession();
    // A version-only run returns the session's result as it is, without Fail, so no error number
    // or text is copied.
    if (work.VersionOnly == 1) return session.GetServerVersionText(work.ServerVersion);
    // A named database is read alone with its objects, and Databases is replaced by that single
    // item.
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
        if (IsSystemSchema(item.Name)) Deselect(item);
    }
    return 0;
}

}  // namespace

int RunConnectWork(TConnectWork& work) {
    CMySQLEngine engine;
    {
        // The stopper is kept before connecting, so a connect that hangs can already be stopped.
        const std::lock_guard lock(work.StopperLock);
        work.Stopper = engine.GetStopper();
    }
    TConnection connection = work.Connection;
    connection.NormalizeCharset();
    int result = -1;
    if (engine.Connect(connection) != 0) {
        result = Fail(engine, work);
    } else {
        // Collecting turns 1 only after a successful connect. That switches the wait text and
        // restarts the wait's clock.
        work.Collecting = 1;
        result = ReadCatalogue(engine, work);
        engine.Disconnect();
    }
    // The stopper is cleared under the lock before the engine is destroyed on return, so
    // StopConnectWork never reaches a destroyed engine.
    const std::lock_guard lock(work.StopperLock);
    work.Stopper.reset();
    return result;
}

void StopConnectWork(TConnectWork& work) {
    const std::lock_guard lock(work.StopperLock);
    if (work.Stopper) work.Stopper->Stop();
}

std::wstring ConnectionErrorText(int errorNo, const std::wstring& errorText) {
    return L"Failed to connect to the MySQL server!\n\nError NO. " + std::to_wstring(errorNo) + L"\n" + errorText;
}
