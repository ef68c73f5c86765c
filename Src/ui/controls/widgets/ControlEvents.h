// What the in-house controls ask their parent window, synchronously: the parent's handler runs
// before the control goes on, and may veto where the control says so.
#pragma once

#include <wx/event.h>
#include <wx/treebase.h>

class CControlNotifyEvent : public wxNotifyEvent {
public:
    CControlNotifyEvent(wxEventType type = wxEVT_NULL, int id = 0) : wxNotifyEvent(type, id) {}

    // The tree item concerned (a tree's events only).
    wxTreeItemId GetItem() const { return m_Item; }
    void SetItem(const wxTreeItemId& item) { m_Item = item; }
    // Where the last press of the mouse landed (wxTREE_HITTEST_* bits; a tree's click only).
    int GetHitFlags() const { return m_HitFlags; }
    void SetHitFlags(int flags) { m_HitFlags = flags; }

    wxEvent* Clone() const override { return new CControlNotifyEvent(*this); }

private:
    wxTreeItemId m_Item;
    int m_HitFlags = 0;
};

// The tree was clicked; the states are already updated, so the parent compares them with its
// records.
wxDECLARE_EVENT(WM_TREE_CHECK_CLICK, CControlNotifyEvent);
// A branch is about to open: the parent may fill it now, or veto.
wxDECLARE_EVENT(WM_TREE_ITEM_EXPANDING, CControlNotifyEvent);
// A combo box's list is about to open: the parent may fill it now.
wxDECLARE_EVENT(WM_COMBO_DROPDOWN, CControlNotifyEvent);

// Runs the parent's handlers for the event at once; false when one of them vetoed it.
bool AskParent(wxWindow& control, CControlNotifyEvent& event);
