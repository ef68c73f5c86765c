#include "ui/main/app/StartUp.h"

#include <wx/uilocale.h>

#include "ui/controls/forms/UiMessageBox.h"
#include "ui/main/frame/MainFrame.h"
#include "ui/main/startup/UiResource.h"

bool StartUiTexts(const std::wstring& programFolder) {
    wxUILocale::UseDefault();
    tw::ui::RouteLibraryMessagesToWindows();
    return LoadUiResource(programFolder) != 0;
}

CMainFrame* StartUpProgram(const std::wstring& programFolder) {
    if (!StartUiTexts(programFolder)) return nullptr;
    return new CMainFrame();  // a top-level window: wx owns and destroys it
}
