// The ribbon, the row above it ("Main", the quick-access buttons and the look), the status bar
// with its link and clock, and the states of their commands.
#include <wx/aui/auibar.h>
#include <wx/combobox.h>
#include <wx/hyperlink.h>
#include <wx/menu.h>
#include <wx/settings.h>
#include <wx/ribbon/bar.h>
#include <wx/ribbon/buttonbar.h>
#include <wx/ribbon/page.h>
#include <wx/ribbon/panel.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/statusbr.h>
#include <wx/textctrl.h>
#include <wx/utils.h>
#include <wx/weakref.h>

#include "core/records/TaskType.h"
#include "ui/controls/texts/TaskTypeTexts.h"
#include "ui/controls/texts/UiStringTable.h"
#include "ui/controls/texts/UiTextList.h"
#include "ui/controls/widgets/ImageResources.h"
#include "ui/controls/widgets/ReadableColour.h"
#include "ui/controls/widgets/TextScale.h"
#include "ui/main/dialogs/OpenUrl.h"
#include "ui/main/frame/MainFrame.h"
#include "ui/main/notices/NotifyDlg.h"
#include "ui/main/ribbon/RibbonLayout.h"

namespace {

// Sides in pixels of the strips' large and small squares before the text scale is applied;
// kClockWidth is the status bar's clock field in pixels.
constexpr int kLargeSide = 32;
constexpr int kSmallSide = 16;
constexpr int kClockWidth = 240;
// The look button's picture in the menu strips.
constexpr int kThemeImage = 14;
// The clock's text until its first tick.
const wchar_t kClockPlaceholder[] = L" Mon, Jan 27, Year 08:00:00 PM ";

// The whole ribbon text of an id; CommandText below splits it into caption and description.
wxString RibbonText(int id) { return wxString(g_UiStringTable.GetGroup(L"RibbonBar").GetText(id)); }

tw::frame::TCommandText CommandText(int id) {
    return tw::frame::SplitCommandText(g_UiStringTable.GetGroup(L"RibbonBar").GetText(id));
}

// The squares of a strip, drawn at the text scale so that they keep their size beside the
// captions; an empty bitmap for an index the strip lacks.
class CStrip {
public:
    // Loads the strip at the given scale and cuts it into squares of the scaled side, so pictures
    // grow with the captions.
    CStrip(int id, int side, double scale = tw::ui::TextScale())
        : squares_(CutImageStrip(LoadImageBitmap(id, scale), tw::ui::ScaledSide(side, scale))) {}
    // A negative or too large index gives an empty bitmap, so an element without its picture shows
    // none rather than reading past the strip.
    wxBitmap At(int index) const {
        return index >= 0 && static_cast<std::size_t>(index) < squares_.size() ? squares_[index] : wxBitmap();
    }

private:
    std::vector<wxBitmap> squares_;
};

}  // namespace

// The top row is built first; the ribbon must be realised before its best size is read for the
// pane, which sits in row 1 under the top row's row 0.
void CMainFrame::BuildRibbon() {
    BuildTopRow();
    ribbon_ = new wxRibbonBar(this, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                              wxRIBBON_BAR_FLOW_HORIZONTAL | wxRIBBON_BAR_SHOW_PAGE_LABELS);
    for (const TRibbonPage& page : RibbonPages()) AddRibbonPage(page);
    ribbon_->Realize();
    aui_.AddPane(ribbon_, wxAuiPaneInfo()
                              .Name("ribbon")
                              .Top()
                              .Row(1)
                              .CaptionVisible(false)
                              .PaneBorder(false)
                              .Floatable(false)
                              .Movable(false)
                              .Resizable(false)
                              .CloseButton(false)
                              .BestSize(ribbon_->GetBestSize())
                              .MinSize(ribbon_->GetBestSize()));
    // The dialog or menu a button opens takes the pointer, so the bar never sees it leave: it
    // forgets the pointer before, and once more after when the pointer has gone elsewhere.
    Bind(wxEVT_RIBBONBUTTONBAR_CLICKED, [this](wxRibbonButtonBarEvent& event) {
        // If the command destroys the bar, the weak reference turns null and the second
        // ForgetPointer returns at once.
        wxWeakRef<wxRibbonButtonBar> bar(event.GetBar());
        ForgetPointer(bar, true);
        RunCommand(event.GetId());
        ForgetPointer(bar, false);
    });
    Bind(wxEVT_RIBBONBUTTONBAR_DROPDOWN_CLICKED, [this](wxRibbonButtonBarEvent& event) {
        // Only New task has a drop-down that opens a menu here; other drop-down clicks do nothing.
        if (event.GetId() != kCommandNewTask) return;
        wxWeakRef<wxRibbonButtonBar> bar(event.GetBar());
        // The menu is owned here and deleted when the handler ends.
        std::unique_ptr<wxMenu> menu(MakeNewTaskMenu());
        ForgetPointer(bar, true);
        event.PopupMenu(menu.get());
        ForgetPointer(bar, false);
    });
}

