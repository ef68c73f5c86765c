#include "stores/SavedConnections.h"

#include <mutex>

#include "core/program/ProgramGlobals.h"
#include "stores/ConnectionsFile.h"
#include "stores/StorePaths.h"

int FindConnectionIdByName(const std::wstring& name) {
    const std::lock_guard lock(g_ConnectionsLock);
    for (const TConnectionEntry& entry : g_Connections) {
        if (entry.Name == name) return entry.ID;
    }
    return -1;
}

bool ConnectionNameTaken(const std::wstring& name, std::optional<int> edited) {
    const std::lock_guard lock(g_ConnectionsLock);
    for (const TConnectionEntry& entry : g_Connections) {
        if (entry.Name == name && (!edited || entry.ID != *edited)) return true;
    }
    return false;
}

int AddSavedConnection(TConnection& connection) {
    TConnectionEntry entry;
    static_cast<TConnection&>(entry) = connection;
    const int appended = AppendConnection(tw::ConnectionsFilePath(), entry);
    // An entry the file did not take has no number there: a later edit or delete of it must not
    // reach another entry's.
    if (appended != 0) entry.Order = -1;
    connection.ID = g_NextConnectionId++;
    entry.ID = connection.ID;
    const std::lock_guard lock(g_ConnectionsLock);
    g_Connections.push_back(entry);
    return appended;
}
