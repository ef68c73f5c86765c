// The task's selection matched with the server's live catalogue: what the task lists keeps its
// choices, what appeared since follows the task's defaults. Names are compared as the server
// compares them, exactly as the fragments of a chain compare them: a task entry `Shop` never
// takes the live `shop` of a server that tells case apart, which then counts as new, and where
// the server's rule could not be read the two are kept apart as well.
#include <string>
#include <vector>

#include "core/records/ServerNames.h"
#include "engine/dump/session/MySQLCallBackBase.h"
#include "engine/dump/session/MySQLDumpSession.h"

namespace {

// The entry of `items` that the server takes for `name`: the one of that exact name, else one
// the server's rule makes the same. An entry whose own name is among `heldNames` belongs to the
// object of that exact name alone, so that one object never takes two entries, nor one entry
// two objects.
template <typename Item>
const Item* FindByName(const std::vector<Item>& items, const std::wstring& name,
                       const std::vector<std::wstring>& heldNames, tw::NameKind kind, tw::NameCase names) {
    for (const Item& item : items) {
        if (item.Name == name) return &item;
    }
    for (const Item& item : items) {
        if (!tw::SameServerName(item.Name, name, kind, names)) continue;
        bool heldExactly = false;
        for (const std::wstring& held : heldNames) heldExactly = heldExactly || held == item.Name;
        if (!heldExactly) return &item;
    }
    return nullptr;
}

template <typename Item>
std::vector<std::wstring> NamesOf(const std::vector<Item>& items) {
    std::vector<std::wstring> names;
    names.reserve(items.size());
    for (const Item& item : items) names.push_back(item.Name);
    return names;
}

void MergeAllLists(const TDatabaseItem& live, TDatabaseItem& item, tw::NameCase names) {
    using tw::NameKind;
    MergeObjectList(live.arrTableList, item.arrTableList, item.arrTableList, NameKind::Table, names);
    MergeObjectList(live.arrViewList, item.arrViewList, item.arrViewList, NameKind::View, names);
    MergeObjectList(live.arrTriggerList, item.arrTriggerList, item.arrTriggerList, NameKind::Trigger, names);
    MergeObjectList(live.arrFunctions, item.arrFunctions, item.arrFunctions, NameKind::Routine, names);
    MergeObjectList(live.arrStoredProcedures, item.arrStoredProcedures, item.arrStoredProcedures, NameKind::Routine,
                    names);
    MergeObjectList(live.arrEvents, item.arrEvents, item.arrEvents, NameKind::Event, names);
}

// The server's own views of itself: they cannot be restored, so a database that appeared
// since the task was made is never one of them.
bool IsVirtualSchema(const std::wstring& name) {
    return name == L"information_schema" || name == L"performance_schema";
}

int ProgressSteps(const TDatabaseItem& item) {
    return static_cast<int>(item.arrTableList.size() + 2 * item.arrViewList.size() + item.arrTriggerList.size() +
                            item.arrFunctions.size() + item.arrStoredProcedures.size() + item.arrEvents.size());
}

}  // namespace

bool AnyDatabaseSelected(const std::vector<TDatabaseItem>& selection) {
    for (const TDatabaseItem& item : selection)
        if (item.SelectState > 1) return true;
    return false;
}

void SelectWholeObjectList(std::vector<TDatabaseObjectItem>& list) {
    for (TDatabaseObjectItem& item : list) item.SelectState = 3;
}

void MergeObjectList(const std::vector<TDatabaseObjectItem>& live, const std::vector<TDatabaseObjectItem>& task,
                     std::vector<TDatabaseObjectItem>& out, tw::NameKind kind, tw::NameCase names) {
    const std::vector<std::wstring> liveNames = NamesOf(live);
    std::vector<TDatabaseObjectItem> merged;
    merged.reserve(live.size());
    for (const TDatabaseObjectItem& object : live) {
        TDatabaseObjectItem entry = object;
        entry.SelectState = 3;
        if (const TDatabaseObjectItem* chosen = FindByName(task, object.Name, liveNames, kind, names)) {
            // The server's spelling of the name is what gets dumped.
            entry.SelectState = chosen->SelectState;
            entry.IsDelete = chosen->IsDelete;
        }
        merged.push_back(std::move(entry));
    }
    out = std::move(merged);
}

int CMySQLDumpSession::ResolveSelection(const TBackupOptions& options, std::vector<TDatabaseItem>& resolved,
                                        int backupNewDatabases, int defaultBackupRecords, int defaultBackupStruct) {
    // The server is asked for its databases once, and for the objects of only those databases
    // whose lists the selection takes from the server.
    std::vector<TDatabaseItem> live;  // names only
    std::vector<std::wstring> liveNames;
    bool listed = false;
    const auto listLive = [&]() {
        if (listed) return;
        listed = true;
        if (ListDatabases(liveNames) != 0) Report(DUMP_FAIL_DATABASE_FRAME, "database frame");
        for (const std::wstring& name : liveNames) live.emplace_back().Name = name;
    };
    const auto liveObjects = [&](const std::wstring& name) {
        TDatabaseItem item;
        if (ListDatabaseObjects(item, name) != 0) item.Name = name;
        return item;
    };

    const tw::NameCase names = ServerNameCase();
    std::vector<TDatabaseItem> working;
    if (backupNewDatabases) {
        listLive();
        for (const std::wstring& serverName : liveNames) {
            if (const TDatabaseItem* task =
                    FindByName(options.arrDatabase, serverName, liveNames, tw::NameKind::Database, names)) {
                TDatabaseItem item = *task;
                item.Name = serverName;
                if (item.BackupNewContents) MergeAllLists(liveObjects(serverName), item, names);
                working.push_back(std::move(item));
            } else if (!IsVirtualSchema(serverName)) {
                TDatabaseItem item = liveObjects(serverName);
                item.BackupRecords = defaultBackupRecords;
                item.BackupStruct = defaultBackupStruct;
                for (auto* list : {&item.arrTableList, &item.arrViewList, &item.arrTriggerList, &item.arrFunctions,
                                   &item.arrStoredProcedures, &item.arrEvents})
                    SelectWholeObjectList(*list);
                working.push_back(std::move(item));
            }
        }
    } else {
        for (const TDatabaseItem& task : options.arrDatabase) {
            TDatabaseItem item = task;
            if (item.BackupNewContents) {
                listLive();
                if (const TDatabaseItem* server =
                        FindByName(live, task.Name, NamesOf(options.arrDatabase), tw::NameKind::Database, names)) {
                    item.Name = server->Name;
                    MergeAllLists(liveObjects(server->Name), item, names);
                }
            }
            working.push_back(std::move(item));
        }
    }

    resolved.clear();
    int total = 0;
    for (TDatabaseItem& item : working) {
        if (item.SelectState > 1) total += ProgressSteps(item);
        resolved.push_back(std::move(item));
    }
    // A database without tables or other objects is still a database to back up: only a
    // selection without any is nothing to dump.
    if (!AnyDatabaseSelected(resolved)) Report(DUMP_FAIL_DATABASE_FRAME, "database frame");
    return total;
}
