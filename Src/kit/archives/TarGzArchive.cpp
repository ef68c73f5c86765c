/*
 * Writes and reads gzip-compressed tar archives through libarchive. WriteFolder streams every
 * regular file below a folder into a GNU tar with gzip, and removes the archive on any failure.
 * ExtractTo walks the archive twice through Pass: a listing pass that refuses unsafe names and
 * types and sums the declared sizes, then a pass that writes into an ExtractionTarget, committed
 * only when the whole walk succeeds. ReadEachEntry instead feeds libarchive from zlib through
 * GzipStream, so that a bad gzip checksum or length becomes the reported reason, and it hands each
 * file entry to a visitor.
 */
#include "kit/archives/TarGzArchive.h"

#include <archive.h>
#include <archive_entry.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <memory>
#include <string_view>
#include <system_error>
#include <vector>

#include "kit/archives/ExtractionTarget.h"
#include "kit/archives/PartFile.h"
#include "kit/archives/SafeEntryName.h"
#include "kit/text/Utf8Locale.h"
#include "platform/PrivateFile.h"
#include "platform/UniqueFd.h"

namespace fs = std::filesystem;

namespace tw {
namespace {

constexpr std::size_t kBlock = 1 << 16;

struct ReadCloser {
    void operator()(archive* a) const { archive_read_free(a); }
};
struct WriteCloser {
    void operator()(archive* a) const { archive_write_free(a); }
};
struct EntryFree {
    void operator()(archive_entry* e) const { archive_entry_free(e); }
};
using ReadArchive = std::unique_ptr<archive, ReadCloser>;
using WriteArchive = std::unique_ptr<archive, WriteCloser>;
using Entry = std::unique_ptr<archive_entry, EntryFree>;

// The library's text, followed by the system's reason when it names none (a full disk says only
// "Write error").
std::string ErrorOf(archive* a) {
    const char* text = archive_error_string(a);
    std::string error = text ? text : "unknown error";
    // The system's reason is added only when the text lacks it: "Write error" with ENOSPC becomes
    // "Write error: No space left on device".
    if (const int number = archive_errno(a); number > 0) {
        const std::string reason = std::generic_category().message(number);
        if (error.find(reason) == std::string::npos) error += ": " + reason;
    }
    return error;
}

// The gzip stream of an archive read through zlib, which checks each member's checksum and
// length at its end, for the tar reader.
struct GzCloser {
    void operator()(gzFile_s* f) const { gzclose(f); }
};
// Holds the state shared by ReadGzip and ReadEachEntry. Block is reused, so the data handed to
// libarchive is valid only until the next read.
struct GzipStream {
    std::unique_ptr<gzFile_s, GzCloser> File;
    std::vector<char> Block = std::vector<char>(kBlock);
    std::string Error;
    int SystemError = 0;  // the system's, when the file could not be read

