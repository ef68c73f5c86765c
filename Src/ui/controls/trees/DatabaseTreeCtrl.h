// The tree of the database and object selection pages: the program's check boxes and item
// images, and the parent asked at each click (WM_TREE_CHECK_CLICK) and before a branch opens
// (WM_TREE_ITEM_EXPANDING, which it may veto).
#pragma once

#include "ui/controls/trees/TriStateTreeCtrl.h"

class CDatabaseTreeCtrl : public CTriStateTreeCtrl {
public:
    CDatabaseTreeCtrl(wxWindow* parent, wxWindowID id);

private:
    void OnLeftUp(wxMouseEvent& event);
    void OnExpanding(wxTreeEvent& event);
};
