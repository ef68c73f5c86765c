#include "ui/main/frame/MainFrame.h"

#include <wx/app.h>
#include <wx/aui/auibook.h>
#include <wx/panel.h>
#include <wx/sizer.h>

#include "ui/controls/texts/UiStringTable.h"
#include "ui/controls/widgets/ImageResources.h"
#include "ui/main/dialogs/TaskCategoriesDlg.h"
#include "ui/main/frame/FrameCommandHost.h"
#include "ui/main/frame/MainFrameCommands.h"
#include "ui/main/frame/ModalDialogs.h"
#include "ui/main/logs/ErrorReportBarDlg.h"
#include "ui/main/logs/TaskLogsBarDlg.h"
#include "ui/main/look/ApplicationLook.h"
#include "ui/main/ribbon/RibbonKeys.h"
#include "ui/main/ribbon/RibbonLayout.h"
#include "ui/main/startup/SessionManagerClient.h"

namespace {

// Also the smallest size the frame can be made.
const wxSize kFrameSize(760, 560);
const wxSize kCategoriesSize(140, 600);
const wxSize kBarsSize(800, 200);
// How long a dialog offered at start waits for the window manager to activate the window.
constexpr int kShownWaitMs = 1500;
// How often an action offered at start looks whether the dialog before it has gone.
constexpr int kNextActionWaitMs = 200;
// Images of the bars' tabs, in image set 184.
constexpr int kErrorReportsImage = 0;
constexpr int kTaskLogsImage = 1;

wxString ControlBarText(int id) { return wxString(g_UiStringTable.GetGroup(L"ControlBar").GetText(id)); }

}  // namespace

CMainFrame::CMainFrame()
    : wxFrame(nullptr, wxID_ANY, wxString(g_UiStringTable.GetGroup(L"Common").GetText(40000)), wxDefaultPosition,
              kFrameSize),
      clockTimer_(this, CFrameClock::kTimerId),
      shownTimer_(this) {
    SetMinSize(kFrameSize);
    service_.SetParent(this);
    aui_.SetManagedWindow(this);
    // A side pane may take up to half the window: large text makes the categories' captions
    // wider than the toolkit's third of the first, smaller window.
    aui_.SetDockSizeConstraint(0.5, 0.3);
    // Owned by the frame, as every wx child window is.
    client_ = new wxPanel(this);
    client_->SetSizer(new wxBoxSizer(wxVERTICAL));
    BuildStatusBar();
    BuildRibbon();
    BuildKeyboardAccess();
    CreateDockingBars();
    aui_.AddPane(client_, wxAuiPaneInfo().Name("view").CenterPane().PaneBorder(false));
    OnSkinCommand(CurrentLook());
    aui_.Update();

    Bind(wxEVT_CLOSE_WINDOW, &CMainFrame::OnClose, this);
    Bind(wxEVT_ACTIVATE, [this](wxActivateEvent& event) {
        event.Skip();
        if (event.GetActive() && !afterShown_.empty()) CallAfter([this] { RunAfterShown(); });
        if (event.GetActive() && relayoutPending_) CallAfter([this] { RelayoutIfBack(); });
    });
    Bind(
        wxEVT_TIMER, [this](wxTimerEvent&) { RunAfterShown(); }, shownTimer_.GetId());
    Bind(wxEVT_ICONIZE, &CMainFrame::OnIconize, this);
    Bind(wxEVT_MENU, [this](wxCommandEvent& event) { RunCommand(CommandOfMenuItem(event.GetId())); });
    Bind(wxEVT_IDLE, [this](wxIdleEvent& event) {
        RefreshCommandStates();
        event.Skip();
    });
    modals_ = std::make_unique<CModalDialogs>();
    InstallEndSignals();
    session_ = std::make_unique<CSessionManagerClient>([this] { return QueryEndSession(); },
                                                       [this] { CallAfter([this] { EndSession(); }); });
    built_ = true;
    RefreshCommandStates();
}

CMainFrame::~CMainFrame() {
    shownTimer_.Stop();
    notices_.Stop();
    clockTimer_.Stop();
    if (tray_) tray_->Remove();
    UninstallEndSignals();
    aui_.UnInit();
}

void CMainFrame::AfterShown(std::function<void()> action) {
    afterShown_.push_back(std::move(action));
    // Where no window manager activates the window, it is shown all the same after a while.
    if (!shownTimer_.IsRunning()) shownTimer_.StartOnce(kShownWaitMs);
}

void CMainFrame::RunAfterShown() {
    if (afterShown_.empty() || !IsShownOnScreen() || ending_) return;
    shownTimer_.Stop();
    // One question at a time: an action may leave a dialog open or about to open (the task
    // types post the wizard as they close), and the next one waits until no dialog is open and
    // none is posted, so it never opens beside or beneath another.
    if ((modals_ && modals_->AnyOpen()) || (wxTheApp && wxTheApp->HasPendingEvents())) {
        shownTimer_.StartOnce(kNextActionWaitMs);
        return;
    }
    const std::function<void()> action = std::move(afterShown_.front());
    afterShown_.erase(afterShown_.begin());
    action();
    if (!afterShown_.empty() && !ending_) shownTimer_.StartOnce(kNextActionWaitMs);
}

void CMainFrame::SetView(IMainView* view) {
    view_ = view;
    if (!view_) return;
    if (wxWindow* window = view_->ViewWindow()) {
        client_->GetSizer()->Clear();
        client_->GetSizer()->Add(window, 1, wxEXPAND);
        client_->Layout();
        // The view came after the look was applied.
        BroadcastLookChanged(client_, CurrentLook());
    }
    if (categories_ && categories_->Current() >= 0) view_->ShowCategory(categories_->Current());
    // The commands take the view's states before the window is first drawn.
    RefreshCommandStates();
}

