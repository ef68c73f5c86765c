/*
 * Records a snapshot of a window's inputs at Start, and reports a change when a later snapshot
 * differs or a child dialog was accepted.
 */
#include "ui/controls/forms/InputChangeWatch.h"

#include <wx/msgdlg.h>

#include "ui/controls/forms/InputSnapshot.h"
#include "ui/controls/forms/UiMessageBox.h"

void CInputChangeWatch::Start(const wxWindow& root) {
    root_ = &root;
    snapshot_ = InputSnapshot(root);
    // Start also clears an earlier acceptance.
    accepted_ = false;
}

bool CInputChangeWatch::Changed() const { return accepted_ || (root_ && InputSnapshot(*root_) != snapshot_); }

bool AskToDiscard(wxWindow& parent, const std::wstring& question) {
    return tw::ui::ShowMessage(wxString(question), wxYES_NO | wxNO_DEFAULT | wxICON_QUESTION, &parent) == wxYES;
}