// With taken true (before a dialog or menu) a leave is always sent; afterwards only when the
// pointer now stands outside the bar's client area.
void CMainFrame::ForgetPointer(wxWindow* bar, bool taken) {
    if (!bar) return;
    // Without it, the bar's hover and its tooltip would stay over a dialog until the pointer
    // came back.
    const wxPoint pointer = bar->ScreenToClient(wxGetMousePosition());
    if (taken || !wxRect(bar->GetClientSize()).Contains(pointer)) {
        wxMouseEvent leave(wxEVT_LEAVE_WINDOW);
        leave.SetEventObject(bar);
        // The panel around the bar lights its header while the pointer is within it, and judges
        // that by the position a leave carries: one at the bar's corner left it lit after the
        // dialog had closed. A dialog over the bar takes the pointer wherever it stands.
        const wxPoint away(-bar->GetPosition().x - 1, -bar->GetPosition().y - 1);
        // Bar coordinates plus the bar's position give the panel's: a bar at (10,20) gets away =
        // (-11,-21), the panel's (-1,-1), just outside the panel.
        leave.SetPosition(taken ? away : pointer);
        bar->GetEventHandler()->ProcessEvent(leave);
    }
    bar->UnsetToolTip();
    bar->Refresh();
    // Paints at once, so the unlit bar shows before the dialog's own loop starts.
    if (taken) bar->Update();
}

void CMainFrame::AddRibbonPage(const TRibbonPage& page) {
    auto* ribbonPage = new wxRibbonPage(ribbon_, wxID_ANY, RibbonText(page.Id));
    const CStrip large(page.LargeImages, kLargeSide);
    const CStrip small(page.SmallImages, kSmallSide);
    const CStrip panelIcons(kImagePanelIcons, kSmallSide);
    // Taken after the page was created, so it is this page's index: the first page sees a count of
    // 1 and uses icon 0.
    const int pageIndex = static_cast<int>(ribbon_->GetPageCount()) - 1;
    for (const TRibbonPanel& panel : page.Panels) {
        auto* ribbonPanel = new wxRibbonPanel(ribbonPage, wxID_ANY, RibbonText(panel.Id), panelIcons.At(pageIndex),
                                              wxDefaultPosition, wxDefaultSize, wxRIBBON_PANEL_NO_AUTO_MINIMISE);
        // Each panel gets at most one button bar and one sizer, each made for the first element
        // that needs it.
        wxRibbonButtonBar* buttons = nullptr;
        wxBoxSizer* controls = nullptr;
        for (const TRibbonElement& element : panel.Elements) {
            const tw::frame::TCommandText text = CommandText(element.Id);
            // Kept for ElementCaption; a label replaces it with its whole text below.
            captions_[element.Id] = text.Caption;
            const wxBitmap picture = element.Large ? large.At(element.Image) : small.At(element.Image);
            switch (element.Kind) {
                case TRibbonKind::Button:
                case TRibbonKind::Hybrid:
                case TRibbonKind::Toggle: {
                    if (!buttons) buttons = new wxRibbonButtonBar(ribbonPanel);
                    // Every button's command is mapped to its bar, which RefreshCommandStates uses
                    // to enable and toggle it.
                    buttonBars_[element.Id] = buttons;
                    const wxRibbonButtonKind kind = element.Kind == TRibbonKind::Hybrid   ? wxRIBBON_BUTTON_HYBRID
                                                    : element.Kind == TRibbonKind::Toggle ? wxRIBBON_BUTTON_TOGGLE
                                                                                          : wxRIBBON_BUTTON_NORMAL;
                    // The picture goes to the large or the small slot by element.Large, the other
                    // slot left empty; the caption doubles as the button's help text.
                    buttons->AddButton(element.Id, text.Caption, element.Large ? picture : wxBitmap(),
                                       element.Large ? wxBitmap() : picture, wxNullBitmap, wxNullBitmap, kind,
                                       text.Caption);
                    break;
                }
                case TRibbonKind::Edit:
                case TRibbonKind::Label:
                case TRibbonKind::Combo: {
                    if (!controls) {
                        controls = new wxBoxSizer(wxHORIZONTAL);
                        ribbonPanel->SetSizer(controls);
                    }
                    if (element.Kind == TRibbonKind::Edit) {
                        // Window ids stay below 32767: the command ids name these by the frame.
                        serviceState_ = new wxTextCtrl(ribbonPanel, wxID_ANY, wxString(), wxDefaultPosition,
                                                       wxSize(element.Width, -1), wxTE_READONLY);
                        serviceState_->SetToolTip(text.Caption);
                        controls->Add(serviceState_, 0, wxALIGN_CENTER_VERTICAL | wxALL, 4);
                    } else if (element.Kind == TRibbonKind::Label) {
                        captions_[element.Id] = RibbonText(element.Id);
                        serviceLabel_ = new wxStaticText(ribbonPanel, wxID_ANY, RibbonText(element.Id));
                        controls->Add(serviceLabel_, 0, wxALIGN_CENTER_VERTICAL | wxLEFT, 8);
                    } else {
                        wxArrayString items;
                        // The combo's caption holds its items as a list split by SplitUiTextList;
                        // its description becomes the tip.
                        for (const std::wstring& item : SplitUiTextList(text.Caption)) items.Add(item);
                        serviceStartType_ = new wxComboBox(ribbonPanel, wxID_ANY, wxString(), wxDefaultPosition,
                                                           wxSize(element.Width, -1), items, wxCB_READONLY);
                        serviceStartType_->SetToolTip(text.Description);
                        controls->Add(serviceStartType_, 0, wxALIGN_CENTER_VERTICAL | wxALL, 4);
                    }
                    break;
                }
            }
        }
    }
}

