// What the restore pages show about a chosen backup file: its kind, size and time, probed
// from the file itself.
#pragma once

#include <cstdint>
#include <string>

#include "core/records/BackupFileRecords.h"
#include "core/records/BackupKinds.h"

// Fills FileName, FullPath, Size, CreateDate and Type of the item from the file at `path`;
// Password is left as it is. Type from the last extension, any letter case: "sql" 0, "gz" 3,
// "zip" 1 when the archive opens without a password and 2 otherwise, anything else -1. A file
// whose status cannot be read keeps size 0 and time 0.
void FillBackupFileItem(TBackupFileItem& item, const std::wstring& path);

// The file's creation time where the file system keeps one, else its last change; 0 when the
// file cannot be read.
std::int64_t FileCreationTime(const std::wstring& path);

// "0 bytes", "1023 bytes", "1.50 KB", "2.00 MB", "3.00 GB".
std::wstring FileSizeText(std::uint64_t size);

// What the page says of a ZIP archive that no password opens: it is cut or damaged, with the
// archive library's reason.
std::wstring UnreadableZipText(const std::wstring& path, const std::wstring& reason);
