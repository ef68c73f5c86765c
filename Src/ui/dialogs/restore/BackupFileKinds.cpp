/*
 * Builds a backup file record from a path: its name, size, creation time and a kind taken from the
 * extension, where a ZIP is further split by whether it opens without a password. Also formats
 * sizes for the grid and words the message for an unreadable ZIP.
 */
#include "ui/dialogs/restore/BackupFileKinds.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cstdio>
#include <cwctype>
#include <optional>

#include "execution/delivery/ArchiveDriver.h"
#include "platform/PathText.h"
#include "stores/ScratchFolder.h"

namespace {

std::wstring LowerCase(std::wstring text) {
    for (wchar_t& c : text) c = static_cast<wchar_t>(std::towlower(static_cast<wint_t>(c)));
    return text;
}

BackupFileKind ZipKind(const std::wstring& path) {
    CArchiveBuilder archive(TCompress(), tw::ScratchFolder(), std::wstring());
    // Only a result of 1 counts as opening without a password; every other result marks the file
    // as locked.
    return archive.OpensWithoutPassword(path) == 1 ? BackupFileKind::Zip : BackupFileKind::LockedZip;
}

// The extension after the last dot decides, ignoring case: "data.SQL" is SQL and "dump.tar.gz" is
// tar.gz, while a name with no dot or with another extension has no kind.
std::optional<BackupFileKind> KindOfName(const std::wstring& fileName, const std::wstring& path) {
    const std::size_t dot = fileName.rfind(L'.');
    if (dot == std::wstring::npos) return std::nullopt;
    const std::wstring extension = LowerCase(fileName.substr(dot + 1));
    if (extension == L"sql") return BackupFileKind::Sql;
    if (extension == L"gz") return BackupFileKind::TarGz;
    if (extension == L"zip") return ZipKind(path);
    return std::nullopt;
}

}  // namespace

std::int64_t FileCreationTime(const std::wstring& path) {
    const std::string bytes = tw::WideToPath(path).string();
    struct statx status {};
    // Birth time when the file system reports it, otherwise the modification time; 0 when statx
    // fails.
    if (::statx(AT_FDCWD, bytes.c_str(), 0, STATX_BTIME | STATX_MTIME, &status) != 0) return 0;
    if ((status.stx_mask & STATX_BTIME) != 0) return status.stx_btime.tv_sec;
    return status.stx_mtime.tv_sec;
}

void FillBackupFileItem(TBackupFileItem& item, const std::wstring& path) {
    const std::size_t slash = path.rfind(L'/');
    item.FileName = slash == std::wstring::npos ? std::wstring() : path.substr(slash + 1);
    item.FullPath = path;
    item.Size = 0;
    std::error_code error;
    // The error_code overload does not throw, so a size that cannot be read stays 0.
    const auto size = std::filesystem::file_size(tw::WideToPath(path), error);
    if (!error) item.Size = size;
    item.CreateDate = FileCreationTime(path);
    item.Type = StoredBackupFileKind(KindOfName(item.FileName, path));
}

std::wstring FileSizeText(std::uint64_t size) {
    if (size == 0) return L"0 bytes";
    if (size < 1024) return std::to_wstring(size) + L" bytes";
    static const wchar_t* const kUnits[] = {L" KB", L" MB", L" GB"};
    double value = static_cast<double>(size) / 1024.0;
    int unit = 0;
    // Units stop at GB: 1536 bytes give 1.50 KB, and 2^41 bytes give 2048.00 GB.
    while (value >= 1024.0 && unit < 2) {
        value /= 1024.0;
        ++unit;
    }
    wchar_t text[64];
    std::swprintf(text, 64, L"%0.2f", value);
    return text + std::wstring(kUnits[unit]);
}

std::wstring UnreadableZipText(const std::wstring& path, const std::wstring& reason) {
    std::wstring said = reason;
    while (!said.empty() && (said.back() == L'.' || said.back() == L' ')) said.pop_back();
    std::wstring text = L"The archive \"" + path + L"\" is damaged or incomplete and cannot be read";
    text += said.empty() ? L"." : L": " + said + L".";
    return text + L" No password opens it; remove it from the list or add a whole copy.";
}
