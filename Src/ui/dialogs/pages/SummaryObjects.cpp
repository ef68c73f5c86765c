/*
 * Reads the objects of each named database from the server into Loaded, clearing it first, and
 * stops at the first failure with the engine's error kept.
 */
#include "ui/dialogs/pages/SummaryObjects.h"

#include "engine/dump/MySQLEngine.h"
#include "ui/dialogs/connection/ConnectWork.h"

int RunSummaryObjectsWork(TSummaryObjectsWork& work) {
    return RunServerWork(work, [&work](CMySQLEngine& engine) {
        work.Loaded.clear();
        for (const std::wstring& name : work.Names) {
            TDatabaseItem item;
            // One failed listing ends the loop, so Loaded holds only the databases read before it.
            if (engine.ListObjects(item, name) != 0) return KeepServerError(engine, work);
            item.Name = name;
            work.Loaded.push_back(std::move(item));
        }
        return 0;
    });
}
