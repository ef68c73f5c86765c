// The all-or-none commit of a backup run's names. Whole files take their names, and the file
// each name held before (a backup of an earlier run) is kept aside under a name of its own
// ("<name>.<mark>.kept", locked while the commit lives) until the run's history entry is
// written: the run then drops the kept files, or gives every name its earlier file back.
//
// A commit with a journal outlives a kill of its process, which may come hours after the names
// changed (the upload and the mail lie between the commit and the history). Every name is
// written to the journal, after the run's mark, before it changes; the kept files bear names
// that no clean-up of unfinished writes takes; and the next run of the task finishes the commit
// (Resume): when the history holds the run's mark the run was recorded and the kept files go,
// otherwise every name gets its earlier file back and a name that had none loses the new file.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/AtomicFile.h"
#include "platform/UniqueFd.h"

namespace tw {

class ReplacingCommit {
public:
    // A commit under a new random mark.
    ReplacingCommit();
    // Neither drops nor rolls back: a commit left undecided stays for the next run to resume,
    // as after a kill.
    ~ReplacingCommit() = default;
    ReplacingCommit(const ReplacingCommit&) = delete;
    ReplacingCommit& operator=(const ReplacingCommit&) = delete;

    // What the history records of the run, so that Resume can tell whether it was recorded.
    const std::string& Mark() const { return mark_; }

    // Journals every name Put changes from here on in `journal` (a file of the task's own,
    // locked while the commit lives). False with errno set: EEXIST when a journal is there, which
    // a commit that was not resumed yet, or one still running, holds.
    bool StartJournal(const std::filesystem::path& journal);
    // Renames the whole file over its target, the target's earlier file kept aside, without
    // flushing the folder. False with errno set: the target then keeps what it held.
    bool Put(DurableFile& file);
    // Flushes the folder of every name put. 0, or the errno of the first that failed.
    int SyncFolders();
    // Every name gets back the file it held before the commit; a name that held none loses the
    // new file. The journal goes once every name is back.
    void RollBack();
    // The run is recorded: the kept files go, then the journal.
    void Drop();

    enum class Resumed {
        None,        // no journal
        Busy,        // a running commit holds the journal
        Undecided,   // `recorded` could not tell: the journal and the files stay
        Dropped,     // the run was recorded: its kept files went
        RolledBack,  // the run was not recorded: the names got their earlier files back
    };
    // Finishes the commit that a process left in `journal` when it ended before either.
    // `recorded` answers whether the history holds the mark (nothing when it cannot tell).
    static Resumed Resume(const std::filesystem::path& journal,
                          const std::function<std::optional<bool>(const std::string& mark)>& recorded);

    // The name under which a commit with `mark` keeps the earlier file of `target`.
    static std::filesystem::path KeptName(const std::filesystem::path& target, const std::string& mark);

private:
    struct Named {
        std::filesystem::path Target;
        std::filesystem::path Kept;  // empty when the name held no file before
    };

    bool Journal(char kind, const std::filesystem::path& target);
    // Puts the names back; false when a kept file could not take its name again.
    static bool PutBack(const std::vector<Named>& names);
    void EndJournal();

    std::string mark_;
    std::vector<Named> names_;
    std::vector<UniqueFd> held_;  // the locks of the kept files
    std::filesystem::path journal_;
    UniqueFd journalFd_;
};

}  // namespace tw
