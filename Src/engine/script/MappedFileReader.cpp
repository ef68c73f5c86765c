#include "engine/script/MappedFileReader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <new>

#include "platform/PathText.h"

namespace {

// Reads exactly `length` bytes at `offset`; false on an error or when the file ends first.
bool ReadFully(int fd, std::uint64_t offset, char* data, std::uint64_t length) {
    while (length > 0) {
        const size_t step = static_cast<size_t>(std::min<std::uint64_t>(length, std::uint64_t{1} << 30));
        const ssize_t got = ::pread(fd, data, step, static_cast<off_t>(offset));
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return false;
        data += got;
        offset += static_cast<std::uint64_t>(got);
        length -= static_cast<std::uint64_t>(got);
    }
    return true;
}

}  // namespace

int CMappedFileReader::Open(const std::wstring& path) {
    Close();
    tw::UniqueFd fd(::open(tw::WideToPath(path).c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    if (!fd) return -1;
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) return -1;
    ::posix_fadvise(fd.get(), 0, 0, POSIX_FADV_SEQUENTIAL);
    file_ = std::move(fd);
    position_ = 0;
    size_ = static_cast<std::uint64_t>(st.st_size);
    return 0;
}

int CMappedFileReader::ReadView(std::uint64_t length, std::string& text) {
    // A file that shrank meanwhile fails instead of handing back a short view; the read below
    // also fails when the file ends before the view does.
    struct stat st {};
    if (::fstat(file_.get(), &st) != 0 || static_cast<std::uint64_t>(st.st_size) < position_ + length) return -1;
    try {
        // The caller's buffer is reused from view to view, so after the first view no memory
        // is allocated or touched for the first time.
        text.resize(static_cast<size_t>(length));
    } catch (const std::bad_alloc&) {
        return -1;
    }
    if (!ReadFully(file_.get(), position_, text.data(), length)) {
        text.clear();
        return -1;
    }
    position_ += length;
    return 0;
}

int CMappedFileReader::ReadChunk(std::string& text, std::uint32_t requested) {
    if (!file_) return -1;
    const std::uint64_t remaining = size_ - position_;
    if (remaining == 0) {
        text.clear();
        return 1;
    }
    const std::uint64_t wanted = std::max(requested, kGranularity);
    const std::uint64_t length =
        remaining < kGranularity ? remaining : std::min(wanted, remaining) / kGranularity * kGranularity;
    return ReadView(length, text);
}

int CMappedFileReader::ReadAll(std::string& text) {
    if (!file_) return -1;
    const std::uint64_t remaining = size_ - position_;
    if (remaining == 0) {
        text.clear();
        return 1;
    }
    if (remaining >= (std::uint64_t{1} << 32)) return -1;
    return ReadView(remaining, text);
}

int CMappedFileReader::Close() {
    const int fd = file_.release();
    if (fd >= 0 && ::close(fd) != 0) return 0;
    position_ = 0;
    size_ = 0;
    return 1;
}
