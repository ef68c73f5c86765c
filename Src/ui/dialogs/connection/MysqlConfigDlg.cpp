/*
 * Two dialogs built on COptionDialog. CMysqlConfigDlg edits a saved connection through a name
 * field, a comment field and an embedded CMysqlOptionTab. CSaveConnectionDlg asks only for a name.
 * Both refuse a name that another saved connection already has, keeping the dialog open with the
 * focus on the name.
 */
#include "ui/dialogs/connection/MysqlConfigDlg.h"

#include <wx/sizer.h>

#include "res/templates/ConnectionDialogIds.h"
#include "res/templates/ConnectionTemplates.h"
#include "stores/SavedConnections.h"

namespace {
constexpr wchar_t kNameExists[] = L"The connection name already exists!\n\nPlease enter a different connection name.";
}  // namespace

CMysqlConfigDlg::CMysqlConfigDlg(wxWindow* parent, const TConnection& connection, std::optional<int> edited)
    : COptionDialog(MysqlConfigTemplate(), parent), Connection(connection), edited_(edited) {}

void CMysqlConfigDlg::OnInitDialog() {
    COptionDialog::OnInitDialog();
    // The tab is made only when the template has its placeholder; otherwise tab_ stays null and
    // OnOK never closes the dialog.
    if (wxWindow* place = FormView().Window(IDC_TAB_PLACE)) {
        tab_ = new CMysqlOptionTab(place, Connection, {});
        place->GetSizer()->SetSizeHints(place);
    }
    // Name and comment are bound through members, so Connection changes only once OnOK has passed
    // every check.
    name_ = Connection.Name;
    comment_ = Connection.Comment;
    BindString(IDC_CONNECTION_NAME, name_);
    BindString(IDC_COMMENT, comment_);
    Layout();
    GetSizer()->SetSizeHints(this);
    if (wxWindow* name = FormView().Window(IDC_CONNECTION_NAME)) name->SetFocus();
}

void CMysqlConfigDlg::OnOK() {
    const std::wstring name = FormView().GetText(IDC_CONNECTION_NAME);
    // An empty name skips the lookup, so the required-text check below reports it. edited_ lets
    // the entry being edited keep its own name.
    if (!name.empty() && ConnectionNameTaken(name, edited_)) {
        // Passed is called here only to show the message and focus the name field.
        Passed(TCheckFailure{kNameExists, IDC_CONNECTION_NAME});
        return;
    }
    if (!Passed(RequireText(FormView(), IDC_CONNECTION_NAME, L"Connection Name"))) return;
    if (!tab_ || tab_->ValidateActivePage(1) == 0) return;
    // Name and Comment are set after the tab has written its fields into Connection.
    tab_->SaveConnection(Connection);
    SaveBoundValues();
    Connection.Name = name_;
    Connection.Comment = comment_;
    COptionDialog::OnOK();
}

CSaveConnectionDlg::CSaveConnectionDlg(wxWindow* parent) : COptionDialog(SaveConnectionTemplate(), parent) {}

void CSaveConnectionDlg::OnOK() {
    if (!Passed(RequireText(FormView(), IDC_CONNECTION_NAME, L"Connection Name "))) return;
    Name = FormView().GetText(IDC_CONNECTION_NAME);
    // std::nullopt: this is a new entry, so any saved entry with this name counts as taken.
    if (ConnectionNameTaken(Name, std::nullopt)) {
        Passed(TCheckFailure{kNameExists, IDC_CONNECTION_NAME});
        return;
    }
    COptionDialog::OnOK();
}
