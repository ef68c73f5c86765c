// One-line text fields as tall as a line of their font needs. Under a text scale
// (GDK_DPI_SCALE) the toolkit measures a field by its unscaled font: a number field or a field
// beside a "..." button, which keep their own height, cut their text at its bottom.
#pragma once

#include <wx/textctrl.h>

// `best` made at least as tall as a line of the field's font and the margins a field has at
// the standard scale.
wxSize SizeForTextOf(const wxWindow& field, wxSize best);

class CTextField : public wxTextCtrl {
public:
    CTextField(wxWindow* parent, wxWindowID id, const wxString& value, long style);

protected:
    wxSize DoGetBestSize() const override;
};
