// The all-or-none commit of a backup run's names. Whole files take their names, and the file
// each name held before (a backup of an earlier run) is kept aside under a name of its own
// ("<name>.<mark>.kept", locked while the commit lives) until the run's history entry is
// written: the run then drops the kept files, or gives every name its earlier file back.
//
// A commit with a journal outlives a kill of its process, which may come hours after the names
// changed (the upload and the mail lie between the commit and the history). Every name is
// written to the journal (see CommitJournal.h), after the run's mark, with the identity of the
// file the commit puts there, before it changes; the kept files bear names that no clean-up of
// unfinished writes takes; and the next run of the task finishes the commit (Resume): when the
// history holds the run's mark the run was recorded and the kept files go, otherwise every name
// that still holds the file the commit put there gets its earlier file back, and a name that had
// none loses the new file. A name that holds another file (another task's run wrote the same
// name since) keeps it. A journal that cannot be read, or one deleted by hand, leaves the kept
// files to tell: their marks begin with the task's own tag, and a mark the history holds was
// recorded.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/files/AtomicFile.h"
#include "core/files/CommitPutBack.h"
#include "core/files/FileIdentity.h"
#include "platform/UniqueFd.h"

namespace tw {

// What the task's history tells a resumed commit.
struct CommitRecords {
    // False when the history is there but cannot be read: nothing can be decided.
    bool Readable = true;
    // The marks of the runs that the history records.
    std::vector<std::string> Marks;
    // Every backup file the history names: a kept file is this task's only when its name is one.
    std::vector<std::filesystem::path> Files;

    bool Holds(const std::string& mark) const;
};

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
    // locked while the commit lives); the mark then begins with the tag of the journal's folder.
    // False with errno set: EEXIST when a journal is there, which a commit that was not resumed
    // yet, or one still running, holds.
    bool StartJournal(const std::filesystem::path& journal);
    // Renames the whole file over its target, the target's earlier file kept aside, without
    // flushing the folder. False with errno set: the target then keeps what it held.
    bool Put(DurableFile& file);
    // Flushes the folder of every name put. 0, or the errno of the first that failed.
    int SyncFolders();
    // Every name that still holds the file put there gets back the file it held before the
    // commit; a name that held none loses the new file. The journal goes once every name is back.
    // What was done, for the run's log.
    PutBackResult RollBack();
    // The run is recorded: the kept files go, then the journal.
    void Drop();

    enum class Resumed {
        None,        // no journal and no kept file of the task
        Busy,        // a running commit holds the journal
        Undecided,   // the history cannot be read, a folder cannot be opened or a file renamed:
                     // the journal and the files stay
        Dropped,     // the run was recorded: its kept files went
        RolledBack,  // the run was not recorded: the names got their earlier files back
        Recovered,   // no journal could be read: the kept files were dropped or put back
    };
    struct Resumption {
        Resumed Outcome = Resumed::None;
        bool JournalDamaged = false;  // there was a journal, but it could not be read as one
        // The names given their earlier file again, each with the kept file it came from.
        std::vector<std::pair<std::filesystem::path, std::filesystem::path>> PutBack;
        // The kept files of recorded runs that went, and the unrecorded new files that went.
        std::vector<std::filesystem::path> Removed;
        // Names that hold a file the commit did not put there (another run's since): left as
        // they are, each with the file that now holds the name's earlier file, when there is one.
        std::vector<std::pair<std::filesystem::path, std::filesystem::path>> LeftAlone;
        enum class Why {
            None,
            HistoryUnreadable,  // the history cannot be read
            JournalUnreadable,  // the journal cannot be opened or read (Folder: the journal)
            FolderUnavailable,  // a folder of the commit's names cannot be opened
            FilesMissing,       // a folder holds neither a name's file nor its kept file
            PutBackFailed,      // a kept file cannot take its name again
        };
        // Undecided: why, the folder (or file) concerned and the system's error number.
        Why Reason = Why::None;
        std::filesystem::path Folder;
        std::filesystem::path Target;  // FilesMissing, PutBackFailed: the name concerned
        int Error = 0;
    };
    // Finishes the commit that a process left in `journal` when it ended before either, and puts
    // back or drops the kept files of this task's that no journal names (a journal that is
    // damaged, cut or was deleted). Reads the journal through the locked descriptor, and only
    // while it is still the file at that path.
    static Resumption Resume(const std::filesystem::path& journal, const CommitRecords& records);
    // The same with the journal opened earlier (`opened`, not yet locked): what it read counts
    // only when that descriptor still holds the file at the path once locked.
    static Resumption Resume(UniqueFd opened, const std::filesystem::path& journal, const CommitRecords& records);

    // The name under which a commit with `mark` keeps the earlier file of `target`.
    static std::filesystem::path KeptName(const std::filesystem::path& target, const std::string& mark);
    // Whether `file` is a kept file (of any commit), and then its target and mark.
    static bool IsKeptName(const std::filesystem::path& file, std::filesystem::path* target = nullptr,
                           std::string* mark = nullptr);
    // The tag that the marks of the commits journaled in `journal` begin with.
    static std::string OwnerTag(const std::filesystem::path& journal);

private:
    using Named = CommitName;

    bool Journal(const Named& named);
    void EndJournal();

    std::string mark_;
    std::vector<Named> names_;
    std::vector<UniqueFd> held_;  // the locks of the kept files
    std::filesystem::path journal_;
    UniqueFd journalFd_;
};

}  // namespace tw
