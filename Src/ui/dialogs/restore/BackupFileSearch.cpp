/*
 * Searches a folder, and optionally its subfolders, for files whose names match the patterns of a
 * ";"-separated rules text, running as a worker over a shared TSearchContext. RunBackupFileSearch
 * splits the rules and calls the recursive SearchBackupFiles, which reads each folder once through
 * ReadFolder, searches its subfolders before matching its own files, and publishes the folder it
 * is in under the context's mutex for the window to read. Stop is polled before every folder,
 * subfolder, pattern and file, and a stop unwinds every level with -1. Found is written only once
 * the whole walk has completed.
 */
#include "ui/dialogs/restore/BackupFileSearch.h"

#include <fnmatch.h>

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "platform/PathText.h"
#include "platform/TextCodec.h"
#include "ui/dialogs/progress/DisplayPath.h"
#include "ui/dialogs/restore/BackupFileKinds.h"

void TSearchContext::SetCurrentFolder(const std::wstring& folder) {
    // The worker writes current_ while the window's thread reads it through CurrentFolder, so both
    // sides take the mutex.
    const std::lock_guard lock(mutex_);
    current_ = folder;
}

std::wstring TSearchContext::CurrentFolder() const {
    const std::lock_guard lock(mutex_);
    return current_;
}

namespace {

bool IsBlank(wchar_t c) { return c == L' ' || c == L'\t' || c == L'\r' || c == L'\n'; }

struct FolderEntries {
    std::vector<std::filesystem::path> Folders;
    std::vector<std::filesystem::path> Files;
};

// One read of the folder. A link to a folder is neither searched nor matched: a link loop
// would never end.
FolderEntries ReadFolder(const std::filesystem::path& folder) {
    FolderEntries entries;
    std::error_code error;
    std::filesystem::directory_iterator it(folder, error);
    // The loop ends at the first error from opening or advancing, keeping the entries read so far.
    // An unreadable folder therefore gives empty lists rather than a failure.
    for (const auto end = std::filesystem::directory_iterator(); !error && it != end; it.increment(error)) {
        std::error_code ignored;
        // Status errors are ignored and read as false, so an entry whose type cannot be read is
        // filed as a file.
        const bool link = it->is_symlink(ignored);
        const bool directory = it->is_directory(ignored);
        // A link to a folder is dropped from both lists. A link to a file, or a broken link, is
        // not a directory and lands in Files.
        if (directory && !link)
            entries.Folders.push_back(it->path());
        else if (!directory)
            entries.Files.push_back(it->path());
    }
    // Sorting by path fixes the order of subfolder descent and of matches within each pattern.
    std::sort(entries.Folders.begin(), entries.Folders.end());
    std::sort(entries.Files.begin(), entries.Files.end());
    return entries;
}

}  // namespace

std::vector<std::wstring> SplitSearchRules(const std::wstring& rules) {
    std::vector<std::wstring> patterns;
    std::size_t start = 0;
    // The "<=" lets the text after the last ";" be handled too. For example, " *.sql ; ;*.zip"
    // gives "*.sql" and "*.zip". An empty rules text runs once and yields no pattern.
    while (start <= rules.size()) {
        std::size_t end = rules.find(L';', start);
        if (end == std::wstring::npos) end = rules.size();
        std::size_t first = start;
        std::size_t last = end;
        while (first < last && IsBlank(rules[first])) ++first;
        while (last > first && IsBlank(rules[last - 1])) --last;
        if (last > first) patterns.push_back(rules.substr(first, last - first));
        // After the last piece, end equals size, so start becomes size + 1 and the loop ends.
        start = end + 1;
    }
    return patterns;
}

int SearchBackupFiles(std::vector<TBackupFileItem>& found, const std::wstring& folder,
                      const std::vector<std::wstring>& patterns, bool includeSubfolders, TSearchContext& context) {
    if (context.Stop.load()) return -1;
    // The shortened form is what the window shows; it plays no part in the walk.
    context.SetCurrentFolder(ShortenPathForDisplay(folder));
    const FolderEntries entries = ReadFolder(tw::WideToPath(folder));
    if (includeSubfolders) {
        for (const std::filesystem::path& sub : entries.Folders) {
            if (context.Stop.load()) return -1;
            // Subfolders are always searched with subfolders included. A stop anywhere below
            // returns -1 at this level too.
            if (SearchBackupFiles(found, tw::PathToWide(sub), patterns, true, context) != 0) return -1;
        }
    }
    for (const std::wstring& pattern : patterns) {
        if (context.Stop.load()) return -1;
        // fnmatch works on narrow strings, so each pattern is converted to UTF-8 once, before its
        // files are tried.
        const std::string narrow = tw::WideToUtf8(pattern);
        for (const std::filesystem::path& file : entries.Files) {
            if (context.Stop.load()) return -1;
            // fnmatch returns 0 on a match, and FNM_CASEFOLD makes the comparison ignore letter
            // case.
            if (::fnmatch(narrow.c_str(), file.filename().c_str(), FNM_CASEFOLD) != 0) continue;
            TBackupFileItem item;
            FillBackupFileItem(item, tw::PathToWide(file));
            found.push_back(std::move(item));
        }
    }
    return 0;
}

int RunBackupFileSearch(TSearchContext& context) {
    // Found is cleared first, so every early return leaves it empty.
    context.Found.clear();
    if (context.Stop.load()) return -1;
    const std::vector<std::wstring> patterns = SplitSearchRules(context.Rules);
    // Results gather in a local vector and replace Found only when the walk returns 0.
    std::vector<TBackupFileItem> found;
    if (SearchBackupFiles(found, context.Folder, patterns, context.IncludeSubfolders, context) != 0) return -1;
    context.Found = std::move(found);
    return 0;
}
