/*
 * Script boxes for the SQL pages. Each box's Select All, Empty, Paste and Add File buttons are
 * wired to the edit they serve. Paste asks the page to prepare the box through BeforePaste; the
 * execute page uses this, and the box focused last, to decide whether the caret moves to the end.
 * The enter page splits its script into statements when it is saved.
 */
#include "ui/dialogs/pages/SqlPages.h"

#include <wx/clipbrd.h>
#include <wx/dataobj.h>
#include <wx/filedlg.h>
#include <wx/textctrl.h>

#include "res/templates/TaskPageIds.h"
#include "res/templates/TaskPageTemplates.h"
#include "ui/dialogs/pages/TaskPageChecks.h"

namespace {

// The clipboard's text; empty when it cannot be opened or holds none.
wxString ClipboardText() {
    wxTextDataObject data;
    // When the clipboard cannot be opened, the result is an empty string, so a paste inserts
    // nothing.
    if (!wxTheClipboard->Open()) return {};
    // Only Unicode text is read; otherwise the data object stays empty.
    if (wxTheClipboard->IsSupported(wxDF_UNICODETEXT)) wxTheClipboard->GetData(data);
    wxTheClipboard->Close();
    return data.GetText();
}

void CaretToEnd(wxTextCtrl& box) {
    box.SetInsertionPointEnd();
    box.ShowPosition(box.GetLastPosition());
}

}  // namespace

wxTextCtrl* CScriptPage::Box(int id) { return dynamic_cast<wxTextCtrl*>(FindWindow(id)); }

void CScriptPage::WireScriptBox(const TScriptButtons& box) {
    const int edit = box.Edit;
    // Only the edit id is captured, and the control is looked up again on each click, so a missing
    // control makes the button do nothing.
    OnButton(box.SelectAll, [this, edit] {
        if (wxTextCtrl* text = Box(edit)) {
            text->SetFocus();
            text->SelectAll();
            text->ShowPosition(text->GetInsertionPoint());
        }
    });
    OnButton(box.Empty, [this, edit] { FormView().SetText(edit, L""); });
    OnButton(box.Paste, [this, edit] { Paste(edit); });
    OnButton(box.AddFile, [this, edit] { AddFile(edit); });
}

void CScriptPage::Paste(int id) {
    wxTextCtrl* box = Box(id);
    if (!box) return;
    BeforePaste(*box);
    box->SetFocus();
    // WriteText inserts at the caret, replacing any selection, after BeforePaste may have moved
    // the caret.
    box->WriteText(ClipboardText());
}

void CScriptPage::AddFile(int id) {
    wxTextCtrl* box = Box(id);
    if (!box) return;
    wxFileDialog dialog(this, wxFileSelectorPromptStr, wxEmptyString, wxEmptyString,
                        "SQL File (*.sql)|*.sql|Text File (*.txt)|*.txt", wxFD_OPEN | wxFD_FILE_MUST_EXIST);
    if (dialog.ShowModal() == wxID_OK) {
        std::wstring text = box->GetValue().ToStdWstring();
        // The file's text is added to a copy of the box's text, and the box is changed only when
        // that succeeds; ChangeValue sets the text without sending a text event.
        if (AppendScriptFile(text, dialog.GetPath().ToStdWstring())) {
            box->ChangeValue(wxString(text));
            CaretToEnd(*box);
        } else {
            // On failure the box is left as it was and a warning is shown for that box.
            Warn(kScriptFileFailedText, id);
        }
    }
    box->SetFocus();
}

CWizardEnterSqlPage::CWizardEnterSqlPage(CTaskSheet& sheet, wxWindow* parent)
    : CScriptPage(EnterSqlPageTemplate(), sheet, parent) {}

void CWizardEnterSqlPage::OnInitDialog() {
    CScriptPage::OnInitDialog();
    BindString(IDC_SQL_BEGIN, GetTaskRecord().SQLCmdMid);
    WireScriptBox(
        {IDC_SQL_BEGIN, IDC_SQL_BEGIN_SELECT_ALL, IDC_SQL_BEGIN_EMPTY, IDC_SQL_BEGIN_PASTE, IDC_SQL_BEGIN_ADD_FILE});
}

