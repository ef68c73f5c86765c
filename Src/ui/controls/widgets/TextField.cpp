#include "ui/controls/widgets/TextField.h"

#include <algorithm>

namespace {

// What a field adds around a line of its text at the standard scale (27 pixels for a line of 17).
constexpr int kFieldMargins = 10;

}  // namespace

wxSize SizeForTextOf(const wxWindow& field, wxSize best) {
    best.y = std::max(best.y, field.GetCharHeight() + field.FromDIP(kFieldMargins));
    return best;
}

CTextField::CTextField(wxWindow* parent, wxWindowID id, const wxString& value, long style)
    : wxTextCtrl(parent, id, value, wxDefaultPosition, wxDefaultSize, style) {
    // The toolkit's field measured itself while it was made, before this class could.
    InvalidateBestSize();
}

wxSize CTextField::DoGetBestSize() const {
    const wxSize best = wxTextCtrl::DoGetBestSize();
    return IsMultiLine() ? best : SizeForTextOf(*this, best);
}
