#include "ui/controls/widgets/VexaNumberEdit.h"

#include <wx/spinbutt.h>
#include <wx/valtext.h>

#include <algorithm>

#include "ui/controls/widgets/NumberTrim.h"
#include "ui/controls/widgets/TextField.h"

namespace {

// What a field adds beside its text: the toolkit's padding, its frame and the caret.
constexpr int kDigitMargins = 22;

}  // namespace

CVexaLimitNumberEdit::CVexaLimitNumberEdit(wxWindow* parent, wxWindowID id, int minimum, int maximum,
                                           const wxString& value)
    : wxTextCtrl(parent, id, value, wxDefaultPosition, wxDefaultSize, 0, wxTextValidator(wxFILTER_DIGITS)),
      m_Minimum(minimum),
      m_Maximum(maximum) {
    // Taken here: the owner sees the value only once it is within the maximum.
    Bind(wxEVT_TEXT, &CVexaLimitNumberEdit::OnChange, this);
    Bind(wxEVT_KEY_DOWN, &CVexaLimitNumberEdit::OnKeyDown, this);
    // The toolkit's field measured itself while it was made, before this class could.
    InvalidateBestSize();
}

void CVexaLimitNumberEdit::SetRange(int minimum, int maximum) {
    m_Minimum = minimum;
    m_Maximum = maximum;
    InvalidateBestSize();  // its width holds the digits of the maximum
    if (m_UpDown) {
        m_UpDown->SetRange(minimum, maximum);
        SyncUpDown();
    }
}

void CVexaLimitNumberEdit::SetUpDown(wxSpinButton* upDown) {
    m_UpDown = upDown;
    if (!upDown) return;
    // A focused up-down control would take typed keys into a text of its own and give its
    // value to the field when the focus leaves it.
    upDown->SetCanFocus(false);
    upDown->SetRange(m_Minimum, m_Maximum);
    SyncUpDown();
    // The step's own event goes on to the window around, which may want to know of it.
    upDown->Bind(wxEVT_SPIN_UP, [this](wxSpinEvent& event) {
        Step(1);
        event.Skip();
    });
    upDown->Bind(wxEVT_SPIN_DOWN, [this](wxSpinEvent& event) {
        Step(-1);
        event.Skip();
    });
}

void CVexaLimitNumberEdit::Step(int direction) {
    if (!IsEditable()) return;
    // A change as typed: the owner learns of it (a page that names what its fields hold).
    SetValue(wxString::Format("%d", StepNumber(GetValue().ToStdWstring(), direction, m_Minimum, m_Maximum)));
    SetInsertionPointEnd();
    // The up-down control is still inside its own change when a click steps: it takes the
    // field's value once that is done.
    CallAfter([this] { SyncUpDown(); });
}

wxSize CVexaLimitNumberEdit::DoGetBestSize() const {
    wxSize best = SizeForTextOf(*this, wxTextCtrl::DoGetBestSize());
    // Wide enough for the digits of its largest value: the toolkit's width for a field holds
    // them in small text only.
    const int digits = static_cast<int>(wxString::Format("%d", std::max(m_Maximum, 0)).length());
    best.x = std::max(best.x, GetTextExtent(wxString('0', static_cast<size_t>(digits))).x + FromDIP(kDigitMargins));
    return best;
}

void CVexaLimitNumberEdit::DoSetValue(const wxString& value, int flags) {
    wxTextCtrl::DoSetValue(value, flags);
    SyncUpDown();
}

// The up-down control sits at the field's value, so that its buttons grey exactly at the ends
// of the range.
void CVexaLimitNumberEdit::SyncUpDown() {
    if (!m_UpDown) return;
    const std::uint32_t shown = ParseLeadingNumber(GetValue().ToStdWstring());
    const int value = static_cast<int>(std::min<std::uint32_t>(shown, 0x7fffffff));
    m_UpDown->SetValue(std::clamp(value, m_Minimum, std::max(m_Minimum, m_Maximum)));
}

void CVexaLimitNumberEdit::OnChange(wxCommandEvent& event) {
    const std::wstring text = GetValue().ToStdWstring();
    const std::wstring kept = TrimNumberText(text, static_cast<std::uint32_t>(std::max(m_Maximum, 0)));
    if (kept != text) {
        ChangeValue(kept);
        SetInsertionPointEnd();
        ShowPosition(GetLastPosition());
        event.SetString(wxString(kept));
    }
    SyncUpDown();
    // The owner sees the change once the value is within the maximum.
    event.Skip();
}

void CVexaLimitNumberEdit::OnKeyDown(wxKeyEvent& event) {
    if (!event.HasAnyModifiers() && (event.GetKeyCode() == WXK_UP || event.GetKeyCode() == WXK_DOWN)) {
        Step(event.GetKeyCode() == WXK_UP ? 1 : -1);
        return;
    }
    event.Skip();
}
