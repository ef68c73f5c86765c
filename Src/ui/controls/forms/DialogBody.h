// The part of a dialog above its OK and Cancel buttons. It is as large as its controls need; when
// that would make the dialog larger than the screen's work area (large text on a small screen),
// it keeps the dialog within the work area and scrolls, while the buttons stay whole below it.
#pragma once

#include <wx/scrolwin.h>

class CDialogBody : public wxScrolledWindow {
public:
    explicit CDialogBody(wxWindow* dialog);

    // The least client size of the whole dialog (its template's): the body grows to give it.
    void SetDialogLeast(const wxSize& least) { least_ = least; }

    // What the controls need, cut to what leaves the dialog within the work area.
    wxSize GetMinSize() const override;

protected:
    // The toolkit would scroll the body's child that holds the focus into view: a notebook
    // taller than the view, whose field with the focus stayed out of it.
    bool ShouldScrollToChildOnFocus(wxWindow*) override { return false; }
    // Controls that changed their text, or rows shown or hidden, reach the body through the
    // dialog's layout whether or not its size changed: it measures and lays them out again.
    void DoSetSize(int x, int y, int width, int height, int sizeFlags) override;

private:
    // Scrolls the control with the focus into view, by as little as it takes.
    void OnChildFocus(wxChildFocusEvent& event);
    wxSize ContentSize() const;
    // What the rest of the dialog (its button row, with borders) takes of its height.
    int OthersHeight() const;

    wxSize least_;
};