    // The bytes read into Block, 0 at the end, or -1 with Error set.
    la_ssize_t Read() {
        // errno is cleared so that its value after gzread belongs to this read alone.
        errno = 0;
        const int n = gzread(File.get(), Block.data(), static_cast<unsigned>(Block.size()));
        const int readError = errno;
        int code = Z_OK;
        const char* text = gzerror(File.get(), &code);
        // Z_ERRNO marks a failure of the file itself; when errno is 0 it is reported as EIO.
        if (code == Z_ERRNO) {
            SystemError = readError != 0 ? readError : EIO;
            Error = "cannot read it: " + std::generic_category().message(SystemError);
            return -1;
        }
        // A read of 0 is the end only when zlib reports no error; otherwise the stream was cut
        // short or damaged.
        if (n < 0 || (n == 0 && code != Z_OK)) {
            // zlib puts the name of the descriptor ("<fd:5>: ") before its reason.
            std::string_view reason = text ? text : "";
            if (reason.starts_with("<fd:") && reason.find(": ") != std::string_view::npos)
                reason.remove_prefix(reason.find(": ") + 2);
            Error =
                "it is cut short or damaged: " + std::string(reason.empty() ? "its gzip stream ends early" : reason);
            return -1;
        }
        return n;
    }
};

// Serves as libarchive's read callback, and state is the GzipStream given to archive_read_open.
// The error number is 0 because the text already holds the reason.
la_ssize_t ReadGzip(archive* a, void* state, const void** buffer) {
    auto* stream = static_cast<GzipStream*>(state);
    const la_ssize_t n = stream->Read();
    if (n < 0) archive_set_error(a, 0, "%s", stream->Error.c_str());
    *buffer = stream->Block.data();
    return n;
}

// The UTF-8 form is preferred. A missing name becomes empty, which SafeEntryPath refuses.
std::string EntryName(archive_entry* entry) {
    const char* utf8 = archive_entry_pathname_utf8(entry);
    if (utf8) return utf8;
    const char* raw = archive_entry_pathname(entry);
    return raw ? raw : "";
}

}  // namespace

bool TarGzArchive::Fail(std::string text) {
    error_ = std::move(text);
    return false;
}

bool TarGzArchive::Refuse(std::string text) {
    // refused_ marks a rejection of the archive's content, as opposed to a failure to read or
    // write it.
    refused_ = true;
    return Fail(std::move(text));
}

bool TarGzArchive::WriteFolder(const fs::path& folder, const fs::path& archivePath, const fs::path& shownAs) {
    const Utf8CharacterLocale utf8;
    const std::string shown = (shownAs.empty() ? archivePath : shownAs).string();
    // Cleared so that a failure that does not come from the system leaves it at 0.
    systemError_ = 0;
    const UniqueFd file = OpenPrivateFile(archivePath, O_WRONLY | O_TRUNC);
    if (!file) {
        systemError_ = errno;
        return Fail("Cannot create " + shown + ": " + std::generic_category().message(systemError_));
    }
    WriteArchive out(archive_write_new());
    if (!out) return Fail("Out of memory.");
    // A failure to write the archive, with the system's reason when it gave one.
    const auto writeFailure = [&](const std::string& what) {
        // A negative archive_errno is kept as 0.
        systemError_ = std::max(archive_errno(out.get()), 0);
        return Fail(what + shown + ": " + ErrorOf(out.get()));
    };
    if (archive_write_set_format_gnutar(out.get()) != ARCHIVE_OK ||
        archive_write_add_filter_gzip(out.get()) != ARCHIVE_OK ||
        archive_write_open_fd(out.get(), file.get()) != ARCHIVE_OK)
        return writeFailure("Cannot create ");

    std::error_code ec;
    // With no options, the walk does not descend through links to folders.
    fs::recursive_directory_iterator it(folder, fs::directory_options::none, ec);
    if (ec) return Fail("Cannot read the folder " + folder.string() + ": " + ec.message());
    std::vector<char> buffer(kBlock);
    bool ok = true;
    // Errors of the walk end the loop through ec and are reported after it.
    for (const fs::recursive_directory_iterator end; ok && it != end; it.increment(ec)) {
        if (ec) break;
        // Only regular files that are not links get entries, so empty folders are not stored.
        if (!it->is_regular_file(ec) || it->is_symlink(ec)) continue;
        UniqueFd in(::open(it->path().c_str(), O_RDONLY | O_CLOEXEC));
        struct stat st {};
        if (!in || ::fstat(in.get(), &st) != 0) {
            ok = Fail("Cannot read " + it->path().string() + ": " + std::generic_category().message(errno));
            break;
        }
        Entry entry(archive_entry_new());
        // Names are relative to the folder and use forward slashes: folder/a/b.sql becomes
        // "a/b.sql".
        archive_entry_set_pathname_utf8(entry.get(), it->path().lexically_relative(folder).generic_string().c_str());
        archive_entry_set_filetype(entry.get(), AE_IFREG);
        // Backups are their owner's alone, and so is a copy that tar unpacks.
        archive_entry_set_perm(entry.get(), 0600);
        // The size and the time come from fstat on the open descriptor.
        archive_entry_set_size(entry.get(), st.st_size);
        archive_entry_set_mtime(entry.get(), st.st_mtime, 0);
        if (archive_write_header(out.get(), entry.get()) != ARCHIVE_OK) {
            ok = writeFailure("Cannot write ");
            break;
        }
        for (;;) {
            const ssize_t n = ::read(in.get(), buffer.data(), buffer.size());
            if (n < 0) {
                ok = Fail("Cannot read " + it->path().string() + ": " + std::generic_category().message(errno));
            } else if (n == 0) {
                break;
            } else if (archive_write_data(out.get(), buffer.data(), static_cast<std::size_t>(n)) != n) {
                ok = writeFailure("Cannot write ");
            } else if (StopRequested(stop_)) {
                ok = Fail("Stopped");
            }
            if (!ok) break;
        }
    }
    if (ok && ec) ok = Fail("Cannot read the folder " + folder.string() + ": " + ec.message());
    // Close always runs, so that the gzip stream is finished; its failure is reported only when
    // nothing failed before.
    if (archive_write_close(out.get()) != ARCHIVE_OK && ok) ok = writeFailure("Cannot write ");
    if (!ok) fs::remove(archivePath, ec);
    return ok;
}

// One walk through the archive: checks every entry and lists it, or, with a target, writes it.
bool TarGzArchive::Pass(const fs::path& archivePath, ExtractionTarget* target, std::vector<fs::path>* entries,
                        std::uint64_t* declared) {
    ReadArchive in(archive_read_new());
    if (!in) return Fail("Out of memory.");
    // This walk reads the gzip through libarchive's own filter, in both the listing pass and the
    // writing pass.
    archive_read_support_filter_gzip(in.get());
    archive_read_support_format_tar(in.get());
    archive_read_support_format_gnutar(in.get());
    if (archive_read_open_filename(in.get(), archivePath.c_str(), kBlock) != ARCHIVE_OK)
        return Fail("Cannot open " + archivePath.string() + ": " + ErrorOf(in.get()));
    archive_entry* entry = nullptr;
    int count = 0;
    for (;;) {
        const int r = archive_read_next_header(in.get(), &entry);
        if (r == ARCHIVE_EOF) break;
        if (r != ARCHIVE_OK && r != ARCHIVE_WARN)
            return Fail("Cannot read " + archivePath.string() + ": " + ErrorOf(in.get()));
        ++count;
        const std::string name = EntryName(entry);
        const auto relative = SafeEntryPath(name);
        // The first unsafe name refuses the whole archive.
        if (!relative) return Refuse("Refused the entry \"" + name + "\": its name leaves the folder.");
        const auto type = archive_entry_filetype(entry);
        // Only plain files and folders pass; hard links and symbolic links are refused even when
        // typed as files.
        if ((type != AE_IFREG && type != AE_IFDIR) || archive_entry_hardlink(entry) || archive_entry_symlink(entry))
            return Refuse("Refused the entry \"" + name + "\": links and devices are not extracted.");
        if (StopRequested(stop_)) return Fail("Stopped");
        // Negative sizes count as 0. An entry without a size gets UINT64_MAX, which saturates the
        // declared total, so the free-space check in Open fails.
        const std::uint64_t size = archive_entry_size_is_set(entry)
                                       ? static_cast<std::uint64_t>(std::max<la_int64_t>(archive_entry_size(entry), 0))
                                       : UINT64_MAX;
        if (!target) {
            entries->push_back(*relative);
            // The sum saturates instead of wrapping: with 10 declared and an entry of UINT64_MAX -
            // 5, the total becomes UINT64_MAX.
            if (type == AE_IFREG) *declared += std::min(size, UINT64_MAX - *declared);
            if (archive_read_data_skip(in.get()) != ARCHIVE_OK)
                return Fail("Cannot read " + archivePath.string() + ": " + ErrorOf(in.get()));
            continue;
        }
        if (type == AE_IFDIR) {
            // Folders are made only in the writing pass, and the target tracks them so it can roll
            // them back.
            if (!target->MakeFolder(*relative)) return Fail(target->LastError());
            continue;
        }
        if (!target->BeginFile(*relative, size)) return Fail(target->LastError());
        const BlockReader read = [&](char* data, std::size_t size, std::string& text) -> std::int64_t {
            const la_ssize_t n = archive_read_data(in.get(), data, size);
            if (n < 0) text = "Cannot read " + archivePath.string() + ": " + ErrorOf(in.get());
            return n < 0 ? -1 : n;
        };
        std::string text;
        // Each block goes through the target's Writer, which bounds it by the declared size and by
        // the free space.
        if (!PumpBlocks(read, target->Writer(), stop_, text)) return Fail(std::move(text));
        if (!target->EndFile()) return Fail(target->LastError());
    }
    // An archive that reaches its end before any header is refused.
    if (count == 0) return Fail(archivePath.string() + " holds no tar archive.");
    return true;
}

bool TarGzArchive::ReadEachEntry(const fs::path& archivePath, const EntryVisitor& visit) {
    const Utf8CharacterLocale utf8;
    // Cleared so that only a failure of the file itself leaves a system error number.
    readSystemError_ = 0;
    UniqueFd raw(::open(archivePath.c_str(), O_RDONLY | O_CLOEXEC));
    if (!raw) {
        readSystemError_ = errno;
        return Fail("cannot open it: " + std::generic_category().message(readSystemError_));
    }
    // zlib would read a file without the gzip magic as it stands.
    unsigned char magic[2] = {0, 0};
    if (::pread(raw.get(), magic, 2, 0) != 2 || magic[0] != 0x1f || magic[1] != 0x8b)
        return Fail("it is not a gzip file");
    GzipStream stream;
    // gzdopen takes over the descriptor, and GzCloser closes it with the stream.
    stream.File.reset(gzdopen(raw.release(), "rb"));
    if (!stream.File) return Fail("cannot open it: out of memory");
    // in is declared after stream and so is destroyed first, while the callback's state still
    // exists.
    ReadArchive in(archive_read_new());
    if (!in) return Fail("Out of memory.");
    archive_read_support_format_tar(in.get());
    archive_read_support_format_gnutar(in.get());
    // A damaged gzip stream is the reason, not what the tar reader made of it.
    const auto readFailure = [&] {
        // stream.Error is empty unless zlib failed, so libarchive's text is used only for faults
        // in the tar itself.
        readSystemError_ = stream.SystemError;
        return !stream.Error.empty() ? stream.Error : "cannot read it: " + ErrorOf(in.get());
    };
    if (archive_read_open(in.get(), &stream, nullptr, ReadGzip, nullptr) != ARCHIVE_OK) return Fail(readFailure());
    archive_entry* entry = nullptr;
    for (;;) {
        const int r = archive_read_next_header(in.get(), &entry);
        if (r == ARCHIVE_EOF) break;
        if (r != ARCHIVE_OK && r != ARCHIVE_WARN) return Fail(readFailure());
        const std::string name = EntryName(entry);
        const auto type = archive_entry_filetype(entry);
        // Folders are passed over; any type other than a plain file ends the walk.
        if (type == AE_IFDIR) continue;
        if (type != AE_IFREG || archive_entry_hardlink(entry) || archive_entry_symlink(entry))
            return Fail("its entry \"" + name + "\" is a link or device");
        const BlockReader read = [&](char* data, std::size_t size, std::string& text) -> std::int64_t {
            const la_ssize_t n = archive_read_data(in.get(), data, size);
            if (n < 0) {
                readSystemError_ = stream.SystemError;
                text =
                    !stream.Error.empty() ? stream.Error : "cannot read its entry " + name + ": " + ErrorOf(in.get());
            }
            return n < 0 ? -1 : n;
        };
        std::string text;
        // A visitor that returns false ends the walk with its text; reading the entry's bytes is
        // up to the visitor.
        if (!visit(name, read, text)) return Fail(std::move(text));
    }
    // The tar ends before the gzip stream does: its checksum and length come last.
    for (la_ssize_t n = stream.Read(); n != 0; n = stream.Read()) {
        // Draining the stream to its end lets zlib check the trailer; a mismatch comes back as -1
        // with the stream's text.
        if (n < 0) return Fail(stream.Error);
        if (StopRequested(stop_)) return Fail("Stopped");
    }
    return true;
}

bool TarGzArchive::ExtractTo(const fs::path& archivePath, const fs::path& folder) {
    const Utf8CharacterLocale utf8;
    // Cleared so that the flag describes only this extraction.
    refused_ = false;
    // The first pass only reads the headers, so that a refused entry anywhere in the archive
    // stops the unpacking before a single file is written.
    std::vector<fs::path> entries;
    std::uint64_t declared = 0;
    if (!Pass(archivePath, nullptr, &entries, &declared)) return false;
    // On any return before Commit, the target's destructor removes what it made.
    ExtractionTarget target(folder, freeSpaceMargin_);
    if (!target.Open(entries, declared)) return Fail(target.LastError());
    // The second pass opens the archive again from its start.
    if (!Pass(archivePath, &target, nullptr, nullptr)) return false;
    target.Commit();
    return true;
}

}  // namespace tw
