/*
 * Reads what a file says about which program wrote it, without following links. BackupFileWriterOf
 * reads the file's first bytes once and picks a reader by signature. A gzip stream is decompressed
 * and searched for the backup header; a ZIP or a file named .zip or .exe is read for its archive
 * comment; any other file must begin with the header itself.
 */
#include "execution/delivery/BackupFileWriterOf.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <cerrno>
#include <string>

#include "kit/archives/ZipArchive.h"
#include "platform/TextCodec.h"
#include "platform/UniqueFd.h"

namespace tw {

namespace {

constexpr std::size_t kHeadBytes = 65536;

// The file's first bytes, read through a descriptor that follows no link; nothing when it is no
// regular file or cannot be read.
std::optional<std::string> HeadOf(const std::filesystem::path& file) {
    // O_NOFOLLOW refuses a link, and O_NONBLOCK keeps opening a FIFO from hanging; fstat then
    // checks the object that was actually opened, not the path.
    const UniqueFd fd(::open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    struct stat st {};
    if (!fd || ::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
    std::string head(kHeadBytes, '\0');
    std::size_t done = 0;
    // Reads until 65536 bytes or end of file, retrying on EINTR, so a 100-byte file gives a
    // 100-byte head.
    while (done < head.size()) {
        const ssize_t n = ::read(fd.get(), head.data() + done, head.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return std::nullopt;
        if (n == 0) break;
        done += static_cast<std::size_t>(n);
    }
    head.resize(done);
    return head;
}

// The writer named by the backup header that `text` holds first (an archive's first file).
std::optional<BackupFileWriter> WriterOfHeaderIn(std::string_view text) {
    const std::wstring_view product = kHeaderProductLine;
    // Searches for the product line up to and including its last space, encoded as CP437.
    const std::string start = WideToCp437(product.substr(0, product.rfind(L' ') + 1));
    const std::size_t at = text.find(start);
    if (at == std::string_view::npos) return std::nullopt;
    return WriterInText(text.substr(at));
}

std::optional<BackupFileWriter> WriterOfTarGz(const std::filesystem::path& file) {
    const UniqueFd fd(::open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    if (!fd) return std::nullopt;
    // gzclose closes the duplicate it was given, while UniqueFd still closes the original.
    gzFile gz = gzdopen(::dup(fd.get()), "rb");
    if (!gz) return std::nullopt;
    // Decompresses 4096 bytes beyond the head size, leaving room for tar's own header blocks
    // before the first file's bytes.
    std::string head(kHeadBytes + 4096, '\0');
    const int n = gzread(gz, head.data(), static_cast<unsigned>(head.size()));
    gzclose(gz);
    if (n <= 0) return std::nullopt;
    head.resize(static_cast<std::size_t>(n));
    return WriterOfHeaderIn(head);
}

}  // namespace

std::optional<BackupFileWriter> BackupFileWriterOf(const std::filesystem::path& file) {
    const std::optional<std::string> head = HeadOf(file);
    if (!head) return std::nullopt;
    if (head->starts_with("\x1f\x8b")) return WriterOfTarGz(file);
    const std::string name = file.filename().string();
    // A name ending in .zip or .exe is opened as an archive even without the "PK" signature.
    if (head->starts_with("PK") || name.ends_with(".zip") || name.ends_with(".exe")) {
        ZipArchive zip;
        if (!zip.Open(file, true)) return std::nullopt;
        const std::string comment = zip.Comment();
        zip.Discard();
        return WriterInText(comment);
    }
    // A backup file's header opens the file.
    if (!head->starts_with(WideToCp437(kHeaderProductLine.substr(0, 6)))) return std::nullopt;
    return WriterInText(*head);
}

}  // namespace tw
