// Whole-file reads and crash-safe whole-file writes of the data files.
#pragma once

#include <filesystem>
#include <string>

namespace tw {

// false when the file cannot be opened or read.
bool ReadWholeFile(const std::filesystem::path& path, std::string& bytes);

// Writes the bytes to a new temporary file in the target's folder, flushes it to disk and
// renames it over the target, so that a crash or a full disk never leaves a half-written
// file: either the old content or the new one is there. false (the target untouched and the
// temporary file removed) on any failure.
bool WriteFileAtomically(const std::filesystem::path& path, const std::string& bytes);

// Removes, below the folder, the temporary files of saves that were killed before their
// rename: those of WriteFileAtomically's naming that no running process holds. The number
// removed.
int RemoveAbandonedSaveFiles(const std::filesystem::path& folder);

}  // namespace tw
