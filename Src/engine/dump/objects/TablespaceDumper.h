// Disk-data log-file groups and tablespaces into the dump of a session.
#pragma once

#include <string>
#include <vector>

#include "core/records/SelectionRecords.h"

class CMySQLDumpSession;

namespace tw {

class TablespaceDumper {
public:
    explicit TablespaceDumper(CMySQLDumpSession& session) : session_(session) {}

    // Those of the databases in `order` (indexes into `selection`), or all of them, as the
    // options ask, between their begin and end events: 0 done, 1 a failure ended it, 2 the
    // receiver stopped.
    int DumpTablespacesForSelection(const std::vector<TDatabaseItem>& selection, const TBackupOptions& options,
                                    const std::vector<int>& order);
    // The same for one database that has an output of its own.
    int DumpTablespacesForDatabase(const TBackupOptions& options, const std::string& database);

private:
    // Those that hold tables of the quoted, comma-separated databases (empty: all).
    int DumpTablespaces(const std::string& databaseList);

    CMySQLDumpSession& session_;
};

}  // namespace tw
