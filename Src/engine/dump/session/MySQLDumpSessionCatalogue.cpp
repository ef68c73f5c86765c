// The live catalogue of the connected server: its databases and, for one database, its
// tables, views, triggers, stored programs and events. Names keep the server's bytes, widened
// through code page 437, so that they go back to the server unchanged.
#include <string>
#include <utility>
#include <vector>

#include "engine/dump/session/MySQLDumpSession.h"
#include "engine/dump/session/SessionRows.h"
#include "platform/TextCodec.h"

namespace {

constexpr int kFirstVersionWithViews = 50000;

std::wstring CellName(const tw::RowCells& row, unsigned column) {
    return row.IsNull(column) ? std::wstring(L"null") : tw::Cp437ToWide(row.At(column));
}

TDatabaseObjectItem NewObject(int kind, std::wstring name) {
    TDatabaseObjectItem item;
    item.Type = kind;
    item.Name = std::move(name);
    return item;
}

// Every row's first column becomes an object of `kind`.
void ListNamedObjects(CMySQLDumpSession& session, const char* statement, int kind,
                      std::vector<TDatabaseObjectItem>& list) {
    list.clear();
    tw::ForEachRow(session, statement,
                   [&](const tw::RowCells& row) { list.push_back(NewObject(kind, CellName(row, 0))); });
}

// Statements that list the whole server: rows whose first column is the database (compared
// exactly) give an object named by the second column.
void ListObjectsOfDatabase(CMySQLDumpSession& session, const char* statement, int kind, const std::wstring& database,
                           std::vector<TDatabaseObjectItem>& list) {
    list.clear();
    tw::ForEachRow(session, statement, [&](const tw::RowCells& row) {
        if (CellName(row, 0) == database) list.push_back(NewObject(kind, CellName(row, 1)));
    });
}

}  // namespace

int CMySQLDumpSession::ListDatabases(std::vector<std::wstring>& names) {
    names.clear();
    return tw::ForEachRow(*this, "SHOW DATABASES", [&](const tw::RowCells& row) { names.push_back(CellName(row, 0)); });
}

int CMySQLDumpSession::ListDatabaseObjects(TDatabaseItem& item, const std::wstring& database) {
    if (!Handle) return -1;
    const std::string name = tw::WideToCp437(database);
    if (const int selected = mysql_select_db(Handle, name.c_str()); selected != 0) return selected;

    if (ServerVersion < kFirstVersionWithViews) {
        ListNamedObjects(*this, "SHOW TABLE STATUS", OBJECT_KIND_TABLE, item.arrTableList);
    } else {
        ListNamedObjects(*this, "SHOW TABLE STATUS WHERE COMMENT<>'view'", OBJECT_KIND_TABLE, item.arrTableList);
        ListNamedObjects(*this, "SHOW TABLE STATUS WHERE COMMENT='view'", OBJECT_KIND_VIEW, item.arrViewList);
        ListNamedObjects(*this, "SHOW TRIGGERS", OBJECT_KIND_TRIGGER, item.arrTriggerList);
        ListObjectsOfDatabase(*this, "SHOW PROCEDURE STATUS", OBJECT_KIND_PROCEDURE, database,
                              item.arrStoredProcedures);
        ListObjectsOfDatabase(*this, "SHOW FUNCTION STATUS", OBJECT_KIND_FUNCTION, database, item.arrFunctions);
        ListObjectsOfDatabase(*this, "SHOW EVENTS", OBJECT_KIND_EVENT, database, item.arrEvents);
    }
    item.Name = database;
    return 0;
}

int CMySQLDumpSession::ListDatabasesWithObjects(std::vector<TDatabaseItem>& items) {
    std::vector<std::wstring> names;
    items.clear();
    if (const int listed = ListDatabases(names); listed != 0) return listed;
    // A database the account may see but not open keeps its name and shows no objects.
    for (const std::wstring& name : names) {
        TDatabaseItem item;
        ListDatabaseObjects(item, name);
        item.Name = name;
        items.push_back(std::move(item));
    }
    return 0;
}
