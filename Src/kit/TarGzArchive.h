// tar.gz archives through libarchive: a folder written as one GNU tar compressed with gzip,
// and the safe unpacking of such an archive.
#pragma once

#include <filesystem>
#include <string>

#include "kit/StopCheck.h"

namespace tw {

class TarGzArchive {
public:
    // Writes every regular file below `folder` (links skipped) under its relative path.
    bool WriteFolder(const std::filesystem::path& folder, const std::filesystem::path& archivePath);
    // Unpacks below `folder`. Nothing is written when an entry's name is absolute or has
    // "..", or the entry is a link or device; the archive is then refused whole.
    bool ExtractTo(const std::filesystem::path& archivePath, const std::filesystem::path& folder);

    void SetStopCheck(StopCheck stop) { stop_ = std::move(stop); }
    const std::string& LastError() const { return error_; }
    // True when the last extraction failed on a refused entry (rather than on no tar at all).
    bool Refused() const { return refused_; }

private:
    bool Fail(std::string text);
    bool Pass(const std::filesystem::path& archivePath, const std::filesystem::path* folder);

    bool Refuse(std::string text);

    StopCheck stop_;
    std::string error_;
    bool refused_ = false;
};

}  // namespace tw
