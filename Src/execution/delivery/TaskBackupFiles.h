// Which files a backup task's deletions may take: only what the program writes in the task's
// backup folder. Whoever can write the history (or a damaged one) could name any file of the user,
// and a task's folder may be one the user keeps other files in (a documents folder).
#pragma once

#include <filesystem>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "core/records/TaskRecord.h"

namespace tw {

class TaskBackupFiles {
public:
    // The task's own names: with one fixed file, that file, its fragments ("_inc001" before its
    // extension) and their archives (".zip", ".tar.gz", ".exe") in its folder; with new files, the
    // names of the task's name pattern (its task name and host as they are now, any date and
    // time, a database its selection lists, a fragment suffix, a number that tells two files of one name apart, ".sql", the
    // archive extensions) in the backup folder or in a run folder directly below it
    // ("2024-05-01_10-00-00"). `scratch`: any file below the program's scratch folder too.
    TaskBackupFiles(const TTask& task, bool scratch);

    // Whether `file` is one of them: a regular file (not a link) that is not a kept file of a
    // commit, in one of the folders (their links resolved), that says it is this task's (its
    // header or archive comment names the task's identity, see stores/TaskOwner.h), or says
    // nothing of whose it is (written before files said it) and has one of the names.
    bool Holds(const std::filesystem::path& file) const;
    // Whether `path` is one of the task's own names in one of its folders, whatever is there
    // (nothing, or an unfinished file's target).
    bool Names(const std::filesystem::path& path) const;
    // Whether the unfinished file `part` of `target` may be cleared away: `target` lies in one
    // of the folders, and `part` says it is this task's; an unfinished archive, which says
    // nothing yet, when `target` has one of the names.
    bool MayClearPart(const std::filesystem::path& target, const std::filesystem::path& part) const;
    // The task's identity, as its history keeps it; empty when it has none yet.
    const std::wstring& Owner() const { return owner_; }

private:
    enum class Place { BackupFolder, Scratch };
    bool NameIsOwn(const std::wstring& name) const;
    std::optional<Place> PlaceOf(const std::filesystem::path& file) const;

    std::filesystem::path folder_;   // resolved; empty when it does not exist
    bool runFolders_ = false;        // new files: one level of run folders below
    std::wregex names_;
    std::filesystem::path scratch_;  // resolved; empty when not asked for
    std::wstring owner_;
};

// What stands for "%DATABASE%" in `name`, the name of a file, a fragment ("_inc001" after the
// pattern's part) or an archive that the task's name pattern made, as the writer put it there;
// nothing when the pattern names no database or `name` is not one of the pattern's.
std::optional<std::wstring> DatabaseInFileName(const TTask& task, const std::wstring& name);

}  // namespace tw
