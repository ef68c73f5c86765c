/*
 * Helpers shared by archive readers. DescribeArchive turns an item's recorded kind into the
 * settings the archive driver is built with. ExtractFailed reads the driver's Extract result by
 * that same format, and ListSqlFiles finds the unpacked statement files.
 */
#include "execution/delivery/ArchiveUnpack.h"

#include <algorithm>
#include <filesystem>
#include <optional>
#include <system_error>

#include "core/records/BackupKinds.h"
#include "platform/PathText.h"

namespace tw {

TCompress DescribeArchive(const TBackupFileItem& file) {
    TCompress compress;
    const std::optional<BackupFileKind> kind = BackupFileKindOf(file.Type);
    // Only TarGz selects format 1; every other kind, an unknown one included, opens as an
    // encrypted ZIP.
    if (kind == BackupFileKind::TarGz) {
        compress.CompressFormat = 1;
        return compress;
    }
    compress.CompressFormat = 0;
    compress.UseEncrypt = 1;
    // The item's password is copied only for the Zip kind.
    if (kind == BackupFileKind::Zip) compress.Password = file.Password;
    return compress;
}

bool ExtractFailed(const TCompress& compress, int extracted) {
    // E.g. a ZIP result of 3 succeeds and -1 fails, while a tar.gz result of 1 fails.
    return compress.CompressFormat == 0 ? extracted < 0 : extracted != 0;
}

std::vector<std::wstring> ListSqlFiles(const std::wstring& folder) {
    std::vector<std::wstring> files;
    std::error_code error;
    std::filesystem::directory_iterator it(WideToPath(folder), error);
    // A listing error ends the walk, and what was gathered so far is still returned, possibly
    // nothing.
    for (const auto end = std::filesystem::directory_iterator(); !error && it != end; it.increment(error)) {
        std::error_code ignored;
        if (!it->is_regular_file(ignored) || it->is_symlink(ignored)) continue;
        if (it->path().extension() != ".sql") continue;
        files.push_back(PathToWide(it->path()));
    }
    // Sorting by wide-character value gives a stable order.
    std::sort(files.begin(), files.end());
    return files;
}

}  // namespace tw
