// One ZIP archive on disk, read or written through libzip: new archives, archives opened to be
// read or extended, safe extraction and password checks. Encryption and compression settings
// apply to every entry added, also to entries added to an existing archive.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

#include "kit/archives/ExtractionTarget.h"
#include "kit/archives/PartFile.h"
#include "kit/text/StopCheck.h"

struct zip;

namespace tw {

enum class ZipEncryption { None, Classic, Aes128, Aes192, Aes256 };

class ZipArchive {
public:
    ZipArchive() = default;
    ~ZipArchive();
    ZipArchive(const ZipArchive&) = delete;
    ZipArchive& operator=(const ZipArchive&) = delete;

    // A new, empty archive at `path` (an existing file there is replaced at Close). `shownAs`
    // (when given) is the name the errors give the archive: the one it will take, when `path` is
    // a temporary file.
    bool Create(const std::filesystem::path& path, const std::filesystem::path& shownAs = {});
    // An existing archive, to read, extract or extend; `shownAs` as for Create.
    bool Open(const std::filesystem::path& path, bool readOnly = false, const std::filesystem::path& shownAs = {});
    bool IsOpen() const { return archive_ != nullptr; }

    // 0 stores; 1 to 9 deflate at that level; other values use 6.
    void SetCompressionLevel(int level) { level_ = level; }
    // The encryption and password of every entry added from now on.
    void SetEncryption(ZipEncryption method, std::string password);
    // The password used to read encrypted entries.
    void SetPassword(std::string password);
    bool SetComment(const std::string& comment);
    std::string Comment() const;

    // Adds every regular file below `folder` (subfolders included, links skipped) under its
    // path relative to `folder`; an entry of the same name is replaced.
    bool AddFolder(const std::filesystem::path& folder);
    bool AddFile(const std::filesystem::path& file, const std::string& entryName);

    // Writes the archive and closes it; false leaves no half-written archive behind.
    bool Close();
    // Closes without writing.
    void Discard();

    // Unpacks every entry below `folder`: the number of files written, or -1. Nothing is
    // written when an entry's name is absolute or has "..", or the entry is a link or device;
    // nothing is kept when the files would leave less than the margin free on the disk, when
    // an entry holds more than its declared size, or on any other failure.
    std::int64_t ExtractTo(const std::filesystem::path& folder);
    // The free space, in bytes, that an extraction must leave on the target's file system.
    void SetFreeSpaceMargin(std::uint64_t bytes) { freeSpaceMargin_ = bytes; }
    // True when at least one entry is encrypted.
    bool IsPasswordProtected() const;
    // True when `password` decrypts an encrypted entry completely (its checksum verified);
    // true as well when no entry is encrypted. The reading password is kept.
    bool CheckPassword(const std::string& password) { return TestPassword(password) == PasswordFit::Fits; }
    // The same check, telling a password the archive refuses from an archive that cannot be
    // read whole (cut, or its data damaged): asking for another password helps only in the first case.
    enum class PasswordFit { Fits, Wrong, Damaged };
    PasswordFit TestPassword(const std::string& password);

    // Reads the archive at `path` entry by entry (folders left out), each one whole and checked
    // against its checksum with the reading password, handing each to `visit`. False with
    // LastError set (in words that leave the archive's path to the caller) when the archive
    // cannot be opened, is inconsistent, or an entry cannot be read whole, when `visit` refuses
    // an entry, or on a stop. The archive is closed again either way.
    bool ReadEachEntry(const std::filesystem::path& path, const EntryVisitor& visit);
    // After ReadEachEntry failed: the system's error number when the system would not let the
    // archive be opened or read (what it holds may be whole), 0 when what it holds is wrong; and
    // whether an entry refused the reading password (the archive was written under another).
    int ReadSystemError() const { return readSystemError_; }
    bool PasswordRefused() const { return passwordRefused_; }

    void SetStopCheck(StopCheck stop) { stop_ = std::move(stop); }
    const std::string& LastError() const { return error_; }
    // The system's error number of the last failure to create, open or write the archive; 0 when
    // the system gave none.
    int SystemError() const { return systemError_; }

private:
    bool Fail(std::string text);
    bool FailFromArchive(const std::string& what);
    bool ValidateEntries();
    bool ExtractEntry(std::int64_t index, const std::filesystem::path& relative, ExtractionTarget& target);
    // True when the entry reads whole with its checksum; else `errorCode` is libzip's reason.
    bool ReadWholeEntry(std::int64_t index, int& errorCode);
    // True when the default password opens none of the encrypted entries: the check bytes in
    // their headers refuse it.
    bool AnyEntryRefusesPassword();

    zip* archive_ = nullptr;
    int level_ = 6;
    ZipEncryption encryption_ = ZipEncryption::None;
    std::string encryptPassword_;
    std::string readPassword_;
    StopCheck stop_;
    std::string error_;
    std::uint64_t freeSpaceMargin_ = kDefaultExtractionMargin;
    std::filesystem::path createdPath_;  // made by Create, until the archive is written
    std::filesystem::path shownPath_;    // the archive's name in errors
    int systemError_ = 0;
    int readSystemError_ = 0;
    bool passwordRefused_ = false;
};

}  // namespace tw
