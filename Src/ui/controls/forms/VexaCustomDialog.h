// The base of the program's dialogs: a dialog built from its template whose texts come from
// the UI-text table when it opens, whose controls are bound to the variables of a record, and
// whose check boxes and radio buttons enable other controls by rule. Its Cancel (the button,
// Escape, the window's close button) asks before it drops what the user changed.
#pragma once

#include <wx/dialog.h>

#include <string>
#include <utility>

#include "res/form/DialogTemplate.h"
#include "ui/controls/forms/InputChangeWatch.h"
#include "ui/controls/forms/TemplateBuilder.h"
#include "ui/controls/forms/VexaCustomImpl.h"
#include "ui/controls/forms/WxFormView.h"

// Sent up from the parent of a dialog that ended with OK after the user changed something in it:
// a sheet learns that settings it keeps in no control of its own (a task's compression, its FTP
// server) were changed.
wxDECLARE_EVENT(EVT_DIALOG_ACCEPTED, wxCommandEvent);

class CVexaCustomDialog : public wxDialog, public CVexaCustomImpl {
public:
    using TControlValue = ::TControlValue;

    // `body` Plain for a dialog that fits its content to the screen itself (the sheets scroll
    // their pages) or replaces the template's layout.
    CVexaCustomDialog(const TDialogTemplate& dialog, wxWindow* parent, TDialogBody body = TDialogBody::Scrolled);

    CWxFormView& FormView() { return view_; }

    // Runs the dialog; when it closes, the window that opened it takes the keys again.
    int ShowModal() override;

protected:
    // Runs when the dialog opens: the texts of its group. A subclass calls this first, then
    // fills its lists, binds its values and declares its groups and dependants.
    virtual void OnInitDialog();
    // Saves the bound values (when there are any) and ends the dialog with wxID_OK. A subclass
    // runs its checks first and returns without calling this when one fails.
    virtual void OnOK();
    // Ends the dialog with wxID_CANCEL; nothing is saved. When the user changed something since
    // the dialog opened (a field, or a dialog opened from this one that ended with OK), it asks
    // first, and No leaves the dialog open as it is.
    virtual void OnCancel();

    // The question Cancel asks in place of the common one (the wizard's, the editor's).
    void SetDiscardQuestion(std::wstring question) { discardQuestion_ = std::move(question); }
    // Cancel closes at once: a window where nothing the user typed can be lost (a list whose
    // commands act at once, a prompt for a password).
    void CancelWithoutAsking() { discardQuestion_.clear(); }
    // From now on only the controls below `root` count as the user's work (the pages of a sheet,
    // filled after the dialog's own opening). Without it the whole dialog counts, as it stands
    // once OnInitDialog has run.
    void WatchChangesIn(const wxWindow& root) { changes_.Start(root); }

private:
    void EndWith(int result);

    CWxFormView view_;
    CInputChangeWatch changes_;
    std::wstring discardQuestion_ = kDiscardChangesQuestion;
};
