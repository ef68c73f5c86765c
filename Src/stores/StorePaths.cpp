/*
 * Builds the paths of the store files below the data folder and checks paths read from stored
 * files before they are used. ResolveInside turns a "\"-separated stored path into a relative one
 * and rejects it when it is empty, absolute, holds a NUL or has a "." or ".." step. It then joins
 * the path to the base and passes it to LiesInside, which resolves links on both sides and
 * requires a result strictly below the base.
 */
#include "stores/StorePaths.h"

#include <algorithm>
#include <system_error>

#include "core/program/ProgramGlobals.h"
#include "platform/FolderCreation.h"
#include "platform/PathText.h"

namespace tw {

std::wstring StoredToRelative(std::wstring_view stored) {
    std::wstring relative(stored);
    // "Abc\\logs.index" becomes "Abc/logs.index".
    std::replace(relative.begin(), relative.end(), L'\\', L'/');
    return relative;
}

std::wstring OptionsFilePath() { return g_DataFolder + kOptionsFileName; }
std::wstring TaskListFilePath() { return g_DataFolder + kTaskListFileName; }
std::wstring ConnectionsFilePath() { return g_DataFolder + kConnectionsFileName; }
std::wstring ErrorReportsFilePath() { return LogsFolder() + kErrorReportsFileName; }

std::filesystem::path KnownHostsFile() {
    if (g_DataFolder.empty()) return {};
    return WideToPath(g_DataFolder) / "known_hosts";
}

std::wstring LogsFolder() { return g_DataFolder + L"Logs/"; }
std::wstring HistoryFolder() { return g_DataFolder + L"History/"; }
std::wstring TempFolder() { return g_DataFolder + L"Temp/"; }

std::optional<std::filesystem::path> ResolveInside(const std::wstring& base, std::wstring_view stored) {
    const std::wstring relative = StoredToRelative(stored);
    if (base.empty() || relative.empty() || relative.front() == L'/' || relative.find(L'\0') != std::wstring::npos)
        return std::nullopt;
    const std::filesystem::path relativePath = WideToPath(relative);
    for (const auto& step : relativePath) {
        // This lexical check catches ".." even when the target does not exist, where
        // weakly_canonical would only normalise it away.
        if (step == "." || step == "..") return std::nullopt;
    }
    const std::filesystem::path full = WideToPath(base) / relativePath;
    // Passing the steps above does not rule out a link inside base that points elsewhere, so the
    // resolved path is checked as well.
    if (!LiesInside(base, PathToWide(full))) return std::nullopt;
    return full;
}

bool LiesInside(const std::wstring& base, const std::wstring& full) {
    if (base.empty() || full.empty()) return false;
    // Links are resolved on both sides, so a link inside the folder cannot lead out of it.
    std::error_code error;
    // weakly_canonical resolves the part that exists and keeps the rest as written. For base
    // "/d/Logs/" and full "/d/Logs/x/../../y", the relative path is "../y" and is rejected.
    const auto realBase = std::filesystem::weakly_canonical(WideToPath(base), error).lexically_normal();
    if (error) return false;
    const auto realFull = std::filesystem::weakly_canonical(WideToPath(full), error).lexically_normal();
    if (error) return false;
    const auto relative = realFull.lexically_relative(realBase);
    // Equal paths give "." and paths with nothing in common give an empty result, so both count as
    // outside.
    if (relative.empty() || relative == ".") return false;
    for (const auto& step : relative) {
        if (step == "..") return false;
    }
    return true;
}

int MakeFolder(const std::wstring& folder) { return CreateFolderTree(WideToPath(folder)); }

}  // namespace tw
