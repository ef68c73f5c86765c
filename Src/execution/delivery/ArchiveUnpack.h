// What every reader of a backup archive needs before and after unpacking it: how the archive
// driver must open the item, and which unpacked files hold statements.
#pragma once

#include <string>
#include <vector>

#include "core/records/BackupFileRecords.h"

namespace tw {

// The archive as the driver must open it: a ZIP with the item's password (an unverified one
// is tried empty), or the tar.gz and gzip side.
TCompress DescribeArchive(const TBackupFileItem& file);

// Whether an Extract result of the driver for that description is a failure: the ZIP side
// counts files (negative on failure), the tar.gz side returns non-zero on failure.
bool ExtractFailed(const TCompress& compress, int extracted);

// The top-level "*.sql" files of an unpacked archive, by name: a directory listing has no
// order of its own here. Links are left out.
std::vector<std::wstring> ListSqlFiles(const std::wstring& folder);

}  // namespace tw
