// MariaDB sequences into the dump of a session: each one's CREATE SEQUENCE and the value it
// goes on from.
#pragma once

#include <string>

#include "core/SelectionRecords.h"

class CMySQLDumpSession;

namespace tw {

class SequenceDumper {
public:
    explicit SequenceDumper(CMySQLDumpSession& session) : session_(session) {}

    // Its structure and (the records) its next value, as asked: 0 done, 1 a failure ended it,
    // 2 the receiver stopped.
    int Dump(const TBackupOptions& options, const std::string& sequence, int backupRecords, int backupStruct);

private:
    CMySQLDumpSession& session_;
};

}  // namespace tw
