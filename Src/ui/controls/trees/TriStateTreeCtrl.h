// A tree whose items carry a three-state check box as their state image. A click on the box or
// Space toggles the item; its subtree follows and its ancestors are worked out again.
#pragma once

#include <wx/treectrl.h>

#include "ui/controls/trees/TriStateTree.h"

class CTriStateTreeCtrl : public wxTreeCtrl, public ITriStateTree {
public:
    CTriStateTreeCtrl(wxWindow* parent, wxWindowID id,
                      long style = wxTR_HAS_BUTTONS | wxTR_LINES_AT_ROOT | wxTR_HIDE_ROOT | wxTR_SINGLE);

    // A top-level item when the parent is not ok.
    wxTreeItemId AppendCheckItem(const wxTreeItemId& parent, const wxString& text, int state, int image = -1);

    int GetCheckState(const wxTreeItemId& item) const;
    void SetCheckState(const wxTreeItemId& item, int state);
    void CheckAll();
    void UncheckAll();
    // From the item, or from the first top-level item when it is not ok.
    void InvertChecks(const wxTreeItemId& from = wxTreeItemId());
    // The flags of the hit test of the last press of the left button.
    int GetLastHitFlags() const { return m_HitFlags; }

    Item FirstTopItem() const override;
    Item ParentItem(Item item) const override;
    Item FirstChildItem(Item item) const override;
    Item NextSiblingItem(Item item) const override;
    Item PrevSiblingItem(Item item) const override;
    int CheckStateOf(Item item) const override;
    void PutCheckState(Item item, int state) override;

protected:
    // Check boxes drawn by the theme, `side` pixels square: none, unchecked, partly, checked.
    void UseThemeCheckBoxes(int side);
    wxTreeItemId LastPressedItem() const { return m_PressedItem; }

private:
    void OnLeftDown(wxMouseEvent& event);
    void OnKeyDown(wxKeyEvent& event);

    int m_HitFlags = 0;
    wxTreeItemId m_PressedItem;
};
