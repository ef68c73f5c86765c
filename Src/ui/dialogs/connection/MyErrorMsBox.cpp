/*
 * Shows a server error in a modal box built by hand: an error icon, wrapped text, an optional
 * button to the connection help page, and OK. ShowConnectionError formats the error number and
 * text with ConnectionErrorText and passes them on. ShowErrorBox beeps, then either builds this
 * box or, when a message answer hook is installed, goes through tw::ui::ShowMessage so the hook
 * can answer.
 */
#include "ui/dialogs/connection/MyErrorMsBox.h"

#include <wx/artprov.h>
#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>
#include <wx/utils.h>

#include "res/templates/ConnectionDialogIds.h"
#include "ui/controls/forms/UiMessageBox.h"
#include "ui/dialogs/connection/ConnectWork.h"
#include "ui/dialogs/connection/HelpPages.h"

namespace {
constexpr int kTextWidth = 420;
constexpr int kGap = 12;
}  // namespace

bool OpenConnectHelpPage() { return OpenHelpPage(THelpPage::ConnectToMysql); }

CMyErrorMsBox::CMyErrorMsBox(const std::wstring& message, wxWindow* parent)
    : wxDialog(parent, wxID_ANY, wxString(L"Tarnwell for MySQL")) {
    auto* icon = new wxStaticBitmap(this, IDC_ERROR_ICON, wxArtProvider::GetBitmap(wxART_ERROR, wxART_MESSAGE_BOX));
    auto* text = new wxStaticText(this, IDC_ERROR_TEXT, wxString(message));
    // Wrapped at 420 DIPs scaled for the screen, so a long server message makes the box taller
    // rather than wider.
    text->Wrap(FromDIP(kTextWidth));
    auto* top = new wxBoxSizer(wxHORIZONTAL);
    top->Add(icon, 0, wxALL, FromDIP(kGap));
    top->Add(text, 1, wxTOP | wxRIGHT | wxBOTTOM, FromDIP(kGap));
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    auto* help = new wxButton(this, IDC_CONNECT_HELP, "&How to connect to a MySQL server");
    // Hidden rather than left out when the page is not installed; the sizer gives a hidden item no
    // room.
    help->Show(!HelpPagePath(THelpPage::ConnectToMysql).empty());
    // The result is ignored: a missing page or a browser that fails simply does nothing.
    help->Bind(wxEVT_BUTTON, [](wxCommandEvent&) { OpenConnectHelpPage(); });
    buttons->Add(help, 0, wxRIGHT, FromDIP(kGap));
    // Keeps the help button at the left and pushes OK to the right edge.
    buttons->AddStretchSpacer();
    auto* ok = new wxButton(this, wxID_OK, "OK");
    ok->SetDefault();
    buttons->Add(ok);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(top, 1, wxEXPAND);
    sizer->Add(buttons, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, FromDIP(kGap));
    SetSizerAndFit(sizer);
    // Escape closes the box as OK, the only answer it has.
    SetEscapeId(wxID_OK);
    CentreOnParent();
}

void ShowConnectionError(wxWindow* parent, int errorNo, const std::wstring& errorText) {
    ShowErrorBox(parent, ConnectionErrorText(errorNo, errorText));
}

void ShowErrorBox(wxWindow* parent, const std::wstring& message) {
    wxBell();
    // Tests answer the box through the message hook like any other box.
    if (tw::ui::HasMessageAnswerHook()) {
        tw::ui::ShowMessage(wxString(message), wxOK | wxICON_ERROR, parent);
        return;
    }
    CMyErrorMsBox box(message, parent);
    box.ShowModal();
}
