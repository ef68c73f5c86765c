/*
 * Implements the frame's command host by forwarding each request to the frame it wraps: refilling
 * the task list, refreshing the error bar, toggling bars, restoring from the tray and showing the
 * About box. Hosts are made through MakeFrameCommandHost and hold a reference, so the frame must
 * outlive them.
 */
#include "ui/main/frame/FrameCommandHost.h"

#include <wx/app.h>

#include "ui/main/dialogs/AboutDlg.h"
#include "ui/main/frame/MainFrame.h"
#include "ui/main/frame/MainFrameCommands.h"
#include "ui/main/logs/ErrorReportBarDlg.h"
#include "ui/main/startup/ShowHotKey.h"

namespace {

class CFrameCommandHost final : public IMainFrameCommandHost {
public:
    explicit CFrameCommandHost(CMainFrame& frame) : frame_(frame) {}

    wxWindow* FrameWindow() override { return &frame_; }
    void RefillTaskList() override {
        // Without a view, nothing is refilled; otherwise the view shows the frame's current
        // category again.
        if (IMainView* view = frame_.View()) view->ShowCategory(frame_.CurrentCategory());
    }
    void RefreshErrorList() override {
        if (CErrorReportBarDlg* bar = frame_.ErrorReportBar()) bar->RefreshList();
    }
    void RegisterShowHotKey(int bits, int key) override {
        // Window tests run the frame under an application of their own, without a hot key.
        if (auto* app = dynamic_cast<IShowHotKeyOwner*>(wxTheApp)) app->RegisterShowHotKey(bits, key);
    }
    void ToggleErrorReportBar() override { Toggle(kErrorReportsBar); }
    void ToggleTaskLogsBar() override { Toggle(kTaskLogsBar); }
    void RestoreFromTray() override { frame_.PostRestore(); }
    void ShowAboutBox() override {
        // Shown modally, so the call returns after the box closes.
        CAboutDlg about(&frame_);
        about.ShowModal();
    }

private:
    // Flips the bar from its present state, shown to hidden or hidden to shown.
    void Toggle(int bar) { frame_.ShowBar(bar, !frame_.IsBarShown(bar)); }

    CMainFrame& frame_;
};

}  // namespace

std::unique_ptr<IMainFrameCommandHost> MakeFrameCommandHost(CMainFrame& frame) {
    return std::make_unique<CFrameCommandHost>(frame);
}
