// Whose a backup file or archive is, as it says itself: a backup file's header, a ZIP's (or a
// self-extracting archive's) comment, the header of the first file a tar.gz holds. Nothing for a
// file that says nothing (written before files said it, or not a backup at all).
#pragma once

#include <filesystem>
#include <optional>

#include "engine/files/BackupFileHeader.h"

namespace tw {

std::optional<BackupFileWriter> BackupFileWriterOf(const std::filesystem::path& file);

}  // namespace tw
