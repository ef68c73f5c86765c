// Edits that take only digits, up to a maximum. A digit that would pass the maximum is taken
// off the end again; the minimum is the dialog's to check on OK. An optional up-down control
// steps the value within the range: the buttons and the field are one value, whether the text
// was typed, set by the dialog or stepped.
#pragma once

#include <wx/textctrl.h>

class wxSpinButton;
class wxSpinEvent;
class wxKeyEvent;

class CVexaLimitNumberEdit : public wxTextCtrl {
public:
    CVexaLimitNumberEdit(wxWindow* parent, wxWindowID id, int minimum, int maximum,
                         const wxString& value = wxEmptyString);

    int GetMinimum() const { return m_Minimum; }
    int GetMaximum() const { return m_Maximum; }
    // Also the range of the up-down control.
    void SetRange(int minimum, int maximum);
    // The up-down control that steps this edit (the owner keeps it beside the edit). It never
    // takes the keyboard focus: keys always reach the field.
    void SetUpDown(wxSpinButton* upDown);
    wxSpinButton* GetUpDown() const { return m_UpDown; }
    // One step up (1) or down (-1) from the value shown, as the buttons and the arrow keys do.
    void Step(int direction);

protected:
    // Text set by code (the bindings) moves the up-down control too.
    void DoSetValue(const wxString& value, int flags) override;
    // As tall as its text needs under a text scale too.
    wxSize DoGetBestSize() const override;

private:
    void OnChange(wxCommandEvent& event);
    void OnKeyDown(wxKeyEvent& event);
    void SyncUpDown();

    int m_Minimum;
    int m_Maximum;
    wxSpinButton* m_UpDown = nullptr;
};

// Counts, days, minutes and sizes: 1 to 10000.
class CVexaNormalNumberEdit : public CVexaLimitNumberEdit {
public:
    CVexaNormalNumberEdit(wxWindow* parent, wxWindowID id, const wxString& value = wxEmptyString)
        : CVexaLimitNumberEdit(parent, id, 1, 10000, value) {}
};

// TCP ports: 1 to 65535.
class CVexaPortEdit : public CVexaLimitNumberEdit {
public:
    CVexaPortEdit(wxWindow* parent, wxWindowID id, const wxString& value = wxEmptyString)
        : CVexaLimitNumberEdit(parent, id, 1, 65535, value) {}
};
