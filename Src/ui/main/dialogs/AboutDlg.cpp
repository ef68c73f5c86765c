/*
 * Builds the About box from its template. The constructor puts the application icon and a
 * home-page link into the template's empty areas, skipping any area the form lacks, so link_ may
 * stay null. After the base's init, OnInitDialog relabels the link from the UI texts, writes the
 * product name and version, then sizes and centres the dialog.
 */
#include "ui/main/dialogs/AboutDlg.h"

#include <wx/sizer.h>
#include <wx/statbmp.h>

#include "res/templates/MainTemplates.h"
#include "ui/controls/texts/UiStringTable.h"
#include "ui/controls/widgets/ImageResources.h"
#include "ui/controls/widgets/MyLinkStatic.h"
#include "ui/main/dialogs/OpenUrl.h"

namespace {

// Side in pixels of the icon bitmap taken from the bundle.
constexpr int kIconSide = 64;

// Fills the template's empty area with one control.
void PutInto(wxWindow* place, wxWindow* control) {
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(control);
    place->SetSizer(sizer);
}

}  // namespace

CAboutDlg::CAboutDlg(wxWindow* parent) : CVexaCustomDialog(AboutDialogTemplate(), parent) {
    if (wxWindow* place = FormView().Window(kAboutIcon)) {
        const wxBitmapBundle icon = LoadImageBundle(kImageApplicationIcon);
        PutInto(place, new wxStaticBitmap(place, wxID_ANY, icon.GetBitmap(wxSize(kIconSide, kIconSide))));
    }
    const wxString home(tw::WebAddress(tw::WebPage::Home));
    if (wxWindow* place = FormView().Window(kAboutLink)) {
        link_ = new CMyLinkStatic(place, kAboutLink, home, home);
        PutInto(place, link_);
        // The page opens through the program's own opener, which takes web addresses only.
        link_->Bind(wxEVT_HYPERLINK, [](wxHyperlinkEvent&) { OpenHomePage(); });
    }
}

void CAboutDlg::OnInitDialog() {
    CVexaCustomDialog::OnInitDialog();
    // The link shows the address the UI texts give.
    if (link_) {
        const wxString address(g_UiStringTable.GetDialogGroup(kAboutDialog).GetText(kAboutAddress));
        // An empty text keeps the home address set in the constructor.
        if (!address.empty()) link_->SetTextAutoSize(address);
        link_->SetBackgroundColour(GetBackgroundColour());
    }
    FormView().SetText(kAboutProduct, std::wstring(kProductName) + L" " + kProductVersion);
    // Size hints come after the texts change, so the dialog fits them.
    GetSizer()->SetSizeHints(this);
    CentreOnParent();
}
