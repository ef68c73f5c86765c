// The next run's side of a commit: finishing the commit that a killed run left, from its journal
// or, when there is none that can be read, from the task's kept files.
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "core/files/CommitJournal.h"
#include "core/files/ReplacingCommit.h"

namespace tw {

namespace {

namespace fs = std::filesystem;
using Resumption = ReplacingCommit::Resumption;
using Resumed = ReplacingCommit::Resumed;
using Why = Resumption::Why;

// A journal that another run replaced again and again is not waited for without end.
constexpr int kOpenAttempts = 100;

Resumption Undecided(Why reason, fs::path folder, int error, fs::path target = {}) {
    Resumption result;
    result.Outcome = Resumed::Undecided;
    result.Reason = reason;
    result.Folder = std::move(folder);
    result.Error = error;
    result.Target = std::move(target);
    return result;
}

bool ReadAllFrom(int fd, std::string& bytes) {
    bytes.clear();
    char buffer[65536];
    for (off_t offset = 0;;) {
        const ssize_t n = ::pread(fd, buffer, sizeof buffer, offset);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        if (n == 0) return true;
        bytes.append(buffer, static_cast<std::size_t>(n));
        offset += n;
    }
}

// 0 when the folder opens as a folder, else the errno.
int OpenFolderError(const fs::path& folder) {
    const UniqueFd fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    return fd ? 0 : errno;
}

// The lock of a kept file that no running commit holds; invalid when one does (or it is gone).
UniqueFd LockUnlessHeld(const fs::path& file) {
    UniqueFd fd(::open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (fd && ::flock(fd.get(), LOCK_EX | LOCK_NB) != 0) fd.Reset();
    return fd;
}

std::int64_t ChangeTimeOf(const fs::path& file) {
    struct stat st {};
    if (::lstat(file.c_str(), &st) != 0) return 0;
    return static_cast<std::int64_t>(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec;
}

// The kept files of this task's commits (marks that begin with `tag`, of names the history
// names) that no journal accounts for: those of a recorded run go, the others give their names
// their files back, the newest commit's first. `damaged`: a journal was there, so a folder that
// cannot be read leaves the commit undecided. The `leave` ones stay as they are.
Resumption FromKeptFiles(const CommitRecords& records, const std::string& tag, bool damaged,
                         const std::vector<fs::path>& leave = {}) {
    std::vector<fs::path> folders;
    for (const fs::path& file : records.Files)
        if (std::find(folders.begin(), folders.end(), file.parent_path()) == folders.end())
            folders.push_back(file.parent_path());
    struct Kept {
        fs::path File;
        fs::path Target;
        std::int64_t Changed;
    };
    std::vector<Kept> unrecorded;
    std::vector<UniqueFd> locks;
    Resumption result;
    for (const fs::path& folder : folders) {
        std::error_code error;
        fs::directory_iterator files(folder, error);
        if (error) {
            if (damaged) return Undecided(Why::FolderUnavailable, folder, error.value());
            continue;
        }
        for (const fs::directory_entry& entry : files) {
            fs::path target;
            std::string mark;
            if (!ReplacingCommit::IsKeptName(entry.path(), &target, &mark) || !mark.starts_with(tag) ||
                mark.size() == tag.size() || !IsRegularFileAt(entry.path()) ||
                std::find(records.Files.begin(), records.Files.end(), target) == records.Files.end() ||
                std::find(leave.begin(), leave.end(), entry.path()) != leave.end())
                continue;
            UniqueFd lock = LockUnlessHeld(entry.path());
            if (!lock) continue;
            if (records.Holds(mark)) {
                if (::unlink(entry.path().c_str()) == 0) result.Removed.push_back(entry.path());
                continue;
            }
            unrecorded.push_back({entry.path(), target, ChangeTimeOf(entry.path())});
            locks.push_back(std::move(lock));
        }
    }
    // A kept file's change time is its commit's: the newest commit gives back first, so that the
    // name ends with the file of the oldest, the one the history recorded.
    std::sort(unrecorded.begin(), unrecorded.end(),
              [](const Kept& a, const Kept& b) { return a.Changed > b.Changed; });
    for (const Kept& kept : unrecorded) {
        if (::rename(kept.File.c_str(), kept.Target.c_str()) != 0)
            return Undecided(Why::PutBackFailed, kept.Target.parent_path(), errno, kept.Target);
        result.PutBack.emplace_back(kept.Target, kept.File);
    }
    std::vector<fs::path> changed = result.Removed;
    for (const auto& [target, kept] : result.PutBack) changed.push_back(target);
    SyncFoldersOf(changed);
    const bool didSomething = !result.Removed.empty() || !result.PutBack.empty();
    result.Outcome = damaged || didSomething ? Resumed::Recovered : Resumed::None;
    result.JournalDamaged = damaged;
    return result;
}

// Whether every folder of the journal's names can be read and, for a run that was not recorded,
// holds what the commit left: a name that held a file has it, or its kept file. A folder that is
// not there (a share not mounted yet: its mount point is empty) leaves the commit undecided.
std::optional<Resumption> FoldersUnready(const CommitJournalContent& journal, bool recorded) {
    for (const CommitJournalRecord& record : journal.Records) {
        const fs::path folder = record.Target.parent_path();
        if (const int error = OpenFolderError(folder); error != 0)
            return Undecided(Why::FolderUnavailable, folder, error);
        if (!recorded && record.Existed && !fs::exists(fs::symlink_status(record.Target)) &&
            !fs::exists(fs::symlink_status(ReplacingCommit::KeptName(record.Target, journal.Mark))))
            return Undecided(Why::FilesMissing, folder, ENOENT, record.Target);
    }
    return std::nullopt;
}

Resumption FromJournal(const CommitJournalContent& journal, const CommitRecords& records) {
    const bool recorded = records.Holds(journal.Mark);
    if (std::optional<Resumption> unready = FoldersUnready(journal, recorded)) return *unready;
    Resumption result;
    if (recorded) {
        for (const CommitJournalRecord& record : journal.Records) {
            if (!record.Existed) continue;
            const fs::path kept = ReplacingCommit::KeptName(record.Target, journal.Mark);
            if (::unlink(kept.c_str()) == 0) result.Removed.push_back(kept);
        }
        SyncFoldersOf(result.Removed);
        result.Outcome = Resumed::Dropped;
        return result;
    }
    std::vector<CommitName> names;
    for (const CommitJournalRecord& record : journal.Records)
        names.push_back({record.Target, record.Existed ? ReplacingCommit::KeptName(record.Target, journal.Mark) : fs::path(),
                         record.Placed});
    const PutBackResult putBack = PutNamesBack(names);
    if (!putBack.Whole) {
        const fs::path target = journal.Records.empty() ? fs::path() : journal.Records.front().Target;
        return Undecided(Why::PutBackFailed, target.parent_path(), errno, target);
    }
    result.Outcome = Resumed::RolledBack;
    result.PutBack = putBack.PutBack;
    result.Removed = putBack.Removed;
    result.LeftAlone = putBack.LeftAlone;
    return result;
}

void Merge(Resumption& into, Resumption&& from) {
    into.PutBack.insert(into.PutBack.end(), from.PutBack.begin(), from.PutBack.end());
    into.Removed.insert(into.Removed.end(), from.Removed.begin(), from.Removed.end());
}

}  // namespace

ReplacingCommit::Resumption ReplacingCommit::Resume(const fs::path& journal, const CommitRecords& records) {
    return Resume(UniqueFd(), journal, records);
}

ReplacingCommit::Resumption ReplacingCommit::Resume(UniqueFd opened, const fs::path& journal,
                                                    const CommitRecords& records) {
    const std::string tag = OwnerTag(journal);
    std::string bytes;
    for (int attempt = 0;; ++attempt) {
        if (attempt == kOpenAttempts) {
            Resumption busy;
            busy.Outcome = Resumed::Busy;
            return busy;
        }
        if (!opened) opened.Reset(::open(journal.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
        if (!opened) {
            if (errno != ENOENT) return Undecided(Why::JournalUnreadable, journal, errno);
            if (!records.Readable) return Undecided(Why::HistoryUnreadable, {}, 0);
            return FromKeptFiles(records, tag, false);
        }
        if (::flock(opened.get(), LOCK_EX | LOCK_NB) != 0) {
            Resumption busy;
            busy.Outcome = Resumed::Busy;
            return busy;
        }
        // Locked only now: a run of the same task may have finished this journal and started (or
        // ended) its own meanwhile. Only the file still at the path is this commit's journal.
        struct stat byFd {};
        struct stat byPath {};
        if (::fstat(opened.get(), &byFd) != 0 || ::lstat(journal.c_str(), &byPath) != 0 ||
            byFd.st_ino != byPath.st_ino || byFd.st_dev != byPath.st_dev) {
            opened.Reset();
            continue;
        }
        if (!ReadAllFrom(opened.get(), bytes)) return Undecided(Why::JournalUnreadable, journal, errno);
        break;
    }
    if (!records.Readable) return Undecided(Why::HistoryUnreadable, {}, 0);
    const std::optional<CommitJournalContent> content = ParseCommitJournal(bytes);
    Resumption result;
    if (content) {
        result = FromJournal(*content, records);
        // A journal cut short (a damaged disk block) names fewer files than its commit kept aside.
        if (result.Outcome != Resumed::Undecided) {
            std::vector<fs::path> leave;
            for (const auto& [target, kept] : result.LeftAlone) leave.push_back(kept);
            Resumption rest = FromKeptFiles(records, tag, false, leave);
            if (rest.Outcome == Resumed::Undecided) return rest;
            Merge(result, std::move(rest));
        }
    } else {
        result = FromKeptFiles(records, tag, true);
    }
    if (result.Outcome == Resumed::Undecided) return result;
    // Removed while still locked, so that no other run takes it up meanwhile.
    ::unlink(journal.c_str());
    SyncFolder(journal.parent_path());
    return result;
}

}  // namespace tw
