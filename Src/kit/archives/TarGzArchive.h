// tar.gz archives through libarchive: a folder written as one GNU tar compressed with gzip,
// and the safe unpacking of such an archive.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "kit/archives/ExtractionTarget.h"
#include "kit/archives/PartFile.h"
#include "kit/text/StopCheck.h"

namespace tw {

class TarGzArchive {
public:
    // Writes every regular file below `folder` (links skipped) under its relative path.
    // `shownAs` (when given) is the name the errors give the archive: the one it will take, when
    // `archivePath` is a temporary file.
    bool WriteFolder(const std::filesystem::path& folder, const std::filesystem::path& archivePath,
                     const std::filesystem::path& shownAs = {});
    // Unpacks below `folder`. Nothing is written when an entry's name is absolute or has
    // "..", or the entry is a link or device; the archive is then refused whole. Nothing is
    // kept when the files would leave less than the margin free on the disk, when an entry
    // holds more than its declared size, or on any other failure.
    bool ExtractTo(const std::filesystem::path& archivePath, const std::filesystem::path& folder);
    // Reads the archive entry by entry (folders left out), each one whole, handing each to
    // `visit`; the gzip stream is read to its end and checked against its checksum and length,
    // which the tar reader alone does not do. False with LastError set (in words that leave the
    // archive's path to the caller) when it is not a gzip file, is cut short or damaged, holds
    // a link or device, when `visit` refuses an entry, or on a stop.
    bool ReadEachEntry(const std::filesystem::path& archivePath, const EntryVisitor& visit);
    // After ReadEachEntry failed: the system's error number when the system would not let the
    // archive be opened or read (what it holds may be whole), 0 when what it holds is wrong.
    int ReadSystemError() const { return readSystemError_; }
    // The free space, in bytes, that an extraction must leave on the target's file system.
    void SetFreeSpaceMargin(std::uint64_t bytes) { freeSpaceMargin_ = bytes; }

    void SetStopCheck(StopCheck stop) { stop_ = std::move(stop); }
    const std::string& LastError() const { return error_; }
    // The system's error number of the last failure to write an archive; 0 when the system gave
    // none (or the failure was another's, such as a file that could not be read).
    int SystemError() const { return systemError_; }
    // True when the last extraction failed on a refused entry (rather than on no tar at all).
    bool Refused() const { return refused_; }

private:
    bool Fail(std::string text);
    bool Pass(const std::filesystem::path& archivePath, ExtractionTarget* target,
              std::vector<std::filesystem::path>* entries, std::uint64_t* declared);

    bool Refuse(std::string text);

    StopCheck stop_;
    std::string error_;
    bool refused_ = false;
    int systemError_ = 0;
    int readSystemError_ = 0;
    std::uint64_t freeSpaceMargin_ = kDefaultExtractionMargin;
};

}  // namespace tw
