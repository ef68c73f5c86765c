// The question whether the program starts when the user logs on, with a box that stops it.
// A plain dialog: it takes no UI texts of its own.
#pragma once

#include <wx/dialog.h>

#include "ui/controls/forms/WxFormView.h"

class CStartup : public wxDialog {
public:
    // `dontAsk`: the box's state as it opens (1 ticked).
    CStartup(wxWindow* parent, int dontAsk);

    // The box's state when the window ended (1 ticked, 0 clear); wxID_OK is "Yes", wxID_CANCEL
    // "No", Esc or closing.
    int DontAsk() const { return dontAsk_; }

private:
    void EndWith(int result);

    CWxFormView view_;
    int dontAsk_ = 0;
};
