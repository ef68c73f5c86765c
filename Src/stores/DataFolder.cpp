#include "stores/DataFolder.h"

#include <sys/stat.h>

#include <system_error>

#include "core/files/AtomicFile.h"
#include "core/program/ProgramGlobals.h"
#include "core/text/DecimalText.h"
#include "core/text/TextHelpers.h"
#include "platform/FolderCreation.h"
#include "platform/KnownFolders.h"
#include "platform/PathText.h"
#include "platform/TextCodec.h"
#include "stores/MessageHook.h"
#include "stores/ScratchFolder.h"
#include "stores/StorePaths.h"

namespace {

constexpr wchar_t kWorkForFileName[] = L"WorkFor.dat";
// The all-users root is shared by the group of its users; a per-user data folder stays the
// user's own (the files there are created owner-only).
constexpr mode_t kSharedFolderMode = 02770;
constexpr mode_t kUserFolderMode = 0700;

struct BaseFolders {
    std::wstring userDocuments;
    std::wstring sharedDocuments;
    std::wstring programFolder;
};

const BaseFolders& CachedBaseFolders() {
    static const BaseFolders folders{tw::PathToWide(tw::DocumentsFolder()), tw::PathToWide(tw::SharedRoot()),
                                     GetProgramFolderCached()};
    return folders;
}

// Creates a root like CreateFolderOrFail and, when this call made it, gives it its mode:
// open to the group for the all-users root, the user's own for a per-user root.
bool CreateRootOrFail(const std::wstring& root, mode_t mode) {
    const int code = tw::MakeFolder(root);
    if (code == tw::kFolderCreated) ::chmod(tw::WideToPath(root).c_str(), mode);
    if (tw::FolderCreationSucceeded(code)) return true;
    return CreateFolderOrFail(root);
}

// WorkFor.dat: the choice as decimal text; a missing file is created holding 0. false when
// the file can be neither read nor created.
bool ReadOrCreateWorkFor(const std::wstring& path, int& choice) {
    std::wstring text;
    if (ReadTextFile(tw::WideToPath(path), text) >= 0) {
        choice = tw::ReadDecimalInt32(text);
        return true;
    }
    choice = 0;
    const auto file = tw::WideToPath(path);
    if (!tw::WriteFileAtomically(file, tw::WideToCp437(L"0"))) return false;
    ::chmod(file.c_str(), 0660);
    return true;
}

}  // namespace

namespace tw {

std::wstring DataRootBelow(const std::wstring& base) {
    std::wstring root = base;
    while (!root.empty() && root.back() == L'/') root.pop_back();
    return root + L"/Corvane/MySQL/Tarnwell/";
}

}  // namespace tw

bool GetBaseFolders(std::wstring& userDocuments, std::wstring& sharedDocuments, std::wstring& programFolder) {
    const BaseFolders& folders = CachedBaseFolders();
    userDocuments = folders.userDocuments;
    sharedDocuments = folders.sharedDocuments;
    programFolder = folders.programFolder;
    return !userDocuments.empty() && !sharedDocuments.empty() && !programFolder.empty();
}

void QueryMyDocumentsPath(std::wstring& path) { path = tw::PathToWide(tw::DocumentsFolder()); }

bool CreateFolderOrFail(const std::wstring& path) {
    if (tw::FolderCreationSucceeded(tw::MakeFolder(path))) return true;
    tw::ShowMessageBox(tw::kProductTitle, L"Failed to create the folder \"" + path + L"\"!", tw::MessageIcon::Error);
    return false;
}

bool PrepareDataFolders(const std::wstring& userDocuments, const std::wstring& sharedDocuments) {
    const std::wstring allUsersRoot = tw::DataRootBelow(sharedDocuments);
    if (!CreateRootOrFail(allUsersRoot, kSharedFolderMode)) return false;
    int choice = 0;
    if (!ReadOrCreateWorkFor(allUsersRoot + kWorkForFileName, choice)) return false;
    g_DataFolder = choice != 0 ? allUsersRoot : tw::DataRootBelow(userDocuments);
    if (choice == 0 && !CreateRootOrFail(g_DataFolder, kUserFolderMode)) return false;
    if (!CreateFolderOrFail(g_DataFolder) || !CreateFolderOrFail(tw::LogsFolder()) ||
        !CreateFolderOrFail(tw::HistoryFolder()))
        return false;
    tw::EmptyTempFolder();
    if (!CreateFolderOrFail(tw::TempFolder())) return false;
    tw::RemoveAbandonedSaveFiles(tw::WideToPath(g_DataFolder));
    tw::ScratchFolder();
    return true;
}

void SeedDataFiles(const std::wstring& programFolder) {
    if (g_DataFolder.empty() || programFolder.empty()) return;
    namespace fs = std::filesystem;
    std::error_code error;
    // A seeded file is shared like the folder it lands in: the group's in the all-users
    // root, the user's own elsewhere.
    const bool groupShared =
        (fs::status(tw::WideToPath(g_DataFolder), error).permissions() & fs::perms::group_write) != fs::perms::none;
    const fs::perms mode = fs::perms::owner_read | fs::perms::owner_write |
                           (groupShared ? fs::perms::group_read | fs::perms::group_write : fs::perms::none);
    for (const wchar_t* name : {tw::kOptionsFileName, tw::kTaskListFileName, tw::kConnectionsFileName}) {
        const auto target = tw::WideToPath(g_DataFolder + name);
        // copy_options::none refuses an existing target: data is never overwritten.
        if (fs::copy_file(tw::WideToPath(programFolder + name), target, fs::copy_options::none, error))
            fs::permissions(target, mode, error);
    }
}

int SaveWorkForFile(int workFor) {
    const BaseFolders& folders = CachedBaseFolders();
    const auto file = tw::WideToPath(tw::DataRootBelow(folders.sharedDocuments) + kWorkForFileName);
    // The folder is not made here: start-up made it, and a missing one means the shared
    // root is gone, which the caller must hear about.
    std::error_code error;
    const bool existed = std::filesystem::exists(file, error);
    if (!tw::WriteFileAtomically(file, tw::WideToCp437(std::to_wstring(workFor)))) return 0;
    if (!existed) ::chmod(file.c_str(), 0660);
    return 1;
}

bool ChooseDataFolder(std::wstring& programFolder) {
    std::wstring userDocuments;
    std::wstring sharedDocuments;
    if (!GetBaseFolders(userDocuments, sharedDocuments, programFolder)) return false;
    if (!PrepareDataFolders(userDocuments, sharedDocuments)) return false;
    SeedDataFiles(programFolder);
    return true;
}
