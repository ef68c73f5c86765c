/*
 * Loads the program's check and item image strips into the tree, then reports two moments to the
 * parent through AskParent: each left-button release, after the base class has already handled any
 * box press, and each branch about to open, which the parent may veto.
 */
#include "ui/controls/trees/DatabaseTreeCtrl.h"

#include <wx/imaglist.h>

#include <memory>

#include "ui/controls/widgets/ControlEvents.h"
#include "ui/controls/widgets/ImageResources.h"

CDatabaseTreeCtrl::CDatabaseTreeCtrl(wxWindow* parent, wxWindowID id) : CTriStateTreeCtrl(parent, id) {
    auto checks = std::make_unique<wxImageList>();
    // The list passes to the tree only when its strip loaded. Otherwise the unique_ptr frees it,
    // and the theme boxes set by the base constructor stay in use.
    if (LoadBitmapImageList(*checks, kImageTreeChecks)) AssignStateImageList(checks.release());
    auto items = std::make_unique<wxImageList>();
    if (LoadBitmapImageList(*items, kImageTreeItems)) AssignImageList(items.release());
    Bind(wxEVT_LEFT_UP, &CDatabaseTreeCtrl::OnLeftUp, this);
    Bind(wxEVT_TREE_ITEM_EXPANDING, &CDatabaseTreeCtrl::OnExpanding, this);
}

void CDatabaseTreeCtrl::OnLeftUp(wxMouseEvent& event) {
    event.Skip();
    CControlNotifyEvent click(WM_TREE_CHECK_CLICK);
    click.SetItem(LastPressedItem());
    click.SetHitFlags(GetLastHitFlags());
    AskParent(*this, click);
}

void CDatabaseTreeCtrl::OnExpanding(wxTreeEvent& event) {
    CControlNotifyEvent expanding(WM_TREE_ITEM_EXPANDING);
    expanding.SetItem(event.GetItem());
    // Veto keeps the branch closed. The event is skipped only when the parent allows it, so the
    // tree then opens the branch.
    if (!AskParent(*this, expanding)) {
        event.Veto();
        return;
    }
    event.Skip();
}
