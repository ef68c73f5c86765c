/*
 * Builds and round-trips the identity of a regular file. Of opens the file without following links
 * and takes its device, inode, size and modification time from fstat. It adds a content mark: 32
 * hexadecimal characters from the first 16 bytes of a SHA-256 digest over up to 64 KiB at the
 * start and up to 64 KiB at the end. ToText and FromText turn an identity into one colon-separated
 * line and back, for storing in commit journals.
 */
#include "core/files/FileIdentity.h"

#include <fcntl.h>
#include <openssl/evp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <vector>

#include "platform/UniqueFd.h"

namespace tw {

namespace {

// Enough of each end to tell two backups apart (headers carry the run's time, ends its
// completion line), without reading a large file whole.
constexpr std::size_t kEndBytes = 65536;

// Fills `out` with exactly `count` bytes from `offset` and retries after signals; a read error or
// an early end of file (n == 0, as when the file shrank) gives false.
bool ReadAt(int fd, std::uint64_t offset, std::size_t count, std::vector<unsigned char>& out) {
    out.resize(count);
    std::size_t filled = 0;
    while (filled < count) {
        const ssize_t n = ::pread(fd, out.data() + filled, count - filled, static_cast<off_t>(offset + filled));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        filled += static_cast<std::size_t>(n);
    }
    return true;
}

std::optional<std::string> ContentMarkOf(int fd, std::uint64_t size) {
    std::vector<unsigned char> bytes;
    const std::size_t head = static_cast<std::size_t>(std::min<std::uint64_t>(size, kEndBytes));
    if (!ReadAt(fd, 0, head, bytes)) return std::nullopt;
    if (size > kEndBytes) {
        std::vector<unsigned char> tail;
        // Example: a 100000-byte file reads 65536 head bytes and then 34464 tail bytes from offset
        // 65536, so no byte is read twice; a 200000-byte file reads its last 65536 bytes from
        // offset 134464.
        const std::size_t count = static_cast<std::size_t>(std::min<std::uint64_t>(size - kEndBytes, kEndBytes));
        if (!ReadAt(fd, size - count, count, tail)) return std::nullopt;
        bytes.insert(bytes.end(), tail.begin(), tail.end());
    }
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (EVP_Digest(bytes.data(), bytes.size(), digest, &length, EVP_sha256(), nullptr) != 1) return std::nullopt;
    std::string mark;
    constexpr char kHex[] = "0123456789abcdef";
    for (unsigned int i = 0; i < 16 && i < length; ++i) {
        mark += kHex[digest[i] >> 4];
        mark += kHex[digest[i] & 15U];
    }
    return mark;
}

}  // namespace

std::string FileIdentity::ToText() const {
    char text[128];
    // The nanoseconds are padded to nine digits so that the time reads as a decimal; the last
    // colon separates the content mark.
    std::snprintf(text, sizeof text, "%" PRIu64 ":%" PRIu64 ":%" PRIu64 ":%" PRId64 ".%09" PRId64 ":", Device, Inode,
                  Size, ModifiedSeconds, ModifiedNanoseconds);
    return text + ContentMark;
}

std::optional<FileIdentity> FileIdentity::FromText(const std::string& text) {
    FileIdentity identity;
    int used = 0;
    // %n stores how many characters the five numbers took; the rest of the text must be a
    // non-empty lowercase hexadecimal mark.
    if (std::sscanf(text.c_str(), "%" SCNu64 ":%" SCNu64 ":%" SCNu64 ":%" SCNd64 ".%" SCNd64 ":%n", &identity.Device,
                    &identity.Inode, &identity.Size, &identity.ModifiedSeconds, &identity.ModifiedNanoseconds,
                    &used) != 5 ||
        used <= 0)
        return std::nullopt;
    identity.ContentMark = text.substr(static_cast<std::size_t>(used));
    if (identity.ContentMark.empty() || identity.ContentMark.find_first_not_of("0123456789abcdef") != std::string::npos)
        return std::nullopt;
    return identity;
}

std::optional<FileIdentity> FileIdentity::Of(const std::filesystem::path& path) {
    // O_NOFOLLOW makes a symbolic link fail to open, and O_NONBLOCK keeps a FIFO from blocking the
    // open before fstat rejects it.
    const UniqueFd fd(::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    struct stat st {};
    if (!fd || ::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
    FileIdentity identity;
    identity.Device = static_cast<std::uint64_t>(st.st_dev);
    identity.Inode = static_cast<std::uint64_t>(st.st_ino);
    identity.Size = static_cast<std::uint64_t>(st.st_size);
    identity.ModifiedSeconds = st.st_mtim.tv_sec;
    identity.ModifiedNanoseconds = st.st_mtim.tv_nsec;
    // The mark is read through the same descriptor that fstat saw, so both describe one file even
    // if the name changes meanwhile.
    std::optional<std::string> mark = ContentMarkOf(fd.get(), identity.Size);
    if (!mark) return std::nullopt;
    identity.ContentMark = std::move(*mark);
    return identity;
}

}  // namespace tw
