// An option dialog whose rules live in a logic object over its form view: the logic loads the
// controls when the dialog opens, and OK ends the dialog only when the logic's checks pass.
#pragma once

#include "ui/dialogs/options/OptionDialog.h"

template <class TLogic>
class CLogicDialog : public COptionDialog {
public:
    CLogicDialog(const TDialogTemplate& dialog, wxWindow* parent) : COptionDialog(dialog, parent), Logic(*this) {}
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
