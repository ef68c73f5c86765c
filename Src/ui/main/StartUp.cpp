/*
 * Prepares the user's locale, routes library messages to windows and loads the UI texts, then
 * creates the main window; null when the texts fail to load.
 */
#include "ui/main/StartUp.h"

#include <wx/uilocale.h>

#include "ui/controls/UiMessageBox.h"
#include "ui/main/MainFrame.h"
#include "ui/main/UiResource.h"

bool StartUiTexts(const std::wstring& programFolder) {
    wxUILocale::UseDefault();
    tw::ui::RouteLibraryMessagesToWindows();
    return LoadUiResource(programFolder) != 0;
}

CMainFrame* StartUpProgram(const std::wstring& programFolder) {
    if (!StartUiTexts(programFolder)) return nullptr;
    return new CMainFrame();  // a top-level window: wx owns and destroys it
}
