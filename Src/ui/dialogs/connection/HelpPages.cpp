/*
 * Maps each help page to a file in the help folder. It gives the file's path only when that file
 * exists, and opens it in the desktop's browser.
 */
#include "ui/dialogs/connection/HelpPages.h"

#include <filesystem>
#include <system_error>

#include "core/text/TextHelpers.h"
#include "platform/PathText.h"
#include "ui/controls/widgets/DesktopOpener.h"

namespace {

std::wstring& HelpFolder() {
    // Built once from the program folder on first use; SetHelpFolder replaces it through the
    // returned reference.
    static std::wstring folder = GetProgramFolderCached() + L"help/";
    return folder;
}

const wchar_t* FileName(THelpPage page) {
    switch (page) {
        case THelpPage::EnableBinaryLogs:
            return L"enable-binary-logs.html";
        case THelpPage::ConnectToMysql:
            return L"connect-to-mysql.html";
    }
    // Reached only for a value outside the enum. The path is then the folder itself, which is not
    // a regular file, so the page counts as missing.
    return L"";
}

}  // namespace

void SetHelpFolder(const std::wstring& folder) { HelpFolder() = folder; }

std::wstring HelpPagePath(THelpPage page) {
    const std::wstring path = HelpFolder() + FileName(page);
    // With the error_code form, a missing or unreadable path gives false instead of throwing.
    std::error_code error;
    return std::filesystem::is_regular_file(tw::WideToPath(path), error) ? path : std::wstring();
}

bool OpenHelpPage(THelpPage page) {
    const std::wstring path = HelpPagePath(page);
    // No browser is started when the page is missing.
    return !path.empty() && OpenFileInBrowser(wxString(path));
}