void CMainFrame::CreateDockingBars() {
    categories_ = new CTaskCategoriesDlg(this, [this](int category) {
        if (view_) view_->ShowCategory(category);
    });
    aui_.AddPane(categories_,
                 wxAuiPaneInfo()
                     .Name("categories")
                     .Caption(ControlBarText(kCategoriesBar))
                     .Left()
                     .BestSize(wxSize(std::max(kCategoriesSize.x, categories_->NeededWidth()), kCategoriesSize.y))
                     .MinSize(wxSize(kCategoriesSize.x, -1))
                     .CloseButton(false));
    notebook_ = new wxAuiNotebook(this, wxID_ANY, wxDefaultPosition, kBarsSize,
                                  wxAUI_NB_TOP | wxAUI_NB_TAB_MOVE | wxAUI_NB_SCROLL_BUTTONS);
    logsBar_ = new CTaskLogsBarDlg(notebook_);
    errorBar_ = new CErrorReportBarDlg(notebook_);
    errorBar_->SetJump([this](int category, int taskId) {
        SelectCategory(category);
        if (view_) view_->SelectTask(taskId);
    });
    ShowBar(kTaskLogsBar, true);
    ShowBar(kErrorReportsBar, true);
    aui_.AddPane(notebook_, wxAuiPaneInfo()
                                .Name("bars")
                                .CaptionVisible(false)
                                .Bottom()
                                .BestSize(kBarsSize)
                                .TopDockable()
                                .BottomDockable()
                                .LeftDockable(false)
                                .RightDockable(false)
                                .CloseButton(false));
    notebook_->SetSelection(0);
}

bool CMainFrame::IsBarShown(int bar) const {
    wxWindow* page = bar == kErrorReportsBar ? static_cast<wxWindow*>(errorBar_) : logsBar_;
    return page && notebook_ && notebook_->GetPageIndex(page) != wxNOT_FOUND;
}

void CMainFrame::ShowBar(int bar, bool show) {
    if (IsBarShown(bar) == show) return;
    const bool errors = bar == kErrorReportsBar;
    wxWindow* page = errors ? static_cast<wxWindow*>(errorBar_) : logsBar_;
    if (show) {
        wxImageList strip;
        LoadBitmapImageList(strip, kImageBarIcons);
        const int image = errors ? kErrorReportsImage : kTaskLogsImage;
        const wxBitmapBundle icon =
            image < strip.GetImageCount() ? wxBitmapBundle(strip.GetBitmap(image)) : wxBitmapBundle();
        // The task logs come first, the error reports beside them.
        const std::size_t at = errors ? notebook_->GetPageCount() : 0;
        notebook_->InsertPage(at, page, ControlBarText(bar), true, icon);
        page->Show();
    } else {
        notebook_->RemovePage(static_cast<std::size_t>(notebook_->GetPageIndex(page)));
        page->Hide();
    }
    wxAuiPaneInfo& pane = aui_.GetPane(notebook_);
    if (pane.IsOk()) {
        pane.Show(notebook_->GetPageCount() > 0);
        aui_.Update();
    }
}

void CMainFrame::SelectedTaskChanged(int taskId) {
    if (logsBar_) logsBar_->OnSelectionChanged(taskId);
}

void CMainFrame::ErrorReportAdded() {
    if (errorBar_) errorBar_->AddEntry();
}

int CMainFrame::CurrentCategory() const { return categories_ ? categories_->Current() : 0; }

void CMainFrame::SelectCategory(int category) {
    if (categories_) categories_->SelectCategory(category);
}

void CMainFrame::RunCommand(int id) {
    if (id == kMainMenuTool || id == kSkinButton) {
        ShowTopRowMenu(id);
    } else if (id >= kRibbonFirstCommand && id <= kRibbonLastCommand) {
        OnRibbonCommand(id);
    } else if (id >= kLookBlue && id <= kLookAqua) {
        OnSkinCommand(id);
    } else if (id == kCommandExit) {
        Close();
    } else if (id == kCommandStatusLink) {
        OpenStatusLink();
    } else if (IsKeyboardMenu(id)) {
        // Shown once the key that asked for it has been handled.
        CallAfter([this, id] { ShowKeyboardMenu(id); });
    }
}

void CMainFrame::OnRibbonCommand(int id) {
    if (view_ && view_->OnViewCommand(id)) return;
    if (id == kServiceStart || id == kServiceStop) {
        if (!CommandState(id).Enabled) return;
        if (id == kServiceStart) {
            service_.Start();
        } else {
            service_.Stop();
        }
        RefreshCommandStates();
        return;
    }
    if (!commands_) {
        commandHost_ = MakeFrameCommandHost(*this);
        commands_ = std::make_unique<CMainFrameCommands>(*commandHost_);
    }
    commands_->Execute(id);
    RefreshCommandStates();
}

void CMainFrame::ErrorReportsChanged() {
    if (errorBar_) errorBar_->RefreshList();
}

void CMainFrame::StartNotices() {
    notices_.Start([this] { noticeArrived_ = true; });
}

TCommandUiState CMainFrame::CommandState(int id) const {
    TCommandUiState state;
    if (view_) view_->UpdateViewCommand(id, state);
    tw::frame::FrameCommandRule(id, {IsBarShown(kErrorReportsBar), IsBarShown(kTaskLogsBar), service_.State()}, state);
    return state;
}