// Holds Main with its menu, the quick-access buttons and, pushed to the far end by a stretch
// spacer, the look button with its list of looks.
void CMainFrame::BuildTopRow() {
    topRow_ = new wxAuiToolBar(this, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                               wxAUI_TB_TEXT | wxAUI_TB_HORZ_LAYOUT | wxAUI_TB_PLAIN_BACKGROUND);
    const CStrip menuImages(kImageMenuSmall, kSmallSide);
    const wxString mainCaption = L"Main";
    const int smallSide = tw::ui::ScaledSide(kSmallSide, tw::ui::TextScale());
    // The Main picture is drawn at the same scaled side as the strips' small squares.
    topRow_->AddTool(kMainMenuTool, mainCaption, LoadImageBundle(kImageMainButton).GetBitmap(wxSize(smallSide, smallSide)),
                     RibbonText(kMainMenuTool));
    topRow_->SetToolDropDown(kMainMenuTool, true);
    captions_[kMainMenuTool] = mainCaption;
    topRow_->AddSeparator();
    for (const TMenuEntry& entry : QuickAccessEntries()) {
        const tw::frame::TCommandText text = CommandText(entry.Id);
        // Quick-access tools show no label; the caption becomes their short help.
        topRow_->AddTool(entry.Id, wxString(), menuImages.At(entry.Image), text.Caption);
    }
    topRow_->AddStretchSpacer();
    const wxString skin(g_UiStringTable.GetGroup(L"Skin").GetText(kSkinButton));
    captions_[kSkinButton] = skin;
    topRow_->AddTool(kSkinButton, skin, menuImages.At(kThemeImage), skin);
    topRow_->SetToolDropDown(kSkinButton, true);
    topRow_->Realize();
    // A fixed toolbar pane in row 0, above the ribbon, kept at least as tall as the row's best
    // height.
    aui_.AddPane(topRow_, wxAuiPaneInfo()
                              .Name("top row")
                              .ToolbarPane()
                              .Top()
                              .Row(0)
                              .Gripper(false)
                              .Floatable(false)
                              .Movable(false)
                              .Resizable(true)
                              .MinSize(wxSize(-1, topRow_->GetBestSize().y)));
    // Handles only the arrow; event.Skip lets a click on the tool reach the frame as a tool event.
    topRow_->Bind(wxEVT_AUITOOLBAR_TOOL_DROPDOWN, [this](wxAuiToolBarEvent& event) {
        // A click on the tool itself comes as a tool event, which opens the same menu.
        if (event.IsDropDownClicked()) {
            ShowTopRowMenu(event.GetId());
        } else {
            event.Skip();
        }
    });
}

