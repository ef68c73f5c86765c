// The looks: the drawn parts of the window take the look's colours, and every window of the
// frame hears of the change.
#include <wx/aui/auibar.h>
#include <wx/aui/auibook.h>
#include <wx/aui/dockart.h>
#include <wx/grid.h>
#include <wx/ribbon/art.h>
#include <wx/ribbon/bar.h>
#include <wx/settings.h>

#include "ui/main/dialogs/MainWndDialog.h"
#include "ui/main/frame/MainFrame.h"
#include "ui/main/look/ApplicationLook.h"
#include "ui/main/look/LookColours.h"

namespace {

CApplicationLook*& LookStore() {
    static CApplicationLook* store = nullptr;
    return store;
}

}  // namespace

void CMainFrame::SetLookStore(CApplicationLook* store) { LookStore() = store; }

int CMainFrame::CurrentLook() const { return LookStore() ? LookStore()->Look() : look_; }

void CMainFrame::OnSkinCommand(int look) {
    if (LookStore()) LookStore()->ApplyApplicationLook(look);
    if (look >= kLookBlue && look <= kLookAqua) look_ = look;
    const int current = CurrentLook();
    ApplyLookColours(current);
    BroadcastLookChanged(this, current);
    aui_.Update();
    Refresh();
}

void CMainFrame::ApplyLookColours(int look) {
    const TLookColours colours = LookColours(look);
    if (ribbon_) {
        wxRibbonArtProvider* art = ribbon_->GetArtProvider();
        art->SetColourScheme(colours.RibbonPrimary, colours.RibbonSecondary, colours.RibbonTertiary);
        for (const int part : {wxRIBBON_ART_TAB_LABEL_COLOUR, wxRIBBON_ART_PANEL_LABEL_COLOUR,
                               wxRIBBON_ART_PANEL_HOVER_LABEL_COLOUR, wxRIBBON_ART_BUTTON_BAR_LABEL_COLOUR})
            art->SetColour(part, colours.RibbonText);
        // A command that cannot act greys its label as well as its picture: a black label under
        // a grey picture still read as a command to click.
        const wxColour& text = colours.RibbonText;
        const wxColour& back = colours.RibbonPrimary;
        art->SetColour(wxRIBBON_ART_BUTTON_BAR_LABEL_DISABLED_COLOUR,
                       wxColour((text.Red() + back.Red()) / 2, (text.Green() + back.Green()) / 2,
                                (text.Blue() + back.Blue()) / 2));
        ribbon_->Refresh();
    }
    if (wxAuiDockArt* art = aui_.GetArtProvider()) {
        art->SetColour(wxAUI_DOCKART_BACKGROUND_COLOUR, colours.BarBackground);
        art->SetColour(wxAUI_DOCKART_SASH_COLOUR, colours.BarBackground);
        art->SetColour(wxAUI_DOCKART_ACTIVE_CAPTION_COLOUR, colours.Caption);
        art->SetColour(wxAUI_DOCKART_ACTIVE_CAPTION_GRADIENT_COLOUR, colours.Caption);
        art->SetColour(wxAUI_DOCKART_INACTIVE_CAPTION_COLOUR, colours.Caption);
        art->SetColour(wxAUI_DOCKART_INACTIVE_CAPTION_GRADIENT_COLOUR, colours.TabBackground);
        art->SetColour(wxAUI_DOCKART_ACTIVE_CAPTION_TEXT_COLOUR, colours.CaptionText);
        art->SetColour(wxAUI_DOCKART_INACTIVE_CAPTION_TEXT_COLOUR, colours.CaptionText);
    }
    if (notebook_) {
        auto* tabs = new wxAuiGenericTabArt;  // the notebook owns it
        tabs->SetColour(colours.TabBackground);
        tabs->SetActiveColour(colours.Caption);
        notebook_->SetArtProvider(tabs);
        notebook_->Refresh();
    }
    if (topRow_) {
        topRow_->SetBackgroundColour(colours.RibbonPrimary);
        topRow_->Refresh();
    }
}

void CMainFrame::BroadcastLookChanged(wxWindow* window, int look) {
    for (wxWindow* child : window->GetChildren()) {
        if (auto* grid = dynamic_cast<wxGrid*>(child)) {
            const TLookColours colours = LookColours(look);
            grid->SetLabelBackgroundColour(colours.GridHeader);
            // The grids' titles are the toolkit's header buttons, drawn in the theme's button colours.
            grid->SetLabelTextColour(GridHeaderTextOn(colours, wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE),
                                                      wxSystemSettings::GetColour(wxSYS_COLOUR_BTNTEXT)));
        }
        wxCommandEvent changed(EVT_APPLICATION_LOOK_CHANGED, child->GetId());
        changed.SetInt(look);
        changed.SetEventObject(child);
        // To the window alone: it must not climb to the parents, which hear of it themselves.
        child->GetEventHandler()->ProcessEventLocally(changed);
        BroadcastLookChanged(child, look);
    }
}
