/*
 * Answers questions about a task's selection in TBackupOptions: whether a database or an object is
 * selected, whether a database is chosen whole, and whether a name is one of the server's own
 * schemas; it also clears a database's selection. Each lookup tries the exact name first and only
 * then the name as the server compares it, through SameServerName with the caller's NameCase.
 */
#include "core/records/SelectionRecords.h"

#include <algorithm>
#include <functional>

#include "core/text/NoCase.h"

namespace {

using NameMatch = std::function<bool(const std::wstring&, const std::wstring&)>;

// The list of that kind in the item, as const as the item; nullptr for an unknown kind.
template <typename Item>
auto ListOfKind(Item& db, int kind) -> decltype(&db.arrTableList) {
    // Each of the six kinds has a list of its own, so the loops that run from OBJECT_KIND_TABLE to
    // OBJECT_KIND_EVENT visit every list once.
    switch (kind) {
        case OBJECT_KIND_TABLE:
            return &db.arrTableList;
        case OBJECT_KIND_VIEW:
            return &db.arrViewList;
        case OBJECT_KIND_TRIGGER:
            return &db.arrTriggerList;
        case OBJECT_KIND_PROCEDURE:
            return &db.arrStoredProcedures;
        case OBJECT_KIND_FUNCTION:
            return &db.arrFunctions;
        case OBJECT_KIND_EVENT:
            return &db.arrEvents;
        default:
            return nullptr;
    }
}

const TDatabaseObjectItem* FindIn(const std::vector<TDatabaseObjectItem>& list, const std::wstring& name,
                                  const NameMatch& match) {
    for (const auto& object : list) {
        if (match(object.Name, name)) return &object;
    }
    return nullptr;
}

// A table statement may name a view (a view is dumped as a table first), so kind 0 also
// searches the views.
const TDatabaseObjectItem* FindObject(const TDatabaseItem& db, int kind, const std::wstring& name,
                                      const NameMatch& match) {
    const auto* list = ListOfKind(db, kind);
    const TDatabaseObjectItem* found = FindIn(*list, name, match);
    if (!found && kind == OBJECT_KIND_TABLE) found = FindIn(db.arrViewList, name, match);
    return found;
}

const NameMatch kExact = [](const std::wstring& a, const std::wstring& b) { return a == b; };

NameMatch ServerMatch(tw::NameKind kind, tw::NameCase names) {
    return
        [kind, names](const std::wstring& a, const std::wstring& b) { return tw::SameServerName(a, b, kind, names); };
}

// Selections made against another server may hold `Foo` and `foo` as two entries, so an exact
// name wins; otherwise the entry the server takes for the same name.
const TDatabaseObjectItem* FindObjectExactFirst(const TDatabaseItem& db, int kind, const std::wstring& name,
                                                tw::NameCase names) {
    // Both passes search the tables and then the views. Example: kind 0 and name "Foo", with "foo"
    // among the tables and "Foo" among the views: the exact pass returns the view before the
    // folded pass could take the table.
    if (const auto* found = FindObject(db, kind, name, kExact)) return found;
    return FindObject(db, kind, name, ServerMatch(tw::NameKindOfObject(kind), names));
}

// The walk over the selected databases; returns 1 or 0 when decided, -1 when no entry
// matched the database name.
int WalkDatabases(const std::wstring& objectName, const std::wstring& databaseName, int kind,
                  const TBackupOptions& options, int takeDefaults, const NameMatch& match, tw::NameCase names) {
    // Set when any entry's name matched, even one that decided nothing, so a known but undecided
    // database gives 0 rather than the defaults for unknown databases.
    bool databaseFound = false;
    for (const auto& db : options.arrDatabase) {
        if (!match(db.Name, databaseName)) continue;
        databaseFound = true;
        // Kind -1 asks about the database itself, and a partly selected one (2) counts as
        // selected.
        if (kind == -1) return db.SelectState > 1 ? 1 : 0;
        if (kind < OBJECT_KIND_TABLE || kind > OBJECT_KIND_EVENT) continue;
        if (const auto* object = FindObjectExactFirst(db, kind, objectName, names))
            return object->SelectState > 1 ? 1 : 0;
        // An object the entry does not list follows the entry's BackupNewContents only when
        // defaults are taken; otherwise a later matching entry may still decide.
        if (takeDefaults == 1 && db.BackupNewContents != 0) return 1;
    }
    return databaseFound ? 0 : -1;
}

}  // namespace

int IsObjectSelected(const std::wstring& objectName, const std::wstring& databaseName, int kind,
                     const TBackupOptions& options, int takeDefaults, tw::NameCase names) {
    int result = WalkDatabases(objectName, databaseName, kind, options, takeDefaults, kExact, names);
    // The server's comparison is tried only when no entry had the exact name. Example: a selection
    // holding "shop", asked for "Shop": with NameCase::Folded the exact walk gives -1 and the
    // second finds "shop"; with NameCase::Unknown both give -1.
    if (result < 0)
        result = WalkDatabases(objectName, databaseName, kind, options, takeDefaults,
                               ServerMatch(tw::NameKind::Database, names), names);
    if (result >= 0) return result;
    return (takeDefaults == 1 && options.BackupNewDatabases != 0) ? 1 : 0;
}

bool IsDatabaseWhollySelected(const std::wstring& databaseName, const TBackupOptions& options, tw::NameCase names) {
    const auto& list = options.arrDatabase;
    auto found =
        std::find_if(list.begin(), list.end(), [&](const TDatabaseItem& db) { return db.Name == databaseName; });
    if (found == list.end())
        found = std::find_if(list.begin(), list.end(), [&](const TDatabaseItem& db) {
            return tw::SameServerName(db.Name, databaseName, tw::NameKind::Database, names);
        });
    // Only the full state 3 counts here, not the partly selected 2 that the other tests accept.
    if (found == list.end() || found->SelectState != 3) return false;
    // Every listed object of every kind must be above 1; a database that lists no objects passes
    // on its own state.
    for (int kind = OBJECT_KIND_TABLE; kind <= OBJECT_KIND_EVENT; ++kind)
        for (const auto& object : *ListOfKind(*found, kind))
            if (object.SelectState <= 1) return false;
    return true;
}

void DeselectDatabaseItem(TDatabaseItem& item) {
    item.SelectState = 1;
    // The options are cleared with the state, so defaults taken for new contents no longer select
    // the objects it does not list.
    item.BackupNewContents = item.BackupStruct = item.BackupRecords = 0;
    for (int kind = OBJECT_KIND_TABLE; kind <= OBJECT_KIND_EVENT; ++kind) {
        for (TDatabaseObjectItem& object : *ListOfKind(item, kind)) object.SelectState = 1;
    }
}

bool IsSystemSchemaName(const std::wstring& name) {
    for (const wchar_t* own : {L"information_schema", L"performance_schema", L"mysql", L"sys"})
        if (tw::EqualsAsciiNoCase(name, own)) return true;
    return false;
}