int CWizardEnterSqlPage::EnterPage() {
    // Focus is set before the base entry runs, so the script box is ready for typing.
    if (wxWindow* box = FindWindow(IDC_SQL_BEGIN)) box->SetFocus();
    return CScriptPage::EnterPage();
}

int CWizardEnterSqlPage::ValidateAndSave() {
    if (!Passed(CheckEnterSqlPage(FormView()))) return 0;
    // The script is split into statements only after the check passes; the split list is stored
    // beside the bound text.
    GetTaskRecord().SQLStatements = SplitScriptStatements(FormView().GetText(IDC_SQL_BEGIN));
    return CScriptPage::ValidateAndSave();
}

CWizardExecuteSqlPage::CWizardExecuteSqlPage(CTaskSheet& sheet, wxWindow* parent)
    : CScriptPage(ExecuteSqlPageTemplate(), sheet, parent) {}

void CWizardExecuteSqlPage::OnInitDialog() {
    CScriptPage::OnInitDialog();
    TTask& task = GetTaskRecord();
    BindInt(IDC_NO_SQL, task.UseSQLCmd);
    BindInt(IDC_SQL_BEGIN_USE, task.UseSQLCmdBegin);
    BindString(IDC_SQL_BEGIN, task.SQLCmdBegin);
    BindInt(IDC_SQL_END_USE, task.UseSQLCmdEnd);
    BindString(IDC_SQL_END, task.SQLCmdEnd);
    AddButtonGroup({IDC_NO_SQL, IDC_USE_SQL, kEndOfIds});
    AddDependants(IDC_SQL_BEGIN_USE, {IDC_SQL_BEGIN, IDC_SQL_BEGIN_SELECT_ALL, IDC_SQL_BEGIN_EMPTY, IDC_SQL_BEGIN_PASTE,
                                      IDC_SQL_BEGIN_ADD_FILE, kEndOfIds});
    AddDependants(IDC_SQL_END_USE, {IDC_SQL_END, IDC_SQL_END_SELECT_ALL, IDC_SQL_END_EMPTY, IDC_SQL_END_PASTE,
                                    IDC_SQL_END_ADD_FILE, kEndOfIds});
    AddDependants(IDC_USE_SQL, {IDC_SQL_BEGIN_USE, IDC_SQL_END_USE, kEndOfIds});
    WireScriptBox(
        {IDC_SQL_BEGIN, IDC_SQL_BEGIN_SELECT_ALL, IDC_SQL_BEGIN_EMPTY, IDC_SQL_BEGIN_PASTE, IDC_SQL_BEGIN_ADD_FILE});
    WireScriptBox({IDC_SQL_END, IDC_SQL_END_SELECT_ALL, IDC_SQL_END_EMPTY, IDC_SQL_END_PASTE, IDC_SQL_END_ADD_FILE});
    // Each box records itself as the one focused last, and Skip keeps the normal focus handling.
    for (const int id : {IDC_SQL_BEGIN, IDC_SQL_END}) {
        if (wxWindow* box = FindWindow(id))
            box->Bind(wxEVT_SET_FOCUS, [this, id](wxFocusEvent& event) {
                event.Skip();
                lastFocused_ = id == IDC_SQL_END ? 1 : 0;
            });
    }
}

void CWizardExecuteSqlPage::BeforePaste(wxTextCtrl& box) {
    const int which = box.GetId() == IDC_SQL_END ? 1 : 0;
    // The caret moves to the end only when the box being pasted into is not the one used last, so
    // pasting into the active box keeps the caret where the user left it.
    if (which != lastFocused_) CaretToEnd(box);
}

int CWizardExecuteSqlPage::ValidateAndSave() {
    if (!Passed(CheckExecuteSqlPage(FormView()))) return 0;
    return CScriptPage::ValidateAndSave();
}
