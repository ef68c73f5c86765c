/*
 * Builds the start-up question dialog from its template, puts a standard question icon into the
 * icon slot and the question into the text slot, and sets the box from dontAsk. OK, Cancel and
 * closing the window all go through EndWith, which reads the box back before the dialog ends.
 */
#include "ui/main/startup/StartupPrompt.h"

#include <wx/artprov.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>

#include "res/templates/StartupTemplates.h"
#include "ui/controls/forms/TemplateBuilder.h"

CStartup::CStartup(wxWindow* parent, int dontAsk)
    : wxDialog(parent, wxID_ANY, wxString(StartupDialogTemplate().Caption)), view_(this), dontAsk_(dontAsk) {
    BuildDialogTemplate(this, StartupDialogTemplate(), view_);
    // Each slot is optional: a template without the icon or text control skips that step.
    if (wxWindow* place = view_.Window(kStartupIcon)) {
        auto* icon =
            new wxStaticBitmap(place, wxID_ANY, wxArtProvider::GetBitmapBundle(wxART_QUESTION, wxART_MESSAGE_BOX));
        auto* sizer = new wxBoxSizer(wxVERTICAL);
        sizer->Add(icon);
        place->SetSizer(sizer);
    }
    if (auto* text = dynamic_cast<wxStaticText*>(view_.Window(kStartupText))) {
        text->SetLabel(wxString(kStartupQuestion));
        // The question keeps its lines; the longest one sets the width.
        text->Wrap(-1);
    }
    view_.SetCheck(kStartupDontAsk, dontAsk_ == 1 ? 1 : 0);
    GetSizer()->SetSizeHints(this);
    CentreOnParent();
    Bind(
        wxEVT_BUTTON, [this](wxCommandEvent&) { EndWith(wxID_OK); }, wxID_OK);
    Bind(
        wxEVT_BUTTON, [this](wxCommandEvent&) { EndWith(wxID_CANCEL); }, wxID_CANCEL);
    Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent&) { EndWith(wxID_CANCEL); });
}

void CStartup::EndWith(int result) {
    dontAsk_ = view_.GetCheck(kStartupDontAsk) == 1 ? 1 : 0;
    // Handles both modal and modeless showing; a modeless window is hidden and keeps the result as
    // its return code.
    if (IsModal()) {
        EndModal(result);
    } else {
        SetReturnCode(result);
        Hide();
    }
}
