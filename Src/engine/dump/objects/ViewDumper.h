// Views into the dump of a session: a stand-in with the view's columns where the view stands
// among the tables, and the definition once everything it may use exists.
#pragma once

#include <string>

#include "core/records/SelectionRecords.h"

class CMySQLDumpSession;

namespace tw {

class ViewDumper {
public:
    explicit ViewDumper(CMySQLDumpSession& session) : session_(session) {}

    // 0 done, 1 a failure ended it, 2 the receiver stopped.
    int DumpViewStructure(const TBackupOptions& options, const std::string& view);
    int DumpView(const std::string& view, const TBackupOptions& options, const std::string& database);

private:
    CMySQLDumpSession& session_;
};

}  // namespace tw
