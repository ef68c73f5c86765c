#include "ui/controls/forms/VexaCustomPage.h"

#include "ui/controls/forms/VexaCustomWindow.h"

CVexaCustomPage::CVexaCustomPage(const TDialogTemplate& dialog, wxWindow* parent)
    : wxPanel(parent, wxID_ANY), CVexaCustomImpl(view_, dialog.Id), view_(this) {
    WireVexaWindow(this, *this, view_, dialog);
    Bind(wxEVT_INIT_DIALOG, [this](wxInitDialogEvent&) { OnInitDialog(); });
    // OK and Cancel of a page's template end nothing; the events stop here so that a host
    // dialog does not take them for its own.
    Bind(
        wxEVT_BUTTON, [](wxCommandEvent&) {}, wxID_OK);
    Bind(
        wxEVT_BUTTON, [](wxCommandEvent&) {}, wxID_CANCEL);
}

void CVexaCustomPage::OnInitDialog() { SendApplyUiStrings(this); }
