#include "ui/controls/widgets/MyComboBox.h"

#include <wx/listbox.h>

#include <algorithm>

#include "ui/controls/widgets/ControlEvents.h"

// The list of the combo box: a list box whose item becomes the field's value only when the user
// chooses it (a click, or Return on the highlighted one). Escape or a click elsewhere closes the
// list and leaves the field as it was, whatever row the list had highlighted meanwhile (the
// toolkit highlights the first row when the list takes the keys).
class CComboListPopup : public wxListBox, public wxComboPopup {
public:
    bool Create(wxWindow* parent) override {
        if (!wxListBox::Create(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, 0, nullptr,
                               wxLB_SINGLE | wxBORDER_SIMPLE))
            return false;
        Bind(wxEVT_LEFT_UP, [this](wxMouseEvent& event) {
            Choose(HitTest(event.GetPosition()));
            event.Skip();
        });
        // Return on a row (the list's own activation) takes it as a click does.
        Bind(wxEVT_LISTBOX_DCLICK, [this](wxCommandEvent&) { Choose(wxListBox::GetSelection()); });
        Bind(wxEVT_KEY_DOWN, [this](wxKeyEvent& event) {
            switch (event.GetKeyCode()) {
                case WXK_RETURN:
                case WXK_NUMPAD_ENTER:
                    Choose(wxListBox::GetSelection());
                    return;
                case WXK_ESCAPE:
                    Dismiss();
                    return;
                default:
                    event.Skip();
            }
        });
        return true;
    }

    // Before the list opens: what the field holds then is what it keeps unless an item is chosen.
    void Arm(const wxString& value) {
        valueAtOpen_ = value;
        selectionAtOpen_ = FindString(value, true);
        wxListBox::SetSelection(selectionAtOpen_);
        chosen_ = false;
        open_ = true;
    }

    wxWindow* GetControl() override { return this; }
    void SetStringValue(const wxString& value) override {
        const int at = FindString(value, true);
        if (at != wxNOT_FOUND) wxListBox::SetSelection(at);
    }
    wxString GetStringValue() const override {
        if (open_ && !chosen_) return valueAtOpen_;
        const int at = wxListBox::GetSelection();
        return at == wxNOT_FOUND ? wxString() : wxListBox::GetString(at);
    }
    void OnDismiss() override {
        if (open_ && !chosen_) wxListBox::SetSelection(selectionAtOpen_);
        open_ = false;
    }
    wxSize GetAdjustedSize(int minWidth, int, int maxHeight) override {
        const int rows = std::max(1u, std::min(GetCount(), 12u));
        const int height = std::min(maxHeight, rows * GetCharHeight() * 3 / 2 + 8);
        return {minWidth, height};
    }

private:
    void Choose(int item) {
        if (item == wxNOT_FOUND) return;
        wxListBox::SetSelection(item);
        chosen_ = true;
        Dismiss();
        GetComboCtrl()->SetValueByUser(wxListBox::GetString(item));
    }

    wxString valueAtOpen_;
    int selectionAtOpen_ = wxNOT_FOUND;
    bool chosen_ = false;
    bool open_ = false;
};

CMyComboBox::CMyComboBox(wxWindow* parent, wxWindowID id, long style)
    : wxComboCtrl(parent, id, wxEmptyString, wxDefaultPosition, wxDefaultSize, style), m_List(new CComboListPopup) {
    // Not created lazily: the list exists from the start, so items can be added before it opens.
    SetPopupControl(m_List);
}

int CMyComboBox::Append(const wxString& item) { return m_List->wxListBox::Append(item); }

void CMyComboBox::Clear() {
    m_List->wxListBox::Clear();
    wxComboCtrl::Clear();
}

unsigned CMyComboBox::GetCount() const { return m_List->wxListBox::GetCount(); }
wxString CMyComboBox::GetString(unsigned index) const { return m_List->wxListBox::GetString(index); }
int CMyComboBox::GetSelection() const { return m_List->wxListBox::GetSelection(); }

void CMyComboBox::SetSelection(int index) {
    if (index < 0 || index >= static_cast<int>(GetCount())) {
        m_List->wxListBox::SetSelection(wxNOT_FOUND);
        SetValue(wxString());
        return;
    }
    m_List->wxListBox::SetSelection(index);
    SetValue(m_List->wxListBox::GetString(index));
}

wxListBox& CMyComboBox::GetList() const { return *m_List; }

void CMyComboBox::ShowPopup() {
    // The parent may empty the list to fill it again (Clear empties the field as well): what the
    // field held stays, and the list marks it when it holds it.
    const wxString value = GetValue();
    CControlNotifyEvent dropDown(WM_COMBO_DROPDOWN);
    AskParent(*this, dropDown);
    if (GetValue() != value) ChangeValue(value);
    m_List->Arm(value);
    wxComboCtrl::ShowPopup();
}
