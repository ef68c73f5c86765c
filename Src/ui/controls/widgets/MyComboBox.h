// A combo box that asks its parent (WM_COMBO_DROPDOWN) before its list opens, so that items
// the parent adds then are in the list the user sees.
#pragma once

#include <wx/combo.h>

class CComboListPopup;
class wxListBox;

class CMyComboBox : public wxComboCtrl {
public:
    // wxCB_READONLY: only the items can be chosen.
    CMyComboBox(wxWindow* parent, wxWindowID id, long style = wxCB_READONLY);

    int Append(const wxString& item);
    void Clear() override;
    unsigned GetCount() const;
    wxString GetString(unsigned index) const;
    int GetSelection() const;  // wxNOT_FOUND when none
    void SetSelection(int index);
    // The list, while it is open (for tests and owners that look at it).
    wxListBox& GetList() const;

    void ShowPopup() override;

private:
    CComboListPopup* m_List;  // owned by the control
};
