/*
 * Reads, over one connection, the object list of each database named in the work record and
 * collects the results in Loaded. RunConnected is handed the connection settings, the read timeout
 * and the stopper together with two callbacks: one lists the objects, the other only records the
 * error. Both paths store the server's error number and text through Fail.
 */
#include "ui/dialogs/wizard/SummaryObjects.h"

#include <mysql.h>

#include "engine/connection/MySQLEngine.h"
#include "ui/dialogs/connection/ConnectWork.h"

namespace {

// Copies the server's error number and text into the work record and returns -1, the value both
// callbacks hand back as failure.
int Fail(CMySQLEngine& engine, TSummaryObjectsWork& work) {
    work.ErrorNo = static_cast<int>(mysql_errno(engine.GetHandle()));
    engine.GetLastErrorText(work.ErrorText);
    return -1;
}

}  // namespace

int RunSummaryObjectsWork(TSummaryObjectsWork& work) {
    return RunConnected(
        work.Connection, work.ReadTimeout, work.StopperLock, work.Stopper,
        [&work](CMySQLEngine& engine) {
            work.Collecting = 1;
            // Cleared so a rerun starts empty; a failure midway leaves the databases read so far
            // in Loaded.
            work.Loaded.clear();
            for (const std::wstring& name : work.Names) {
                TDatabaseItem item;
                // The first database that fails stops the loop.
                if (engine.ListObjects(item, name) != 0) return Fail(engine, work);
                // The item carries the name as it stands in Names.
                item.Name = name;
                work.Loaded.push_back(std::move(item));
            }
            return 0;
        },
        [&work](CMySQLEngine& engine) { return Fail(engine, work); });
}

void StopSummaryObjectsWork(TSummaryObjectsWork& work) {
    // Taken with the same lock as whoever sets Stopper, so Stop never runs on a pointer being
    // replaced; with no stopper yet nothing happens.
    const std::lock_guard lock(work.StopperLock);
    if (work.Stopper) work.Stopper->Stop();
}
