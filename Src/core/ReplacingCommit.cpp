#include "core/ReplacingCommit.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <random>

#include "platform/WriteAll.h"

namespace tw {

namespace {

namespace fs = std::filesystem;

// The journal: the mark, then one record per name, each ended by a NUL: 'E' and the path of a
// name that held a file before, 'N' and the path of one that did not. A record cut short by a
// kill belongs to a name that never changed.
constexpr char kExisted = 'E';
constexpr char kNew = 'N';

std::string NewMark() {
    std::random_device random;
    std::string mark;
    constexpr char kHex[] = "0123456789abcdef";
    for (int i = 0; i < 16; ++i) mark += kHex[random() & 15U];
    return mark;
}

bool IsRegularFile(const fs::path& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// Gives `target` the file kept at `kept` again. A rename between two links of one file changes
// nothing: then the target holds it already (the run ended before its new file took the name).
bool TakeBack(const fs::path& kept, const fs::path& target) {
    struct stat byKept {};
    struct stat byTarget {};
    if (::lstat(kept.c_str(), &byKept) == 0 && ::lstat(target.c_str(), &byTarget) == 0 &&
        byKept.st_ino == byTarget.st_ino && byKept.st_dev == byTarget.st_dev)
        return ::unlink(kept.c_str()) == 0;
    return ::rename(kept.c_str(), target.c_str()) == 0;
}

// A second link to the file at `target` under `kept`, holding its lock; on a file system without
// links the file is moved there instead (the rename that follows puts the new one in). False with
// errno set, and the target as it was.
bool KeepAside(const fs::path& target, const fs::path& kept, UniqueFd& held) {
    bool linked = ::link(target.c_str(), kept.c_str()) == 0;
    if (!linked) {
        if (errno != EPERM && errno != EOPNOTSUPP && errno != EMLINK) return false;
        if (::rename(target.c_str(), kept.c_str()) != 0) return false;
    }
    held = HoldFileLock(kept);
    if (held) return true;
    // Not held, not kept: the target must keep its file.
    const int error = errno;
    if (linked)
        ::unlink(kept.c_str());
    else
        ::rename(kept.c_str(), target.c_str());
    errno = error;
    return false;
}

// Gives the file at `from` the name `to` unless a file has that name (EEXIST then).
bool PlaceUnlessTaken(const fs::path& from, const fs::path& to) {
    if (::link(from.c_str(), to.c_str()) == 0) return true;
    if (errno != EPERM && errno != EOPNOTSUPP) return false;
    // No links here: the name is looked at first, which only a run of the same task could take.
    struct stat st {};
    if (::lstat(to.c_str(), &st) == 0) {
        errno = EEXIST;
        return false;
    }
    return ::rename(from.c_str(), to.c_str()) == 0;
}

void SyncFoldersOf(const std::vector<fs::path>& files) {
    std::vector<fs::path> folders;
    for (const fs::path& file : files)
        if (std::find(folders.begin(), folders.end(), file.parent_path()) == folders.end())
            folders.push_back(file.parent_path());
    for (const fs::path& folder : folders) SyncFolder(folder);
}

}  // namespace

ReplacingCommit::ReplacingCommit() : mark_(NewMark()) {}

fs::path ReplacingCommit::KeptName(const fs::path& target, const std::string& mark) {
    return target.string() + "." + mark + ".kept";
}

bool ReplacingCommit::StartJournal(const fs::path& journal) {
    // Made whole and locked under a name of its own first, so that whoever finds the journal finds
    // it held, with its mark.
    std::string temporary = (journal.parent_path() / ("." + journal.filename().string() + ".XXXXXX")).string();
    UniqueFd fd(::mkostemp(temporary.data(), O_CLOEXEC));
    if (!fd) return false;
    const std::string head = mark_ + '\0';
    const bool made = ::flock(fd.get(), LOCK_EX) == 0 && WriteAllBytes(fd.get(), head) && ::fsync(fd.get()) == 0 &&
                      PlaceUnlessTaken(temporary, journal);
    const int error = errno;
    ::unlink(temporary.c_str());
    if (!made) {
        errno = error;
        return false;
    }
    if (const int synced = SyncFolder(journal.parent_path()); synced != 0) {
        ::unlink(journal.c_str());
        errno = synced;
        return false;
    }
    journal_ = journal;
    journalFd_ = std::move(fd);
    return true;
}

bool ReplacingCommit::Journal(char kind, const fs::path& target) {
    if (!journalFd_) return true;
    const std::string record = kind + target.string() + '\0';
    return WriteAllBytes(journalFd_.get(), record) && ::fdatasync(journalFd_.get()) == 0;
}

bool ReplacingCommit::Put(DurableFile& file) {
    const fs::path target = file.Target();
    const bool existed = IsRegularFile(target);
    if (!Journal(existed ? kExisted : kNew, target)) return false;
    Named named{target, existed ? KeptName(target, mark_) : fs::path()};
    UniqueFd held;
    if (existed && !KeepAside(target, named.Kept, held)) return false;
    if (!file.Rename()) {
        // The earlier file is still at its name (a second link kept aside) or was moved aside.
        if (existed) {
            if (IsRegularFile(target))
                ::unlink(named.Kept.c_str());
            else
                ::rename(named.Kept.c_str(), target.c_str());
        }
        errno = file.Error();
        return false;
    }
    names_.push_back(std::move(named));
    held_.push_back(std::move(held));
    return true;
}

int ReplacingCommit::SyncFolders() {
    std::vector<fs::path> folders;
    for (const Named& named : names_) {
        const fs::path folder = named.Target.parent_path();
        if (std::find(folders.begin(), folders.end(), folder) != folders.end()) continue;
        folders.push_back(folder);
        if (const int error = SyncFolder(folder); error != 0) return error;
    }
    return 0;
}

bool ReplacingCommit::PutBack(const std::vector<Named>& names) {
    bool whole = true;
    std::vector<fs::path> targets;
    for (auto named = names.rbegin(); named != names.rend(); ++named) {
        targets.push_back(named->Target);
        if (named->Kept.empty()) {
            // The name held nothing before: the new file goes.
            if (IsRegularFile(named->Target)) ::unlink(named->Target.c_str());
        } else if (IsRegularFile(named->Kept)) {
            whole = TakeBack(named->Kept, named->Target) && whole;
        }
        // A name whose file was never kept aside (the run ended before) still holds it.
    }
    SyncFoldersOf(targets);
    return whole;
}

void ReplacingCommit::EndJournal() {
    if (journal_.empty()) return;
    // Removed while still locked, so that no other run takes it up meanwhile.
    ::unlink(journal_.c_str());
    SyncFolder(journal_.parent_path());
    journal_.clear();
    journalFd_.Reset();
}

void ReplacingCommit::RollBack() {
    const bool whole = PutBack(names_);
    names_.clear();
    held_.clear();
    if (whole) {
        EndJournal();
    } else {
        // The next run puts back what could not be put back now.
        journal_.clear();
        journalFd_.Reset();
    }
}

void ReplacingCommit::Drop() {
    for (const Named& named : names_)
        if (!named.Kept.empty()) ::unlink(named.Kept.c_str());
    names_.clear();
    held_.clear();
    EndJournal();
}

ReplacingCommit::Resumed ReplacingCommit::Resume(
    const fs::path& journal, const std::function<std::optional<bool>(const std::string& mark)>& recorded) {
    UniqueFd fd(::open(journal.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    if (!fd) return Resumed::None;
    if (::flock(fd.get(), LOCK_EX | LOCK_NB) != 0) return Resumed::Busy;
    std::string content;
    if (!ReadWholeFile(journal, content)) return Resumed::Undecided;
    const std::size_t markEnd = content.find('\0');
    if (markEnd == std::string::npos || markEnd == 0) return Resumed::Undecided;
    const std::string mark = content.substr(0, markEnd);
    std::vector<Named> names;
    for (std::size_t from = markEnd + 1, end = content.find('\0', from); end != std::string::npos;
         from = end + 1, end = content.find('\0', from)) {
        const std::string record = content.substr(from, end - from);
        if (record.size() < 2 || (record[0] != kExisted && record[0] != kNew)) return Resumed::Undecided;
        const fs::path target = record.substr(1);
        names.push_back({target, record[0] == kExisted ? KeptName(target, mark) : fs::path()});
    }
    const std::optional<bool> wasRecorded = recorded(mark);
    if (!wasRecorded) return Resumed::Undecided;
    if (*wasRecorded) {
        std::vector<fs::path> kept;
        for (const Named& named : names)
            if (!named.Kept.empty() && ::unlink(named.Kept.c_str()) == 0) kept.push_back(named.Kept);
        SyncFoldersOf(kept);
    } else if (!PutBack(names)) {
        return Resumed::Undecided;
    }
    ::unlink(journal.c_str());
    SyncFolder(journal.parent_path());
    return *wasRecorded ? Resumed::Dropped : Resumed::RolledBack;
}

}  // namespace tw
