// The base of every option dialog: a dialog of the binding engine whose OK runs checks first.
// A failed check shows its warning and puts the focus on its control; the dialog stays open.
#pragma once

#include "ui/controls/forms/VexaCustomDialog.h"
#include "ui/dialogs/options/OptionValidators.h"

class COptionDialog : public CVexaCustomDialog {
public:
    using CVexaCustomDialog::CVexaCustomDialog;
    ~COptionDialog() override = default;

protected:
    // True when the check passed; else the warning was shown and the focus moved.
    bool Passed(const TCheckResult& check);
};

// An option dialog whose rules live in a logic class over its form view: the logic loads the
// record into the controls when the dialog opens and checks and stores it on OK.
template <class TLogic>
class CLogicOptionDialog : public COptionDialog {
public:
    CLogicOptionDialog(const TDialogTemplate& dialog, wxWindow* parent) : COptionDialog(dialog, parent), Logic(*this) {}
    TLogic Logic;

protected:
    void OnInitDialog() override {
        COptionDialog::OnInitDialog();
        Logic.Load();
    }
    void OnOK() override {
        if (Passed(Logic.Ok())) COptionDialog::OnOK();
    }
};

// The warning of a failed check over `view`'s window, and the focus on its control.
void ShowCheckFailure(CWxFormView& view, const TCheckFailure& failure, wxWindow* parent);
