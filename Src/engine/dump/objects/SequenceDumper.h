// MariaDB sequences into the dump of a session: each one's CREATE SEQUENCE and the value it
// goes on from, and the order of databases that lets every table find the sequences its
// defaults take from.
#pragma once

#include <string>
#include <vector>

#include "core/records/SelectionRecords.h"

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

// Reorders the dump order (indexes into `selection`) so that a database whose sequences the
// column defaults of another one's tables take from comes before it: the server refuses to
// create such a table while the sequence is missing, in one file as in a file per database.
// Databases keep their order where nothing asks otherwise; a circle keeps its order too.
void OrderBySequenceUse(CMySQLDumpSession& session, const std::vector<TDatabaseItem>& selection,
                        std::vector<int>& order);

// The databases (the server's bytes) whose sequences a column default takes from, as the
// server shows it ("nextval(`db`.`s`)"): the names after NEXTVAL, LASTVAL and SETVAL.
std::vector<std::string> SequenceDatabasesOf(const std::string& columnDefault);

}  // namespace tw
