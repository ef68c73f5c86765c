// A page built on the binding engine, hosted as a child window by a sheet (the wizard, the
// task editor). It is never a pop-up: Enter and Esc do not end it, and its host saves it by
// calling SaveBoundValues.
#pragma once

#include <wx/panel.h>

#include "res/form/DialogTemplate.h"
#include "ui/controls/forms/VexaCustomImpl.h"
#include "ui/controls/forms/WxFormView.h"

class CVexaCustomPage : public wxPanel, public CVexaCustomImpl {
public:
    CVexaCustomPage(const TDialogTemplate& dialog, wxWindow* parent);

    CWxFormView& FormView() { return view_; }

protected:
    // Runs when the host calls InitDialog(): the texts of the page's group. A subclass calls
    // this first, then binds its values and declares its rules.
    virtual void OnInitDialog();

private:
    CWxFormView view_;
};
