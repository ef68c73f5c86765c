#include "ui/controls/widgets/MyComboBox.h"

#include <wx/listbox.h>

#include <algorithm>

#include "ui/controls/widgets/ControlEvents.h"

// The list of the combo box: a list box that ends the pop-up when an item is clicked.
class CComboListPopup : public wxListBox, public wxComboPopup {
public:
    bool Create(wxWindow* parent) override {
        if (!wxListBox::Create(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, 0, nullptr,
                               wxLB_SINGLE | wxBORDER_SIMPLE))
            return false;
        Bind(wxEVT_LEFT_UP, [this](wxMouseEvent& event) {
            const int hit = HitTest(event.GetPosition());
            if (hit != wxNOT_FOUND) {
                wxListBox::SetSelection(hit);
                Dismiss();
                GetComboCtrl()->SetValueByUser(wxListBox::GetString(hit));
            }
            event.Skip();
        });
        return true;
    }
    wxWindow* GetControl() override { return this; }
    void SetStringValue(const wxString& value) override {
        const int at = FindString(value, true);
        if (at != wxNOT_FOUND) wxListBox::SetSelection(at);
    }
    wxString GetStringValue() const override {
        const int at = wxListBox::GetSelection();
        return at == wxNOT_FOUND ? wxString() : wxListBox::GetString(at);
    }
    wxSize GetAdjustedSize(int minWidth, int, int maxHeight) override {
        const int rows = std::max(1u, std::min(GetCount(), 12u));
        const int height = std::min(maxHeight, rows * GetCharHeight() * 3 / 2 + 8);
        return {minWidth, height};
    }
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
    CControlNotifyEvent dropDown(WM_COMBO_DROPDOWN);
    AskParent(*this, dropDown);
    wxComboCtrl::ShowPopup();
}
