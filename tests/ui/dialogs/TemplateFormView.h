// A fake form view holding the controls of a real dialog template, and a binding engine over
// it: the logic of a dialog runs on it as on the window.
#pragma once

#include <memory>

#include "res/form/DialogTemplate.h"
#include "ui/controls/FakeFormView.h"
#include "ui/controls/forms/VexaCustomImpl.h"

inline std::vector<FakeControl> ControlsOf(const TDialogTemplate& dialog) {
    std::vector<FakeControl> controls;
    for (const TTemplateControl& t : dialog.Controls) {
        if (t.Id == kIdUnnamedLabel) continue;
        FakeControl c;
        c.Id = t.Id;
        c.Control = t.Control;
        c.Kit = t.KitButton;
        c.GroupStart = t.GroupStart;
        c.Text = t.Control == TFormControl::Edit || t.Control == TFormControl::ComboBox ? L"" : t.Text;
        controls.push_back(c);
    }
    return controls;
}

struct TemplateForm {
    explicit TemplateForm(const TDialogTemplate& dialog) : view(ControlsOf(dialog)), impl(view, dialog.Id) {}
    // A click as the user makes it: the button changes, then the dialog's rules run.
    void Click(int id) {
        view.Click(id);
        impl.OnButtonClicked(static_cast<unsigned>(id));
    }
    FakeFormView view;
    CVexaCustomImpl impl;
};
