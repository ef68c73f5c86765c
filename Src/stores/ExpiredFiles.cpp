/*
 * Keeps the encrypted list of backup files still to be deleted, stored as expired.index in the
 * folder of a history file. Reading loads the document under the store lock and collects the File
 * text of each root child. Writing replaces the whole list, or removes the file when the list is
 * empty. Forgetting holds one store guard over a read and a write and drops the given paths in
 * between. Reading and writing both refuse a list path that does not lie inside the history
 * folder.
 */
#include "stores/ExpiredFiles.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "core/program/StoreLock.h"
#include "core/xml/EncryptedXmlDocument.h"
#include "platform/PathText.h"
#include "stores/StorePaths.h"

namespace tw {

namespace {

constexpr wchar_t kRoot[] = L"ExpiredFiles";
constexpr wchar_t kFile[] = L"File";

}  // namespace

// Cuts after the last '/': "/h/t/history.dat" gives "/h/t/expired.index". A path without a slash
// gives an empty string, which every caller here treats as having no list.
std::wstring ExpiredFilesPathOf(const std::wstring& historyPath) {
    const std::size_t slash = historyPath.find_last_of(L'/');
    if (historyPath.empty() || slash == std::wstring::npos) return std::wstring();
    return historyPath.substr(0, slash + 1) + kExpiredFilesName;
}

std::vector<std::wstring> ReadExpiredFiles(const std::wstring& historyPath) {
    const std::wstring path = ExpiredFilesPathOf(historyPath);
    std::vector<std::wstring> files;
    if (path.empty() || !LiesInside(HistoryFolder(), path)) return files;
    std::error_code error;
    // With an error_code, exists() returns false when the check fails, so a list that cannot be
    // checked is read as no list at all.
    if (!std::filesystem::exists(WideToPath(path), error)) return files;
    CEncryptedXmlDocument doc;
    {
        const StoreFilesGuard guard;
        if (doc.Load(path, StorePassword(), kRoot) != 0) return files;
    }
    const int count = doc.GetChildCount();
    for (int position = 0; position < count; ++position) {
        // Returns to the root before each step, so that MoveToChild counts positions among the
        // root's children every time.
        doc.MoveToRoot(1);
        if (doc.MoveToChild(position) != 0) break;
        std::wstring file;
        // Elements without a File child, or with an empty one, are skipped.
        if (doc.ReadChildContent(kFile, file) == 0 && !file.empty()) files.push_back(file);
    }
    return files;
}

int WriteExpiredFiles(const std::wstring& historyPath, const std::vector<std::wstring>& files) {
    const std::wstring path = ExpiredFilesPathOf(historyPath);
    if (path.empty() || !LiesInside(HistoryFolder(), path)) return -1;
    const StoreFilesGuard guard;
    if (!guard.Held()) return -1;
    if (files.empty()) {
        std::error_code error;
        // Removing a list that is not there returns false without setting the error, so this still
        // reports 0.
        std::filesystem::remove(WideToPath(path), error);
        return error ? -1 : 0;
    }
    CEncryptedXmlDocument doc;
    doc.NewDocument(kRoot);
    for (const std::wstring& file : files) {
        doc.MoveToRoot(1);
        // Each path gets its own "Expired" element. A failed add returns before Save, so the file
        // on disk is left as it was.
        if (doc.AddChildAndEnter(L"Expired") != 0 || doc.AddChild(kFile, file) != 0) return -1;
    }
    return doc.Save(path, StorePassword());
}

int ForgetExpiredFiles(const std::wstring& historyPath, const std::vector<std::wstring>& files) {
    const StoreFilesGuard guard;
    if (!guard.Held()) return -1;
    std::vector<std::wstring> left = ReadExpiredFiles(historyPath);
    // Removes every copy of each given path. Paths that are not listed are ignored.
    std::erase_if(left,
                  [&](const std::wstring& file) { return std::find(files.begin(), files.end(), file) != files.end(); });
    return WriteExpiredFiles(historyPath, left);
}

}  // namespace tw
