// Hiding into the notification area and coming back, always through the login check.
#include <wx/app.h>
#include <wx/menu.h>

#include "ui/controls/texts/UiStringTable.h"
#include "ui/main/frame/FrameRules.h"
#include "ui/main/frame/MainFrame.h"
#include "ui/main/ribbon/RibbonLayout.h"
#include "ui/main/startup/LoginCheck.h"
#include "ui/main/startup/UserLogin.h"

namespace {

TTrayFactory& TrayFactory() {
    static TTrayFactory factory = DesktopTrayFactory();
    return factory;
}

std::optional<CTrayLoginGate::TTyped> AskLogin() {
    CUserLogin login(nullptr);
    // Not over the main window: while it is minimised the window manager would keep a dialog
    // that belongs to it out of sight with it.
    login.SetWindowStyleFlag(login.GetWindowStyleFlag() | wxDIALOG_NO_PARENT);
    if (login.ShowModal() != wxID_OK) return std::nullopt;
    return CTrayLoginGate::TTyped{login.Username(), login.Password()};
}

}  // namespace

void CMainFrame::SetTrayFactory(TTrayFactory factory) { TrayFactory() = std::move(factory); }

bool CMainFrame::TrayIconShown() const { return tray_ && tray_->Shown(); }

void CMainFrame::HideToTray() { HideToTray(false); }

void CMainFrame::HideToTray(bool minimisedByUser) {
    if (!windowShown_ || ending_) return;
    // The bars are panes inside the window and hide with it: taking them out and putting them
    // back while the window is away would lay the window out at a size it does not have.
    if (!tray_ && TrayFactory()) tray_ = TrayFactory()([this](TTrayClick click) { OnTrayClick(click); });
    const wxString title = GetTitle();
    const wxString balloon(g_UiStringTable.GetGroup(L"Notice").GetText(40800));
    if (tray_ && tray_->Add(GetIcon(), title, title, balloon)) {
        windowShown_ = false;
        hiddenIconised_ = false;
        Hide();
    } else if (minimisedByUser) {
        // No notification area: the window the user minimised waits where the window manager
        // keeps minimised windows.
        windowShown_ = false;
        hiddenIconised_ = true;
        iconisedSeen_ = true;
        Iconize(true);
    }
    // Nothing holds a window hidden at start where there is no notification area (a desktop
    // without one may have no task bar either): it stays on the screen.
}

void CMainFrame::OnTrayClick(TTrayClick click) {
    if (ending_) return;
    if (click == TTrayClick::Right) {
        wxMenu menu;
        for (const TMenuEntry& entry : TrayMenuEntries()) {
            if (entry.Id == 0) {
                menu.AppendSeparator();
            } else {
                menu.Append(
                    MenuItemIdOf(entry.Id),
                    wxString(
                        tw::frame::SplitCommandText(g_UiStringTable.GetGroup(L"RibbonBar").GetText(entry.Id)).Caption));
            }
        }
        menu.Bind(wxEVT_MENU, [this](wxCommandEvent& event) { RunCommand(CommandOfMenuItem(event.GetId())); });
        if (tray_) tray_->PopUp(menu);
        return;
    }
    if (CheckTrayLogin()) RestoreFromTray();
}

void CMainFrame::PostRestore() {
    CallAfter([this] { OnTrayClick(TTrayClick::Left); });
}

bool CMainFrame::CheckTrayLogin() {
    return trayGate_.Check(windowShown_, trayAsk_ ? trayAsk_ : CTrayLoginGate::TAsk(AskLogin),
                           [] { TellWrongLogin(nullptr); });
}

void CMainFrame::RestoreFromTray() {
    if (tray_) tray_->Remove();
    windowShown_ = true;
    hiddenIconised_ = false;
    iconisedSeen_ = false;
    Show();
    Iconize(false);
    Raise();
    SetFocus();
    // Laid out again once the window is back on the screen. The hot key and a second start
    // come while the window manager still holds the window minimised: laid out then, the
    // panes took the size of a window that was not there (no menu row, no tabs, the
    // categories in one row) and kept it, as the window's own size did not change after.
    relayoutPending_ = true;
    CallAfter([this] { RelayoutIfBack(); });
}

void CMainFrame::RelayoutIfBack() {
    if (!relayoutPending_ || ending_ || IsIconized() || !IsShownOnScreen()) return;
    relayoutPending_ = false;
    aui_.Update();
    SendSizeEvent();
    if (view_ && view_->ViewWindow()) view_->ViewWindow()->Layout();
}

void CMainFrame::OnIconize(wxIconizeEvent& event) {
    event.Skip();
    if (!built_ || ending_) return;
    if (!event.IsIconized() && relayoutPending_) CallAfter([this] { RelayoutIfBack(); });
    if (event.IsIconized()) {
        // The window manager's minimise hides the window into the notification area.
        if (windowShown_) CallAfter([this] { HideToTray(true); });
        if (!windowShown_ && hiddenIconised_) iconisedSeen_ = true;
    } else if (!windowShown_ && hiddenIconised_ && iconisedSeen_) {
        // Only a window the window manager really had minimised is being brought back: the
        // state changes of its first showing are no restore and ask for no login.
        // Brought back from the task bar: the same login as the tray's.
        CallAfter([this] {
            if (windowShown_) return;
            if (CheckTrayLogin()) {
                RestoreFromTray();
            } else {
                Iconize(true);
            }
        });
    }
}