// Entries with id 0 become separators and New task a submenu; a tool other than Main or the look
// button opens nothing.
void CMainFrame::ShowTopRowMenu(int toolId) {
    wxMenu menu;
    if (toolId == kMainMenuTool) {
        const CStrip images(kImageMenuSmall, kSmallSide);
        for (const TMenuEntry& entry : MainMenuEntries()) {
            if (entry.Id == 0) {
                menu.AppendSeparator();
            } else if (entry.Id == kCommandNewTask) {
                menu.AppendSubMenu(MakeNewTaskMenu(), CommandText(entry.Id).Caption);
            } else {
                auto* item = new wxMenuItem(&menu, MenuItemIdOf(entry.Id), CommandText(entry.Id).Caption);
                item->SetBitmap(images.At(entry.Image));
                menu.Append(item);
            }
        }
    } else if (toolId == kSkinButton) {
        for (const TLookEntry& look : LookMenuEntries()) menu.AppendRadioItem(MenuItemIdOf(look.Id), look.Name);
        // The look now in use is shown as the checked radio item.
        menu.Check(MenuItemIdOf(CurrentLook()), true);
    } else {
        return;
    }
    ShowMenuBelow(menu, toolId);
}

// The caller owns the returned menu: it is either appended as a submenu or held by the drop-down
// handler's unique_ptr.
wxMenu* CMainFrame::MakeNewTaskMenu() {
    auto* menu = new wxMenu;
    const CStrip images(kImageMenuSmall, kSmallSide);
    menu->Append(MenuItemIdOf(kCommandNewTask), CommandText(kCommandNewTask).Caption);
    menu->AppendSeparator();
    auto* label = menu->Append(wxID_ANY, RibbonText(40189));
    // A disabled item that only heads the list of task types.
    label->Enable(false);
    // The menu strip holds the types' images in type order from its sixth image on.
    for (const TaskType type : kTaskTypes) {
        const int id = TaskTypeTexts(type).CommandId;
        auto* item = new wxMenuItem(menu, MenuItemIdOf(id), CommandText(id).Caption);
        // A stored type of 0 takes image 5, the sixth; 2 takes image 7.
        item->SetBitmap(images.At(5 + StoredTaskType(type)));
        menu->Append(item);
    }
    return menu;
}

// The menu opens under the tool's bottom-left corner; the sticky state is cleared after it closes
// so the tool does not stay drawn as pressed.
void CMainFrame::ShowMenuBelow(wxMenu& menu, int toolId) {
    const wxRect rect = topRow_->GetToolRect(toolId);
    topRow_->PopupMenu(&menu, rect.GetBottomLeft());
    topRow_->SetToolSticky(toolId, false);
}

void CMainFrame::BuildStatusBar() {
    // The clock carries its own tip.
    wxStatusBar* bar = CreateStatusBar(2, wxSTB_DEFAULT_STYLE & ~wxSTB_SHOW_TIPS);
    // Field 0 takes all the width left over (-1); field 1, the clock, keeps its fixed width.
    const int widths[] = {-1, kClockWidth};
    bar->SetStatusWidths(2, widths);
    const tw::frame::TStatusLink link =
        tw::frame::ParseStatusLink(g_UiStringTable.GetGroup(L"StatusBar").GetText(kCommandStatusLink));
    // Kept for OpenStatusLink and StatusLinkTarget; an empty target makes the link open nothing.
    linkTarget_ = link.Target;
    // Drawn by the program, as tall as its text: the toolkit's own link is a button, taller than
    // the bar's field with its padding, and stood partly above the bar.
    statusLink_ = new wxGenericHyperlinkCtrl(bar, wxID_ANY, link.Text, link.Target, wxDefaultPosition,
                                             wxDefaultSize, wxHL_ALIGN_LEFT | wxBORDER_NONE);
    // The theme's link colour, made readable on the bar where it is not (a dark theme's blue on
    // its dark bar); the same before, under and after the pointer.
    const wxColour linkColour =
        tw::ui::ReadableOn(wxSystemSettings::GetColour(wxSYS_COLOUR_HOTLIGHT), bar->GetBackgroundColour());
    statusLink_->SetNormalColour(linkColour);
    statusLink_->SetHoverColour(linkColour);
    statusLink_->SetVisitedColour(linkColour);
    statusLink_->SetBackgroundColour(bar->GetBackgroundColour());
    statusLink_->SetToolTip(link.Description);
    statusLink_->Bind(wxEVT_HYPERLINK, [this](wxHyperlinkEvent&) { OpenStatusLink(); });
    // The link sits 4 pixels in from field 0's left and is centred in its height: a 22-pixel field
    // and a 16-pixel link put it 3 pixels down.
    const auto placeLink = [this, bar] {
        wxRect field;
        // If the field's rectangle cannot be had, the link stays where it was.
        if (!bar->GetFieldRect(0, field)) return;
        const wxSize size = statusLink_->GetBestSize();
        // -1 is a place here, not "where it was".
        statusLink_->SetSize(field.x + 4, field.y + (field.height - size.y) / 2, size.x, size.y,
                             wxSIZE_ALLOW_MINUS_ONE);
    };
    // Placed again at each resize; Skip lets the bar still lay out its own fields.
    bar->Bind(wxEVT_SIZE, [placeLink](wxSizeEvent& event) {
        placeLink();
        event.Skip();
    });
    // Placed once now as well, without waiting for the first resize.
    placeLink();
    const tw::frame::TCommandText clock =
        tw::frame::SplitCommandText(g_UiStringTable.GetGroup(L"StatusBar").GetText(kClockPane));
    clockText_ = kClockPlaceholder;
    bar->SetStatusText(clockText_, 1);
    // With no description in the text, the tip falls back to the caption.
    clockTip_ = clock.Description.empty() ? clock.Caption : clock.Description;
    Bind(
        wxEVT_TIMER, [this](wxTimerEvent&) { OnClockTick(); }, CFrameClock::kTimerId);
    // Ticks arrive through the wxEVT_TIMER bound to CFrameClock::kTimerId above.
    clockTimer_.Start(CFrameClock::kPeriodMs);
}

