/*
 * Reads a whole regular file into a string, and replaces a file so that a crash leaves either the
 * old or the new content. The bytes go to a hidden temporary file beside the target, which is
 * synced to disk and then renamed over the target. The folder is synced last so that the rename
 * itself lasts. TempFile ties the temporary's descriptor and name to scope, so every early return
 * closes and removes it.
 */
#include "core/AtomicFile.h"

#include "platform/WriteAll.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <vector>


namespace tw {

namespace {

// Closes the descriptor and, unless released, removes the temporary file.
class TempFile {
public:
    TempFile(int fd, std::string path) : fd_(fd), path_(std::move(path)) {}
    ~TempFile() {
        if (fd_ >= 0) ::close(fd_);
        if (!path_.empty()) ::unlink(path_.c_str());
    }
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;
    int fd() const { return fd_; }
    // The member is set to -1 before close is called, so the destructor never closes the
    // descriptor a second time, even when this close fails.
    bool Close() {
        const int fd = fd_;
        fd_ = -1;
        return ::close(fd) == 0;
    }
    // After the rename the temporary name no longer holds the file, so the destructor must not
    // unlink it.
    void Keep() { path_.clear(); }

private:
    int fd_;
    std::string path_;
};

void SyncFolder(const std::filesystem::path& folder) {
    // An empty folder means a bare file name, so the current directory is synced; failures are
    // ignored because the rename has already happened.
    const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

}  // namespace

bool ReadWholeFile(const std::filesystem::path& path, std::string& bytes) {
    // A folder opens as a stream on Linux and then throws on the first read.
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) return false;
    try {
        std::ifstream in(path, std::ios::binary);
        if (!in) return false;
        std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // Only bad() marks a read error; reaching the end of the file sets eof and fail, which are
        // expected here.
        if (in.bad()) return false;
        bytes.swap(content);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

bool WriteFileAtomically(const std::filesystem::path& path, const std::string& bytes) {
    if (path.filename().empty()) return false;
    // For "data/tasks.xml" the pattern is "data/.tasks.xml.XXXXXX", and mkostemp fills in the six
    // X.
    std::string pattern = (path.parent_path() / ("." + path.filename().string() + ".XXXXXX")).string();
    // mkostemp rewrites the name in place, so it needs a writable, NUL-ended buffer.
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    const int fd = ::mkostemp(name.data(), O_CLOEXEC);
    if (fd < 0) return false;
    TempFile temp(fd, name.data());
    // A replaced file keeps its permissions; a new one stays readable by its owner only.
    struct stat old {};
    if (::stat(path.c_str(), &old) == 0) ::fchmod(temp.fd(), old.st_mode & 07777);
    // Write, fsync and close all come before the rename, so the target never names data that is
    // not yet on disk.
    if (!WriteAllBytes(temp.fd(), bytes) || ::fsync(temp.fd()) != 0 || !temp.Close()) return false;
    if (::rename(name.data(), path.c_str()) != 0) return false;
    temp.Keep();
    SyncFolder(path.parent_path());
    return true;
}

}  // namespace tw
