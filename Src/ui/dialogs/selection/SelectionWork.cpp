/*
 * The server reads behind the database pages, run by the wait dialog's worker on a copy of
 * TSelectionWork. Connected wraps each step in RunServerWork and records the server's rule for
 * name case first. Refresh lists the databases and then checks the typed names again, while
 * RunDatabaseLoad fetches the objects of one database. CopySelectionRequest and
 * TakeSelectionResults move the request into that copy and carry the results out of it.
 */
#include "ui/dialogs/selection/SelectionWork.h"

#include <mysql.h>

#include <functional>

#include "engine/dump/MySQLEngine.h"
#include "ui/dialogs/connection/ConnectWork.h"
#include "ui/dialogs/selection/SelectDbsLogic.h"

namespace {

int Connected(TSelectionWork& work, const std::function<int(CMySQLEngine&)>& step) {
    return RunServerWork(work, [&work, &step](CMySQLEngine& engine) {
        // Taken before the step runs, so Listed can compare names by the server's rule.
        work.Names = engine.GetDumpSession().ServerNameCase();
        return step(engine);
    });
}

bool Listed(const TSelectionWork& work, const std::wstring& name) {
    for (const TDatabaseItem& item : work.Databases) {
        // Names are compared by the server's case rule, so on a server that ignores case, a typed
        // name that differs only in letter case counts as listed.
        if (tw::SameServerName(item.Name, name, tw::NameKind::Database, work.Names)) return true;
    }
    return false;
}

int Refresh(CMySQLEngine& engine, TSelectionWork& work) {
    CMySQLDumpSession& session = engine.GetDumpSession();
    // Cleared first, so this answer never mixes with an earlier one.
    work.Databases.clear();
    if (work.IsBackup == 1) {
        std::vector<std::wstring> names;
        // A failed list ends the step, with the server's error kept in work.
        if (session.ListDatabases(names) != 0) return KeepServerError(engine, work);
        for (std::wstring& name : names) {
            TDatabaseItem item;
            item.Name = std::move(name);
            work.Databases.push_back(std::move(item));
        }
    } else if (session.ListDatabasesWithObjects(work.Databases) != 0) {
        return KeepServerError(engine, work);
    }
    std::vector<std::wstring> kept;
    for (const std::wstring& name : work.TypedNames) {
        // A typed name that the list already holds is dropped from TypedNames rather than added
        // twice.
        if (Listed(work, name)) continue;
        TDatabaseItem item;
        item.Name = name;
        // A backup only needs the database to open; a restore also needs its objects, which are
        // read into item.
        const bool opens = work.IsBackup == 1 ? engine.SelectDatabase(name) == 0 : engine.ListObjects(item, name) == 0;
        // Names that no longer open are dropped without an error, and the refresh still succeeds.
        if (!opens) continue;
        work.Databases.push_back(std::move(item));
        kept.push_back(name);
    }
    // TypedNames now holds only the typed names appended here, in the order they were typed.
    work.TypedNames = std::move(kept);
    return 0;
}

}  // namespace

int RunSelectionRefresh(TSelectionWork& work) {
    return Connected(work, [&work](CMySQLEngine& engine) { return Refresh(engine, work); });
}

int RunDatabaseLoad(TSelectionWork& work) {
    return Connected(work, [&work](CMySQLEngine& engine) {
        // Without a name the connection alone is the answer.
        if (work.DatabaseName.empty()) {
            work.Databases.clear();
            return 0;
        }
        TDatabaseItem item;
        if (engine.ListObjects(item, work.DatabaseName) != 0) return KeepServerError(engine, work);
        // Set after ListObjects, so the record carries work.DatabaseName whatever ListObjects put
        // into item.Name.
        item.Name = work.DatabaseName;
        work.Databases = {std::move(item)};
        return 0;
    });
}

void CopySelectionRequest(const TSelectionWork& from, TSelectionWork& to) {
    CopyServerRequest(from, to);
    to.IsBackup = from.IsBackup;
    to.DatabaseName = from.DatabaseName;
    to.TypedNames = from.TypedNames;
}

void TakeSelectionResults(TSelectionWork& from, TSelectionWork& to, const TWaitEnd& end) {
    // When TakeServerResults declines, the caller's databases, typed names and case rule stay as
    // they were.
    if (!TakeServerResults(from, to, end)) return;
    to.Databases = std::move(from.Databases);
    to.TypedNames = std::move(from.TypedNames);
    to.Names = from.Names;
}

std::wstring DatabaseErrorText(int errorNo, const std::wstring& errorText, int kind) {
    // Any kind other than 1 or 2 falls back to the connection's own message.
    if (kind != 1 && kind != 2) return ConnectionErrorText(errorNo, errorText);
    const wchar_t* head =
        kind == 1 ? L"Failed to refresh the database list!" : L"Failed to retrieve the database information!";
    // Example: kind 1 with error 1045 and text T gives the heading, a blank line, "Error NO.
    // 1045", and then T on its own line.
    return std::wstring(head) + L"\n\nError NO. " + std::to_wstring(errorNo) + L"\n" + errorText;
}
