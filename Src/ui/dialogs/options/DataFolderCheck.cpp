/*
 * Accepts the default data folder only if, after an attempt to create it with its parents, the
 * path names a folder; creation errors are ignored and the folder test decides.
 */
#include "ui/dialogs/options/DataFolderCheck.h"

#include <filesystem>
#include <system_error>

#include "platform/PathText.h"

TCheckResult CheckDataFolder(const std::wstring& text, int id) {
    const TCheckFailure refused{L"Please select or enter a valid folder into Default Data Folder.", id};
    if (text.empty()) return refused;
    std::wstring folder = text;
    // A lone "/" is kept; "/data/backups/" becomes "/data/backups".
    if (folder.size() > 1 && folder.back() == L'/') folder.pop_back();
    const std::filesystem::path path = tw::WideToPath(folder);
    std::error_code error;
    std::filesystem::create_directories(path, error);
    // An existing regular file of that name is no place for the data.
    if (!std::filesystem::is_directory(path, error)) return refused;
    return std::nullopt;
}
