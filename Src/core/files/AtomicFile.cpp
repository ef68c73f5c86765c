#include "core/files/AtomicFile.h"

#include "platform/WriteAll.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <fstream>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

namespace tw {

namespace {

// Closes the descriptor and, unless released, removes the temporary file.
class TempFile {
public:
    TempFile(int fd, std::string path) : fd_(fd), path_(std::move(path)) {}
    ~TempFile() {
        // Removed while still locked, so that a clean-up never sees it unheld.
        if (!path_.empty()) ::unlink(path_.c_str());
        if (fd_ >= 0) ::close(fd_);
    }
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;
    int fd() const { return fd_; }
    bool Close() {
        const int fd = fd_;
        fd_ = -1;
        return ::close(fd) == 0;
    }
    void Keep() { path_.clear(); }

private:
    int fd_;
    std::string path_;
};

constexpr std::string_view kPartSuffix = ".part";

// Creates "<target>.XXXXXX.part" with mode 0600 and returns it open, or -1 with errno.
int CreatePartFile(const std::filesystem::path& target, std::filesystem::path& created) {
    std::string name = target.string() + ".XXXXXX.part";
    const int fd = ::mkostemps(name.data(), 5, O_CLOEXEC);
    if (fd >= 0) created = name;
    return fd;
}

}  // namespace

// A clean-up that took the new file before the lock leaves nothing at the name to hold.
UniqueFd HoldFileLock(const std::filesystem::path& file) {
    UniqueFd held(::open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    if (!held) return held;
    struct stat byFd {};
    struct stat byName {};
    if (::flock(held.get(), LOCK_EX) != 0 || ::fstat(held.get(), &byFd) != 0 || ::lstat(file.c_str(), &byName) != 0 ||
        byFd.st_ino != byName.st_ino || byFd.st_dev != byName.st_dev) {
        held.Reset();
        errno = ENOENT;
    }
    return held;
}

namespace {

// "<name>.XXXXXX.part": the names CreatePartFile makes.
bool IsPartFileName(const std::string& name) {
    constexpr std::size_t kRandom = 6;
    if (name.size() < kRandom + 2 + kPartSuffix.size() || !name.ends_with(kPartSuffix)) return false;
    const std::size_t random = name.size() - kPartSuffix.size() - kRandom;
    if (name[random - 1] != '.') return false;
    for (std::size_t i = random; i < random + kRandom; ++i)
        if (!std::isalnum(static_cast<unsigned char>(name[i]))) return false;
    return true;
}

// The name a ".part" file was to take: "<name>" of "<name>.XXXXXX.part".
std::string PartTarget(const std::string& name) { return name.substr(0, name.size() - kPartSuffix.size() - 7); }

// The ".part" file that the ZIP library writes "<part>.xxxxxx" for before it renames that over the
// ".part" file (the self-extracting archive's "<part>.twpart" has the same shape); empty for any
// other name.
std::string LibraryTemporaryOwner(const std::string& name) {
    constexpr std::size_t kRandom = 6;
    if (name.size() <= kRandom + 1 || name[name.size() - kRandom - 1] != '.') return {};
    for (std::size_t i = name.size() - kRandom; i < name.size(); ++i)
        if (!std::isalnum(static_cast<unsigned char>(name[i]))) return {};
    std::string owner = name.substr(0, name.size() - kRandom - 1);
    return IsPartFileName(owner) ? owner : std::string();
}

// A new temporary file beside the target, locked for as long as this process holds it: a
// start-up clean-up removes only the unlocked ones, which a killed save left behind.
int CreateLockedTempFile(const std::filesystem::path& path, std::string& tempPath) {
    const std::string pattern = (path.parent_path() / ("." + path.filename().string() + ".XXXXXX")).string();
    for (int attempt = 0; attempt < 5; ++attempt) {
        std::vector<char> name(pattern.begin(), pattern.end());
        name.push_back('\0');
        const int fd = ::mkostemp(name.data(), O_CLOEXEC);
        if (fd < 0) return -1;
        // A clean-up may have taken the new file before the lock: then it is gone and
        // another name is tried.
        struct stat byFd {};
        struct stat byName {};
        if (::flock(fd, LOCK_EX) == 0 && ::fstat(fd, &byFd) == 0 && ::stat(name.data(), &byName) == 0 &&
            byFd.st_ino == byName.st_ino && byFd.st_dev == byName.st_dev) {
            tempPath = name.data();
            return fd;
        }
        ::close(fd);
    }
    return -1;
}

bool IsSaveTempName(const std::string& name) {
    if (name.size() < 9 || name[0] != '.' || name[name.size() - 7] != '.') return false;
    for (std::size_t i = name.size() - 6; i < name.size(); ++i)
        if (!std::isalnum(static_cast<unsigned char>(name[i]))) return false;
    return true;
}

// Removes the file when no process holds its lock.
bool RemoveIfUnheld(const std::filesystem::path& file) {
    const int fd = ::open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    bool removed = false;
    struct stat byFd {};
    struct stat byName {};
    if (::fstat(fd, &byFd) == 0 && S_ISREG(byFd.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0 &&
        ::lstat(file.c_str(), &byName) == 0 && byFd.st_ino == byName.st_ino && byFd.st_dev == byName.st_dev)
        removed = ::unlink(file.c_str()) == 0;
    ::close(fd);
    return removed;
}

// Whether a running write holds the file's lock (a file that is not there is held by none).
bool IsHeld(const std::filesystem::path& file) {
    const UniqueFd fd(::open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (!fd) return false;
    if (::flock(fd.get(), LOCK_EX | LOCK_NB) == 0) return false;
    return errno == EWOULDBLOCK;
}

// Removes the ZIP library's temporary file when no write holds the ".part" file it belongs to:
// the library does not lock it, but the writer holds that ".part" file for as long as it writes.
bool RemoveIfOwnerUnheld(const std::filesystem::path& file, const std::filesystem::path& owner) {
    struct stat st {};
    if (IsHeld(owner) || ::lstat(file.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
    return ::unlink(file.c_str()) == 0;
}

}  // namespace

int SyncFolder(const std::filesystem::path& folder) {
    const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return errno;
    int error = ::fsync(fd) == 0 || errno == EINVAL ? 0 : errno;
    if (::close(fd) != 0 && error == 0 && errno != EINTR) error = errno;
    return error;
}

bool ReadWholeFile(const std::filesystem::path& path, std::string& bytes) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat status {};
    // A folder opens too on Linux, and fails only at its first read.
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        ::close(fd);
        return false;
    }
    // Read at the size the file has (the data files run to many megabytes: no growth by
    // doubling), and on to the end should it have grown meanwhile.
    std::string content;
    content.resize(static_cast<std::size_t>(status.st_size));
    std::size_t filled = 0;
    bool ok = true;
    for (;;) {
        if (filled == content.size()) content.resize(content.size() + 65536);
        const ssize_t n = ::read(fd, content.data() + filled, content.size() - filled);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) ok = false;
        if (n <= 0) break;
        filled += static_cast<std::size_t>(n);
    }
    ::close(fd);
    if (!ok) return false;
    content.resize(filled);
    bytes.swap(content);
    return true;
}

bool WriteFileAtomically(const std::filesystem::path& path, const std::string& bytes) {
    if (path.filename().empty()) return false;
    std::string tempPath;
    const int fd = CreateLockedTempFile(path, tempPath);
    if (fd < 0) return false;
    TempFile temp(fd, tempPath);
    // A replaced file keeps its permissions; a new one stays readable by its owner only.
    struct stat old {};
    if (::stat(path.c_str(), &old) == 0) ::fchmod(temp.fd(), old.st_mode & 07777);
    if (!WriteAllBytes(temp.fd(), bytes) || ::fsync(temp.fd()) != 0) return false;
    // Renamed while still locked, so that no clean-up can take it first.
    if (::rename(tempPath.c_str(), path.c_str()) != 0) return false;
    temp.Keep();
    temp.Close();
    SyncFolder(path.parent_path());
    return true;
}

DurableFile::DurableFile(DurableFile&& other) noexcept
    : fd_(std::move(other.fd_)),
      held_(std::move(other.held_)),
      renamed_(other.renamed_),
      target_(std::move(other.target_)),
      temp_(std::exchange(other.temp_, {})),
      error_(other.error_),
      written_(std::exchange(other.written_, 0)),
      started_(std::exchange(other.started_, 0)) {}

DurableFile& DurableFile::operator=(DurableFile&& other) noexcept {
    if (this != &other) {
        Discard();
        fd_ = std::move(other.fd_);
        held_ = std::move(other.held_);
        renamed_ = other.renamed_;
        target_ = std::move(other.target_);
        temp_ = std::exchange(other.temp_, {});
        error_ = other.error_;
        written_ = std::exchange(other.written_, 0);
        started_ = std::exchange(other.started_, 0);
    }
    return *this;
}

bool DurableFile::Fail() {
    error_ = errno != 0 ? errno : EIO;
    return false;
}

bool DurableFile::HoldTemporary() {
    held_ = HoldFileLock(temp_);
    return held_.valid();
}

bool DurableFile::Create(const std::filesystem::path& target) {
    Discard();
    error_ = 0;
    renamed_ = false;
    target_ = target;
    written_ = started_ = 0;
    // A clean-up of another run may take the new file before it is held: another name then.
    for (int attempt = 0; attempt < 5; ++attempt) {
        const int fd = CreatePartFile(target, temp_);
        if (fd < 0) return Fail();
        fd_.Reset(fd);
        if (HoldTemporary()) return true;
        Fail();
        Discard();
    }
    return false;
}

bool DurableFile::Adopt(const std::filesystem::path& written, const std::filesystem::path& target, UniqueFd held) {
    Discard();
    error_ = 0;
    renamed_ = false;
    target_ = target;
    temp_ = written;
    const int fd = ::open(written.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return Fail();
    fd_.Reset(fd);
    // A second lock of this process on the same file would wait for the first for ever.
    struct stat byHold {};
    struct stat byFd {};
    if (held && ::fstat(held.get(), &byHold) == 0 && ::fstat(fd_.get(), &byFd) == 0 && byHold.st_ino == byFd.st_ino &&
        byHold.st_dev == byFd.st_dev) {
        held_ = std::move(held);
        return true;
    }
    held.Reset();
    if (!HoldTemporary()) return Fail();
    return true;
}

bool DurableFile::Write(std::string_view bytes) {
    errno = 0;
    if (!fd_) return Fail();
    // In slices the size of a cache: a write of megabytes at once costs the kernel several
    // times as much per byte as the same bytes in slices.
    constexpr std::size_t kSliceBytes = std::size_t{64} << 10;
    while (!bytes.empty()) {
        const std::string_view slice = bytes.substr(0, kSliceBytes);
        if (!WriteAllBytes(fd_.get(), slice)) return Fail();
        bytes.remove_prefix(slice.size());
        written_ += slice.size();
    }
    // The disk starts on what is written while the rest is made, so that the sync at the end
    // waits for the last few megabytes only. A failure here shows again at that sync.
    constexpr std::uint64_t kStartEveryBytes = std::uint64_t{8} << 20;
    if (written_ - started_ >= kStartEveryBytes) {
        ::sync_file_range(fd_.get(), static_cast<off_t>(started_), static_cast<off_t>(written_ - started_),
                          SYNC_FILE_RANGE_WRITE);
        started_ = written_;
    }
    return true;
}

bool DurableFile::Finish() {
    if (!fd_) return true;
    errno = 0;
    if (::fsync(fd_.get()) != 0) return Fail();
    // A close that reports an error may have lost written data (a network file system).
    if (::close(fd_.release()) != 0 && errno != EINTR) return Fail();
    return true;
}

bool DurableFile::Rename() {
    if (temp_.empty()) {
        error_ = ENOENT;
        return false;
    }
    if (!Finish()) return false;
    errno = 0;
    if (::rename(temp_.c_str(), target_.c_str()) != 0) return Fail();
    temp_.clear();
    held_.Reset();
    renamed_ = true;
    return true;
}

bool DurableFile::Commit() {
    if (!Rename()) return false;
    if (const int error = SyncFolder(target_.parent_path()); error != 0) {
        error_ = error;
        return false;
    }
    return true;
}

void DurableFile::Discard() {
    fd_.Reset();
    // Removed while still held, so that a clean-up never sees it unheld.
    if (!temp_.empty()) ::unlink(temp_.c_str());
    temp_.clear();
    held_.Reset();
}

std::string DurableFile::ErrorText() const { return std::generic_category().message(error_); }

std::filesystem::path TemporaryPathBeside(const std::filesystem::path& target, UniqueFd& held) {
    std::filesystem::path created;
    const int fd = CreatePartFile(target, created);
    if (fd < 0) return {};
    ::close(fd);
    held = HoldFileLock(created);
    if (!held) {
        const int error = errno;
        ::unlink(created.c_str());
        errno = error;
        return {};
    }
    return created;
}

int RemoveAbandonedPartFiles(const std::filesystem::path& folder, const PartFileOwner& owned) {
    namespace fs = std::filesystem;
    int removed = 0;
    const auto ownedTarget = [&owned](const fs::path& level, const std::string& part, const fs::path& file) {
        return !owned || owned(level / PartTarget(part), file);
    };
    const auto removeIn = [&](const fs::path& level, std::vector<fs::path>* subfolders) {
        std::error_code ec;
        for (fs::directory_iterator it(level, ec), end; !ec && it != end; it.increment(ec)) {
            if (it->is_symlink(ec)) continue;
            if (subfolders && it->is_directory(ec)) subfolders->push_back(it->path());
            if (!it->is_regular_file(ec)) continue;
            const std::string name = it->path().filename().string();
            if (IsPartFileName(name)) {
                if (ownedTarget(level, name, it->path()) && RemoveIfUnheld(it->path())) ++removed;
            } else if (const std::string owner = LibraryTemporaryOwner(name); !owner.empty()) {
                if (ownedTarget(level, owner, it->path()) && RemoveIfOwnerUnheld(it->path(), level / owner)) ++removed;
            }
        }
    };
    std::vector<fs::path> subfolders;
    removeIn(folder, &subfolders);
    for (const fs::path& subfolder : subfolders) removeIn(subfolder, nullptr);
    return removed;
}

int RemoveAbandonedSaveFiles(const std::filesystem::path& folder) {
    namespace fs = std::filesystem;
    int removed = 0;
    std::error_code ec;
    fs::recursive_directory_iterator it(folder, fs::directory_options::none, ec);
    for (const fs::recursive_directory_iterator end; !ec && it != end; it.increment(ec)) {
        if (it->is_symlink(ec) || !it->is_regular_file(ec)) continue;
        if (IsSaveTempName(it->path().filename().string()) && RemoveIfUnheld(it->path())) ++removed;
    }
    return removed;
}

}  // namespace tw
