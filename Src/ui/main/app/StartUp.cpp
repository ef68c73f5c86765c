/*
 * Sets the locale, routes library messages to windows, and loads the UI texts, failing when
 * loading returns 0.
 */
#include "ui/main/app/StartUp.h"

#include <wx/uilocale.h>

#include "ui/controls/forms/UiMessageBox.h"
#include "ui/main/startup/UiResource.h"

bool StartUiTexts(const std::wstring& programFolder) {
    wxUILocale::UseDefault();
    tw::ui::RouteLibraryMessagesToWindows();
    return LoadUiResource(programFolder) != 0;
}
