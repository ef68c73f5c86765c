// The task's selection matched with the server's live catalogue: what the task lists keeps its
// choices, what appeared since follows the task's defaults. Names match exactly first, and
// ignoring letter case only where no exact match exists, since a server on Linux may hold both
// `T` and `t`.
#include <string>
#include <vector>

#include "core/NoCase.h"
#include "engine/dump/MySQLCallBackBase.h"
#include "engine/dump/MySQLDumpSession.h"

namespace {

template <typename Item>
const Item* FindByName(const std::vector<Item>& items, const std::wstring& name,
                       const std::vector<std::wstring>& liveNames) {
    for (const Item& item : items) {
        if (item.Name == name) return &item;
    }
    // An entry whose exact name lives on the server belongs to that object alone.
    for (const Item& item : items) {
        if (!tw::EqualsNoCase(item.Name, name)) continue;
        bool heldExactly = false;
        for (const std::wstring& live : liveNames) heldExactly = heldExactly || live == item.Name;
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

void MergeAllLists(const TDatabaseItem& live, TDatabaseItem& item) {
    MergeObjectList(live.arrTableList, item.arrTableList, item.arrTableList);
    MergeObjectList(live.arrViewList, item.arrViewList, item.arrViewList);
    MergeObjectList(live.arrTriggerList, item.arrTriggerList, item.arrTriggerList);
    MergeObjectList(live.arrFunctions, item.arrFunctions, item.arrFunctions);
    MergeObjectList(live.arrStoredProcedures, item.arrStoredProcedures, item.arrStoredProcedures);
    MergeObjectList(live.arrEvents, item.arrEvents, item.arrEvents);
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
                     std::vector<TDatabaseObjectItem>& out) {
    const std::vector<std::wstring> liveNames = NamesOf(live);
    std::vector<TDatabaseObjectItem> merged;
    merged.reserve(live.size());
    for (const TDatabaseObjectItem& object : live) {
        TDatabaseObjectItem entry = object;
        entry.SelectState = 3;
        if (const TDatabaseObjectItem* chosen = FindByName(task, object.Name, liveNames)) {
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

    std::vector<TDatabaseItem> working;
    if (backupNewDatabases) {
        listLive();
        for (const std::wstring& serverName : liveNames) {
            if (const TDatabaseItem* task = FindByName(options.arrDatabase, serverName, liveNames)) {
                TDatabaseItem item = *task;
                item.Name = serverName;
                if (item.BackupNewContents) MergeAllLists(liveObjects(serverName), item);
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
                if (const TDatabaseItem* server = FindByName(live, task.Name, NamesOf(options.arrDatabase))) {
                    item.Name = server->Name;
                    MergeAllLists(liveObjects(server->Name), item);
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
