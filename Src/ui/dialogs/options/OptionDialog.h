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

// The warning of a failed check over `view`'s window, and the focus on its control.
void ShowCheckFailure(CWxFormView& view, const TCheckFailure& failure, wxWindow* parent);
