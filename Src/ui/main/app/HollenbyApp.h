// The application object: start-up in its fixed order, the look, the show-window hot key, and
// the end of the libraries at exit.
#pragma once

#include <wx/app.h>
#include <wx/bmpbndl.h>
#include <wx/font.h>
#include <wx/imaglist.h>
#include <wx/weakref.h>

#include <memory>

#include "ui/main/frame/MainFrame.h"
#include "ui/main/look/ApplicationLook.h"
#include "ui/main/startup/ShowHotKey.h"
#include "ui/main/startup/SingleInstance.h"

class CHollenbyApp : public wxApp, public IShowHotKeyOwner {
public:
    bool OnInit() override;
    int OnRun() override;
    int OnExit() override;

    void ApplyApplicationLook(int look) { look_.ApplyApplicationLook(look); }
    int ApplicationLook() const { return look_.Look(); }
    void RegisterShowHotKey(int bits, int key) override;
    void UnregisterShowHotKey() override { hotKey_.Unregister(); }

    wxBitmapBundle ApplicationIcon;
    // The small images of the grids and of the task list's buttons.
    wxImageList SharedImageList;
    wxFont HeaderTitleFont;
    wxFont HeaderTextFont;

private:
    bool InitDataFolder();
    void InitIconAndFonts();
    void RunSplash();
    void ShowMainWindow();
    // Brings the main window to the front; before it exists, once it does.
    void RestoreMainWindow();

    CSingleInstance instance_;
    bool secondInstance_ = false;
    bool libraryStarted_ = false;
    CApplicationLook look_;
    CShowHotKey hotKey_;
    // Gone once the window closed; a late second start then finds nothing to restore.
    wxWeakRef<CMainFrame> frame_;
    bool restorePending_ = false;
};
