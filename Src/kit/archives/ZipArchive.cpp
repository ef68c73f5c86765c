/*
 * Wraps libzip to build zip archives, inspect and test passwords on existing ones, stream their
 * entries to a visitor, and unpack them into an ExtractionTarget. Create or Open sets the shared
 * handle `archive_`, which AddFile, AddFolder, SetComment, TestPassword and ExtractTo need. Close
 * writes the archive, and Discard drops it along with any empty file that Create made.
 * ReadEachEntry opens and discards its own handle, so an archive opened earlier is dropped first.
 * Every handle gets `stop_` as its libzip cancel callback, and the read loops also check it
 * between blocks.
 */
#include "kit/archives/ZipArchive.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <system_error>
#include <utility>
#include <vector>

#include "kit/archives/ExtractionTarget.h"
#include "kit/archives/PartFile.h"
#include "kit/archives/SafeEntryName.h"
#include "platform/CallbackGuard.h"
#include "platform/PrivateFile.h"
#include "platform/UniqueFd.h"

namespace fs = std::filesystem;

namespace tw {
namespace {

// The 64 KiB buffer ReadWholeEntry uses when it reads an entry only to check it.
constexpr std::size_t kBlock = 1 << 16;

// Maps the class's encryption choice to libzip's method constant; None, and any value outside the
// listed cases, ends at ZIP_EM_NONE.
zip_uint16_t LibzipMethod(ZipEncryption method) {
    switch (method) {
        case ZipEncryption::Classic:
            return ZIP_EM_TRAD_PKWARE;
        case ZipEncryption::Aes128:
            return ZIP_EM_AES_128;
        case ZipEncryption::Aes192:
            return ZIP_EM_AES_192;
        case ZipEncryption::Aes256:
            return ZIP_EM_AES_256;
        case ZipEncryption::None:
            break;
    }
    return ZIP_EM_NONE;
}

// The message is copied into a std::string before zip_error_fini releases the error that owns it.
std::string OpenErrorText(int code) {
    zip_error_t error;
    zip_error_init_with_code(&error, code);
    std::string text = zip_error_strerror(&error);
    zip_error_fini(&error);
    return text;
}

// libzip calls this with the registered state, here a pointer to `stop_`; a nonzero return makes
// libzip abandon the work in progress.
int CancelRequested(zip*, void* state) {
    const auto* stop = static_cast<const StopCheck*>(state);
    return StopRequested(*stop) ? 1 : 0;
}

// Unix-made entries keep st_mode in the upper 16 bits of the external attributes. For example,
// 0120777 << 16 gives S_IFLNK and is refused. Entries from other systems, attributes that cannot
// be read, and a zero type all pass.
bool IsRefusedType(zip* archive, zip_uint64_t index) {
    zip_uint8_t opsys = 0;
    zip_uint32_t attributes = 0;
    if (zip_file_get_external_attributes(archive, index, 0, &opsys, &attributes) != 0) return false;
    if (opsys != ZIP_OPSYS_UNIX) return false;
    const mode_t mode = attributes >> 16;
    const mode_t type = mode & S_IFMT;
    return type != 0 && type != S_IFREG && type != S_IFDIR;
}

}  // namespace

// An archive that was created but never closed is dropped, together with the empty file made for
// it.
ZipArchive::~ZipArchive() { Discard(); }

bool ZipArchive::Fail(std::string text) {
    error_ = std::move(text);
    return false;
}

// Appends libzip's latest error on the open handle, or "no archive" when there is none.
bool ZipArchive::FailFromArchive(const std::string& what) {
    return Fail(what + ": " + (archive_ ? zip_strerror(archive_) : "no archive"));
}

// Discard comes first, so a handle left open by an earlier Create or Open goes, with its file.
bool ZipArchive::Create(const fs::path& path, const fs::path& shownAs) {
    Discard();
    shownPath_ = shownAs.empty() ? path : shownAs;
    systemError_ = 0;
    // The library writes the archive beside the file and gives it the mode of the file it
    // replaces, or a mode readable by everybody when there is none: a private file must be
    // there first.
    bool created = false;
    if (!OpenPrivateFile(path, O_WRONLY, &created)) {
        systemError_ = errno;
        return Fail("Cannot create the archive " + shownPath_.string() + ": " +
                    std::generic_category().message(systemError_));
    }
    // Only a file this call made is remembered for removal; an existing file opened here stays on
    // failure.
    if (created) createdPath_ = path;
    int code = 0;
    archive_ = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    if (!archive_) {
        Discard();
        return Fail("Cannot create the archive " + shownPath_.string() + ": " + OpenErrorText(code));
    }
    // The callback keeps a pointer to `stop_`, so a later SetStopCheck changes what this handle
    // checks.
    zip_register_cancel_callback_with_state(archive_, (GuardedCallback<&CancelRequested, 1>), nullptr, &stop_);
    return true;
}

// Without readOnly, changes made to the archive are written by Close.
bool ZipArchive::Open(const fs::path& path, bool readOnly, const fs::path& shownAs) {
    Discard();
    shownPath_ = shownAs.empty() ? path : shownAs;
    systemError_ = 0;
    int code = 0;
    archive_ = zip_open(path.c_str(), readOnly ? ZIP_RDONLY : 0, &code);
    if (!archive_) return Fail("Cannot open the archive " + shownPath_.string() + ": " + OpenErrorText(code));
    zip_register_cancel_callback_with_state(archive_, (GuardedCallback<&CancelRequested, 1>), nullptr, &stop_);
    if (!readPassword_.empty()) zip_set_default_password(archive_, readPassword_.c_str());
    return true;
}

// Only stored here. Each later AddFile applies it to its entry, and entries added before are not
// changed.
void ZipArchive::SetEncryption(ZipEncryption method, std::string password) {
    encryption_ = method;
    encryptPassword_ = std::move(password);
}

// An empty password clears libzip's default (nullptr) rather than setting an empty one.
void ZipArchive::SetPassword(std::string password) {
    readPassword_ = std::move(password);
    if (archive_) zip_set_default_password(archive_, readPassword_.empty() ? nullptr : readPassword_.c_str());
}

bool ZipArchive::SetComment(const std::string& comment) {
    if (!archive_) return Fail("No archive is open.");
    // The zip comment length field holds 16 bits, so 65535 bytes is the most.
    if (comment.size() > 0xFFFF) return Fail("The archive comment is too long.");
    if (zip_set_archive_comment(archive_, comment.data(), static_cast<zip_uint16_t>(comment.size())) != 0)
        return FailFromArchive("Cannot set the archive comment");
    return true;
}

std::string ZipArchive::Comment() const {
    if (!archive_) return {};
    int length = 0;
    // The bytes come as stored, and the returned length is used, so a comment holding NUL bytes
    // comes back whole.
    const char* text = zip_get_archive_comment(archive_, &length, ZIP_FL_ENC_RAW);
    return text ? std::string(text, static_cast<std::size_t>(length)) : std::string();
}

bool ZipArchive::AddFile(const fs::path& file, const std::string& entryName) {
    if (!archive_) return Fail("No archive is open.");
    // Start 0 and length 0 take the whole file; libzip reads its data when Close writes the
    // archive.
    zip_source_t* source = zip_source_file(archive_, file.c_str(), 0, 0);
    if (!source) return FailFromArchive("Cannot read " + file.string());
    // An entry of the same name is replaced. When adding fails, libzip has not taken the source,
    // so it is freed here.
    const zip_int64_t index = zip_file_add(archive_, entryName.c_str(), source, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE);
    if (index < 0) {
        zip_source_free(source);
        return FailFromArchive("Cannot add " + entryName);
    }
    const auto at = static_cast<zip_uint64_t>(index);
    // Level 0 stores the entry, and 1 to 9 deflate at that level; any other value deflates at 6
    // (for example, 12 gives 6).
    const bool store = level_ == 0;
    const int level = (level_ >= 1 && level_ <= 9) ? level_ : 6;
    if (zip_set_file_compression(archive_, at, store ? ZIP_CM_STORE : ZIP_CM_DEFLATE,
                                 store ? 0 : static_cast<zip_uint32_t>(level)) != 0)
        return FailFromArchive("Cannot set the compression of " + entryName);
    // The password and method come from the latest SetEncryption.
    if (encryption_ != ZipEncryption::None &&
        zip_file_set_encryption(archive_, at, LibzipMethod(encryption_), encryptPassword_.c_str()) != 0)
        return FailFromArchive("Cannot encrypt " + entryName);
    return true;
}

// is_regular_file follows links, so is_symlink is checked too; a link to a regular file is
// skipped. Names are relative with '/' separators: folder /a and file /a/b/c.txt give "b/c.txt".
bool ZipArchive::AddFolder(const fs::path& folder) {
    if (!archive_) return Fail("No archive is open.");
    std::error_code ec;
    fs::recursive_directory_iterator it(folder, fs::directory_options::none, ec);
    if (ec) return Fail("Cannot read the folder " + folder.string() + ": " + ec.message());
    for (const fs::recursive_directory_iterator end; it != end; it.increment(ec)) {
        if (ec) return Fail("Cannot read the folder " + folder.string() + ": " + ec.message());
        if (!it->is_regular_file(ec) || it->is_symlink(ec)) continue;
        const std::string name = it->path().lexically_relative(folder).generic_string();
        if (!AddFile(it->path(), name)) return false;
    }
    // Catches an error from the last increment, which ends the loop before the check at its top
    // runs.
    if (ec) return Fail("Cannot read the folder " + folder.string() + ": " + ec.message());
    return true;
}

// On failure, the system error number is kept only when libzip reports a system error. When a stop
// was asked for, the message says "Stopped".
bool ZipArchive::Close() {
    if (!archive_) return Fail("No archive is open.");
    if (zip_close(archive_) != 0) {
        const zip_error_t* error = zip_get_error(archive_);
        systemError_ = zip_error_system_type(error) == ZIP_ET_SYS ? zip_error_code_system(error) : 0;
        const bool ok =
            FailFromArchive(StopRequested(stop_) ? "Stopped" : "Cannot write the archive " + shownPath_.string());
        Discard();
        return ok;
    }
    // zip_close has freed the handle. Clearing createdPath_ keeps a later Discard from unlinking
    // the written archive.
    archive_ = nullptr;
    createdPath_.clear();
    return true;
}

// Pending changes are thrown away; the file on disk is untouched unless Create made it.
void ZipArchive::Discard() {
    if (archive_) zip_discard(archive_);
    archive_ = nullptr;
    // The empty file made for an archive that was never written goes too.
    if (!createdPath_.empty()) ::unlink(createdPath_.c_str());
    createdPath_.clear();
}

// Entries whose stat fails, or that report no encryption method, are passed over.
bool ZipArchive::IsPasswordProtected() const {
    if (!archive_) return false;
    const zip_int64_t count = zip_get_num_entries(archive_, 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        zip_stat_t st;
        if (zip_stat_index(archive_, static_cast<zip_uint64_t>(i), 0, &st) == 0 &&
            (st.valid & ZIP_STAT_ENCRYPTION_METHOD) && st.encryption_method != ZIP_EM_NONE)
            return true;
    }
    return false;
}

// Reads the entry and throws the data away, so the password, the decompression and the checksum
// are all exercised. errorCode gets libzip's code so the caller can tell a wrong password from
// damage. The stop is checked after each nonempty block.
bool ZipArchive::ReadWholeEntry(std::int64_t index, int& errorCode) {
    errorCode = ZIP_ER_OK;
    zip_file_t* file = zip_fopen_index(archive_, static_cast<zip_uint64_t>(index), 0);
    if (!file) {
        errorCode = zip_error_code_zip(zip_get_error(archive_));
        return FailFromArchive("Cannot open an entry");
    }
    std::vector<char> buffer(kBlock);
    bool ok = true;
    for (;;) {
        const zip_int64_t n = zip_fread(file, buffer.data(), buffer.size());
        if (n < 0) {
            errorCode = zip_error_code_zip(zip_file_get_error(file));
            ok = Fail(std::string("Cannot read an entry: ") + zip_file_strerror(file));
            break;
        }
        if (n == 0) break;
        if (StopRequested(stop_)) {
            errorCode = ZIP_ER_CANCELLED;
            ok = Fail("Stopped");
            break;
        }
    }
    // zip_fclose returns nonzero when the data read does not match the entry's checksum.
    const int closed = zip_fclose(file);
    if (closed != 0 && ok) {
        errorCode = closed;
        ok = Fail("The entry's checksum does not match.");
    }
    return ok;
}

// Opening an encrypted entry checks its password bytes without reading data. The error is cleared
// after each try so it does not linger on the handle. Failures other than a wrong or missing
// password do not count.
bool ZipArchive::AnyEntryRefusesPassword() {
    const zip_int64_t count = zip_get_num_entries(archive_, 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        zip_stat_t st;
        if (zip_stat_index(archive_, static_cast<zip_uint64_t>(i), 0, &st) != 0) continue;
        if (!(st.valid & ZIP_STAT_ENCRYPTION_METHOD) || st.encryption_method == ZIP_EM_NONE) continue;
        zip_file_t* file = zip_fopen_index(archive_, static_cast<zip_uint64_t>(i), 0);
        if (file) {
            zip_fclose(file);
            continue;
        }
        const int code = zip_error_code_zip(zip_get_error(archive_));
        zip_error_clear(archive_);
        if (code == ZIP_ER_WRONGPASSWD || code == ZIP_ER_NOPASSWD) return true;
    }
    return false;
}

ZipArchive::PasswordFit ZipArchive::TestPassword(const std::string& password) {
    if (!archive_) {
        Fail("No archive is open.");
        return PasswordFit::Damaged;
    }
    // The quick check bytes of the classic method let about one wrong password in a hundred
    // through; only a whole entry with its checksum proves the password. The smallest one
    // keeps that cheap, but not an empty one: its checksum holds for any password.
    std::int64_t chosen = -1;
    zip_uint64_t chosenRank = 0;
    const zip_int64_t count = zip_get_num_entries(archive_, 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        zip_stat_t st;
        if (zip_stat_index(archive_, static_cast<zip_uint64_t>(i), 0, &st) != 0) continue;
        if (!(st.valid & ZIP_STAT_ENCRYPTION_METHOD) || st.encryption_method == ZIP_EM_NONE) continue;
        // Sizes 0, 500 and 40 rank as UINT64_MAX, 500 and 40, so the 40-byte entry is read. An
        // empty entry is chosen only when it is the sole encrypted one.
        const zip_uint64_t rank = st.size == 0 ? UINT64_MAX : st.size;
        if (chosen < 0 || rank < chosenRank) {
            chosen = i;
            chosenRank = rank;
        }
    }
    // With no encrypted entry, any password fits.
    if (chosen < 0) return PasswordFit::Fits;
    zip_set_default_password(archive_, password.empty() ? nullptr : password.c_str());
    int code = ZIP_ER_OK;
    PasswordFit fit = ReadWholeEntry(chosen, code) ? PasswordFit::Fits : PasswordFit::Damaged;
    // The header's check bytes refuse a wrong password before any data is read. A classic
    // password that slips past them garbles the data, as damage does; then the other entries'
    // check bytes still tell it (each has its own).
    if (code == ZIP_ER_WRONGPASSWD || code == ZIP_ER_NOPASSWD)
        fit = PasswordFit::Wrong;
    else if (fit == PasswordFit::Damaged && code != ZIP_ER_CANCELLED && AnyEntryRefusesPassword())
        fit = PasswordFit::Wrong;
    // The default goes back to the password given by SetPassword, so this test leaves later reads
    // unchanged.
    zip_set_default_password(archive_, readPassword_.empty() ? nullptr : readPassword_.c_str());
    return fit;
}

// Every name and type is checked before anything is written; the first refused entry fails the
// whole archive.
bool ZipArchive::ValidateEntries() {
    const zip_int64_t count = zip_get_num_entries(archive_, 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        const char* name = zip_get_name(archive_, static_cast<zip_uint64_t>(i), ZIP_FL_ENC_GUESS);
        if (!name) return FailFromArchive("Cannot read an entry name");
        if (!SafeEntryPath(name))
            return Fail(std::string("Refused the entry \"") + name + "\": its name leaves the folder.");
        if (IsRefusedType(archive_, static_cast<zip_uint64_t>(i)))
            return Fail(std::string("Refused the entry \"") + name + "\": links and devices are not extracted.");
    }
    return true;
}

// BeginFile gets the declared size, or UINT64_MAX when libzip reports none.
bool ZipArchive::ExtractEntry(std::int64_t index, const fs::path& relative, ExtractionTarget& target) {
    zip_stat_t st;
    const bool sized =
        zip_stat_index(archive_, static_cast<zip_uint64_t>(index), 0, &st) == 0 && (st.valid & ZIP_STAT_SIZE);
    if (!target.BeginFile(relative, sized ? st.size : UINT64_MAX)) return Fail(target.LastError());
    const std::string name = relative.filename().string();
    zip_file_t* file = zip_fopen_index(archive_, static_cast<zip_uint64_t>(index), 0);
    if (!file) return FailFromArchive("Cannot open " + name);
    const BlockReader read = [&](char* data, std::size_t size, std::string& text) -> std::int64_t {
        const zip_int64_t n = zip_fread(file, data, size);
        if (n < 0) text = "Cannot read " + name + ": " + zip_file_strerror(file);
        if (n != 0) return n < 0 ? -1 : n;
        // The checksum is known only once the entry has been read whole.
        const int closed = zip_fclose(std::exchange(file, nullptr));
        if (closed != 0) text = "The checksum of " + name + " does not match.";
        return closed != 0 ? -1 : 0;
    };
    std::string text;
    const bool ok = PumpBlocks(read, target.Writer(), stop_, text);
    // Reached with an open file when PumpBlocks stopped before the end of the data.
    if (file) zip_fclose(file);
    if (!ok) return Fail(std::move(text));
    // Fail returns false, so the result is true only when EndFile succeeds.
    return target.EndFile() || Fail(target.LastError());
}

bool ZipArchive::ReadEachEntry(const fs::path& path, const EntryVisitor& visit) {
    Discard();
    readSystemError_ = 0;
    passwordRefused_ = false;
    // Opened here, so that a file the system will not open is told from one that is no archive.
    UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (!fd) {
        readSystemError_ = errno;
        return Fail("cannot open it: " + std::generic_category().message(readSystemError_));
    }
    int code = 0;
    // Each entry's local header is checked against the central directory as well.
    errno = 0;
    archive_ = zip_fdopen(fd.get(), ZIP_RDONLY | ZIP_CHECKCONS, &code);
    if (!archive_) {
        if (code == ZIP_ER_READ) readSystemError_ = errno;
        return Fail(OpenErrorText(code));
    }
    // Released only after zip_fdopen succeeds, since libzip then owns the descriptor.
    fd.release();
    if (!readPassword_.empty()) zip_set_default_password(archive_, readPassword_.c_str());
    bool ok = true;
    const zip_int64_t count = zip_get_num_entries(archive_, 0);
    for (zip_int64_t i = 0; ok && i < count; ++i) {
        const char* named = zip_get_name(archive_, static_cast<zip_uint64_t>(i), ZIP_FL_ENC_GUESS);
        if (!named) {
            // The entry number in the message counts from 1.
            ok = FailFromArchive("cannot read the name of entry " + std::to_string(i + 1));
            break;
        }
        const std::string name = named;
        // Names ending in a slash or backslash are folders; empty names are skipped as well.
        if (name.empty() || name.back() == '/' || name.back() == '\\') continue;
        zip_file_t* file = zip_fopen_index(archive_, static_cast<zip_uint64_t>(i), 0);
        if (!file) {
            const zip_error_t* error = zip_get_error(archive_);
            const int refused = zip_error_code_zip(error);
            // Set only when the open failed because of the password, so the caller can ask for
            // one.
            passwordRefused_ = refused == ZIP_ER_WRONGPASSWD || refused == ZIP_ER_NOPASSWD;
            if (zip_error_system_type(error) == ZIP_ET_SYS) readSystemError_ = zip_error_code_system(error);
            ok = FailFromArchive("cannot open its entry " + name);
            break;
        }
        const BlockReader read = [&](char* data, std::size_t size, std::string& text) -> std::int64_t {
            const zip_int64_t n = zip_fread(file, data, size);
            if (n < 0) {
                const zip_error_t* error = zip_file_get_error(file);
                if (zip_error_system_type(error) == ZIP_ET_SYS) readSystemError_ = zip_error_code_system(error);
                text = "cannot read its entry " + name + ": " + zip_file_strerror(file);
            }
            if (n != 0) return n < 0 ? -1 : n;
            const int closed = zip_fclose(std::exchange(file, nullptr));
            if (closed != 0) text = "the checksum of its entry " + name + " does not match";
            return closed != 0 ? -1 : 0;
        };
        std::string text;
        // A visitor that refuses puts its reason in `text`, and Fail stores it as the error.
        ok = visit(name, read, text) || Fail(std::move(text));
        // The visitor may stop before the end of the entry, leaving the file open for this close.
        if (file) zip_fclose(file);
    }
    zip_discard(std::exchange(archive_, nullptr));
    return ok;
}

// Returns the number of files written, with folders not counted, or -1 with LastError set.
std::int64_t ZipArchive::ExtractTo(const fs::path& folder) {
    if (!archive_) return Fail("No archive is open."), -1;
    if (!ValidateEntries()) return -1;
    const zip_int64_t count = zip_get_num_entries(archive_, 0);
    std::vector<fs::path> entries;
    std::uint64_t declared = 0;
    for (zip_int64_t i = 0; i < count; ++i) {
        // The dereference relies on ValidateEntries having accepted every name just above.
        entries.push_back(*SafeEntryPath(zip_get_name(archive_, static_cast<zip_uint64_t>(i), ZIP_FL_ENC_GUESS)));
        zip_stat_t st;
        if (zip_stat_index(archive_, static_cast<zip_uint64_t>(i), 0, &st) == 0 && (st.valid & ZIP_STAT_SIZE))
            declared += std::min<std::uint64_t>(st.size, UINT64_MAX - declared);
    }
    ExtractionTarget target(folder, freeSpaceMargin_);
    // The target gets every path and the declared total before any entry is written.
    if (!target.Open(entries, declared)) return Fail(target.LastError()), -1;
    std::int64_t files = 0;
    for (zip_int64_t i = 0; i < count; ++i) {
        const std::string_view name(zip_get_name(archive_, static_cast<zip_uint64_t>(i), ZIP_FL_ENC_GUESS));
        const fs::path& relative = entries[static_cast<std::size_t>(i)];
        if (name.back() == '/' || name.back() == '\\') {
            if (!target.MakeFolder(relative)) return Fail(target.LastError()), -1;
            continue;
        }
        if (!ExtractEntry(i, relative, target)) return -1;
        ++files;
    }
    // Reached only after every entry succeeded; each failure returns before it.
    target.Commit();
    return files;
}

}  // namespace tw
