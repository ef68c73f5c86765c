// Where the stores keep their files below the data folder, and the checks that paths read
// from stored files must pass before they are opened or deleted.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace tw {

// The relative paths that the files store (a task's LogPath, LogFileName, HistoryFilePath
// and the run-log index's Tail_Path) keep "\" as separator; on disk "/" separates.
std::wstring StoredToRelative(std::wstring_view stored);

// The data files and where they lie in the data folder.
inline constexpr wchar_t kOptionsFileName[] = L"options.dat";
inline constexpr wchar_t kTaskListFileName[] = L"tasks.tsk";
inline constexpr wchar_t kConnectionsFileName[] = L"connections.dat";
inline constexpr wchar_t kErrorReportsFileName[] = L"errors.rpt";
std::wstring OptionsFilePath();
std::wstring TaskListFilePath();
std::wstring ConnectionsFilePath();
std::wstring ErrorReportsFilePath();

// The SSH and SFTP host keys this program has met: "known_hosts" in the data folder; empty
// while no data folder is set, so that no host key is ever trusted from the working folder.
std::filesystem::path KnownHostsFile();

// g_DataFolder + "Logs/", "History/", "Temp/".
std::wstring LogsFolder();
std::wstring HistoryFolder();
std::wstring TempFolder();

// The full path that a stored relative path names below `base` (a folder ending with "/"),
// or nullopt when it would leave it: an empty or absolute path, a "." or ".." step, or a
// link that leads outside. Paths read from files are trusted no further than this.
std::optional<std::filesystem::path> ResolveInside(const std::wstring& base, std::wstring_view stored);

// True when `full` lies inside `base` (links resolved on both sides) and is not `base` itself.
bool LiesInside(const std::wstring& base, const std::wstring& full);

// CreateFolderTree of a wide path: 0, 80 or 183 when the folder is there, else a failure code.
int MakeFolder(const std::wstring& folder);

}  // namespace tw
