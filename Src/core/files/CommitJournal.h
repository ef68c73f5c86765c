// The journal of a backup run's commit (see ReplacingCommit.h): the run's mark, ended by a NUL,
// then one record per name, each ended by a NUL, written before the name changes. A record is
// 'R' (the name held a file, kept aside while the commit lives) or 'C' (it held none), the
// identity of the file the commit puts there, a space and the path. Journals of earlier versions
// hold 'E' and 'N' records with the path alone. A record cut short by a kill belongs to a name
// that never changed.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "core/files/FileIdentity.h"

namespace tw {

struct CommitJournalRecord {
    bool Existed = false;  // the name held a file before the commit
    std::filesystem::path Target;
    std::optional<FileIdentity> Placed;  // the file the commit put there (nothing in older journals)
};

struct CommitJournalContent {
    std::string Mark;
    std::vector<CommitJournalRecord> Records;
};

std::string CommitJournalHead(const std::string& mark);
std::string CommitJournalRecordText(const CommitJournalRecord& record);

// Nothing when the bytes are not a journal: empty, cut inside the mark, or any record that is
// not one of the forms above (random bytes, a damaged disk block).
std::optional<CommitJournalContent> ParseCommitJournal(const std::string& bytes);

// Whether `mark` is a run's mark as commits make them: hexadecimal, 16 characters or more.
bool IsCommitMark(const std::string& mark);

}  // namespace tw
