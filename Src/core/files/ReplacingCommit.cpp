#include "core/files/ReplacingCommit.h"

#include <fcntl.h>
#include <openssl/evp.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <random>

#include "core/files/CommitJournal.h"
#include "platform/WriteAll.h"

namespace tw {

namespace {

namespace fs = std::filesystem;

constexpr char kHex[] = "0123456789abcdef";
constexpr std::string_view kKeptSuffix = ".kept";

std::string NewMark() {
    std::random_device random;
    std::string mark;
    for (int i = 0; i < 16; ++i) mark += kHex[random() & 15U];
    return mark;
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

}  // namespace

bool CommitRecords::Holds(const std::string& mark) const {
    return std::find(Marks.begin(), Marks.end(), mark) != Marks.end();
}

ReplacingCommit::ReplacingCommit() : mark_(NewMark()) {}

fs::path ReplacingCommit::KeptName(const fs::path& target, const std::string& mark) {
    return target.string() + "." + mark + std::string(kKeptSuffix);
}

bool ReplacingCommit::IsKeptName(const fs::path& file, fs::path* target, std::string* mark) {
    const std::string name = file.filename().string();
    if (!name.ends_with(kKeptSuffix)) return false;
    const std::string rest = name.substr(0, name.size() - kKeptSuffix.size());
    const std::size_t dot = rest.find_last_of('.');
    if (dot == std::string::npos || dot == 0 || !IsCommitMark(rest.substr(dot + 1))) return false;
    if (target) *target = file.parent_path() / rest.substr(0, dot);
    if (mark) *mark = rest.substr(dot + 1);
    return true;
}

std::string ReplacingCommit::OwnerTag(const fs::path& journal) {
    // The folder of the journal is the task's own history folder: its path tells the task's
    // kept files apart from those of any other task, of this program or another data folder.
    const std::string folder = fs::absolute(journal).lexically_normal().parent_path().string();
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_Digest(folder.data(), folder.size(), digest, &length, EVP_sha256(), nullptr);
    std::string tag;
    for (unsigned int i = 0; i < 4 && i < length; ++i) {
        tag += kHex[digest[i] >> 4];
        tag += kHex[digest[i] & 15U];
    }
    return tag;
}

bool ReplacingCommit::StartJournal(const fs::path& journal) {
    mark_ = OwnerTag(journal) + NewMark();
    // Made whole and locked under a name of its own first, so that whoever finds the journal finds
    // it held, with its mark.
    std::string temporary = (journal.parent_path() / ("." + journal.filename().string() + ".XXXXXX")).string();
    UniqueFd fd(::mkostemp(temporary.data(), O_CLOEXEC));
    if (!fd) return false;
    const bool made = ::flock(fd.get(), LOCK_EX) == 0 && WriteAllBytes(fd.get(), CommitJournalHead(mark_)) &&
                      ::fsync(fd.get()) == 0 && PlaceUnlessTaken(temporary, journal);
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

bool ReplacingCommit::Journal(const Named& named) {
    if (!journalFd_) return true;
    const std::string record = CommitJournalRecordText({!named.Kept.empty(), named.Target, named.Placed});
    return WriteAllBytes(journalFd_.get(), record) && ::fdatasync(journalFd_.get()) == 0;
}

bool ReplacingCommit::Put(DurableFile& file) {
    const fs::path target = file.Target();
    const bool existed = IsRegularFileAt(target);
    // The file is whole before its identity is taken: a put-back later replaces only this file.
    if (file.IsOpen() && !file.Finish()) {
        errno = file.Error();
        return false;
    }
    Named named{target, existed ? KeptName(target, mark_) : fs::path(), FileIdentity::Of(file.TemporaryPath())};
    if (!named.Placed) return false;
    if (!Journal(named)) return false;
    UniqueFd held;
    if (existed && !KeepAside(target, named.Kept, held)) return false;
    if (!file.Rename()) {
        // The earlier file is still at its name (a second link kept aside) or was moved aside.
        if (existed) {
            if (IsRegularFileAt(target))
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

void ReplacingCommit::EndJournal() {
    if (journal_.empty()) return;
    // Removed while still locked, so that no other run takes it up meanwhile.
    ::unlink(journal_.c_str());
    SyncFolder(journal_.parent_path());
    journal_.clear();
    journalFd_.Reset();
}

PutBackResult ReplacingCommit::RollBack() {
    PutBackResult result = PutNamesBack(names_);
    names_.clear();
    held_.clear();
    if (result.Whole) {
        EndJournal();
    } else {
        // The next run puts back what could not be put back now.
        journal_.clear();
        journalFd_.Reset();
    }
    return result;
}

void ReplacingCommit::Drop() {
    for (const Named& named : names_)
        if (!named.Kept.empty()) ::unlink(named.Kept.c_str());
    names_.clear();
    held_.clear();
    EndJournal();
}

}  // namespace tw
