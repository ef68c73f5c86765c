/*
 * A digits-only text field held within a maximum, with an optional spin button kept in step. Text
 * changes run through OnChange, spins through OnSpin, and range changes reach the button whenever
 * one is attached.
 */
#include "VexaNumberEdit.h"

#include <wx/spinbutt.h>
#include <wx/valtext.h>

#include <algorithm>

#include "NumberTrim.h"

CVexaLimitNumberEdit::CVexaLimitNumberEdit(wxWindow* parent, wxWindowID id, int minimum, int maximum,
                                           const wxString& value)
    : wxTextCtrl(parent, id, value, wxDefaultPosition, wxDefaultSize, 0, wxTextValidator(wxFILTER_DIGITS)),
      m_Minimum(minimum),
      m_Maximum(maximum) {
    // Taken here: the owner sees the value only once it is within the maximum.
    Bind(wxEVT_TEXT, &CVexaLimitNumberEdit::OnChange, this);
}

void CVexaLimitNumberEdit::SetRange(int minimum, int maximum) {
    m_Minimum = minimum;
    m_Maximum = maximum;
    if (m_UpDown) m_UpDown->SetRange(minimum, maximum);
}

void CVexaLimitNumberEdit::SetUpDown(wxSpinButton* upDown) {
    m_UpDown = upDown;
    if (!upDown) return;
    upDown->SetRange(m_Minimum, m_Maximum);
    upDown->Bind(wxEVT_SPIN, &CVexaLimitNumberEdit::OnSpin, this);
}

void CVexaLimitNumberEdit::OnChange(wxCommandEvent&) {
    const std::wstring text = GetValue().ToStdWstring();
    // A negative maximum is passed as zero, since the trimming limit is unsigned.
    const std::wstring kept = TrimNumberText(text, static_cast<std::uint32_t>(std::max(m_Maximum, 0)));
    if (kept != text) {
        // ChangeValue sets the text without raising another text event, so this handler does not
        // run again on its own output.
        ChangeValue(kept);
        SetInsertionPointEnd();
        ShowPosition(GetLastPosition());
    }
    // The parsed number is capped at the largest int before the cast, then clamped. For example,
    // text 500 with range 0..100 puts the button at 100.
    if (m_UpDown) m_UpDown->SetValue(std::clamp(static_cast<int>(std::min<std::uint32_t>(ParseLeadingNumber(kept), 0x7fffffff)),
                                                m_Minimum, m_Maximum));
}

void CVexaLimitNumberEdit::OnSpin(wxSpinEvent& event) {
    ChangeValue(wxString::Format("%d", event.GetPosition()));
    SetInsertionPointEnd();
}