void CMainFrame::OpenStatusLink() {
    if (!linkTarget_.empty()) OpenUrl(linkTarget_.ToStdWstring());
}

void CMainFrame::SetClockSource(CFrameClock::TTimeSource source) { clock_ = CFrameClock(std::move(source)); }

void CMainFrame::OnClockTick() {
    // The tick gives the clock text and whether the daily purge is due.
    const CFrameClock::TTick tick = clock_.Tick();
    clockText_ = tick.Text;
    if (wxStatusBar* bar = GetStatusBar()) {
        bar->SetStatusText(clockText_, 1);
        // The tip shows the time first, then the clock's own tip on the next line.
        bar->SetToolTip(clockText_ + "\n" + clockTip_);
    }
    // exchange reads and clears the flag in one atomic step, so one arrival shows the notice
    // window once.
    if (noticeArrived_.exchange(false)) tw::ui::ShowNoticeWindow(this);
    // purgePosted_ keeps at most one purge waiting: further due ticks are ignored until the queued
    // call has run.
    if (view_ && tick.PurgeDue && !purgePosted_) {
        purgePosted_ = true;
        // The purge runs later from the event loop rather than inside the timer handler; view_ is
        // checked again because it may be gone by then.
        CallAfter([this] {
            purgePosted_ = false;
            if (view_) view_->OnDailyPurge();
        });
    }
}

wxString CMainFrame::ClockText() const { return clockText_; }
wxString CMainFrame::StatusLinkTarget() const { return linkTarget_; }

// An id never built gives an empty caption.
wxString CMainFrame::ElementCaption(int id) const {
    const auto found = captions_.find(id);
    return found == captions_.end() ? wxString() : found->second;
}

// applied_ remembers the last state set on each command, and widgets are touched only when Enabled
// or Checked changed, so refreshing often costs little.
void CMainFrame::RefreshCommandStates() {
    const auto apply = [this](int id, const std::function<void(const TCommandUiState&)>& set) {
        const TCommandUiState state = CommandState(id);
        const auto old = applied_.find(id);
        if (old != applied_.end() && old->second.Enabled == state.Enabled && old->second.Checked == state.Checked)
            return;
        applied_[id] = state;
        set(state);
    };
    for (const auto& [id, buttons] : buttonBars_) {
        apply(id, [id, buttons](const TCommandUiState& state) {
            buttons->EnableButton(id, state.Enabled);
            buttons->ToggleButton(id, state.Checked);
        });
    }
    // Quick-access tools follow only Enabled: they have no checked state.
    for (const TMenuEntry& entry : QuickAccessEntries()) {
        apply(entry.Id, [this, id = entry.Id](const TCommandUiState& state) {
            topRow_->EnableTool(id, state.Enabled);
            topRow_->Refresh();
        });
    }
    if (serviceState_) {
        apply(kServiceState, [this](const TCommandUiState& state) { serviceState_->Enable(state.Enabled); });
        // The text follows the service whatever the rule says.
        const wxString text(tw::frame::ServiceStateText(service_.State()));
        if (serviceState_->GetValue() != text) serviceState_->ChangeValue(text);
    }
}

// A command that never had a state applied reports a default-built TCommandUiState.
TCommandUiState CMainFrame::AppliedState(int id) const {
    const auto found = applied_.find(id);
    return found == applied_.end() ? TCommandUiState{} : found->second;
}
