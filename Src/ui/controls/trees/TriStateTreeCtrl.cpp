/*
 * Adapts wxTreeCtrl to ITriStateTree. Each item's check state is kept as its wx state-image index,
 * under a hidden root whose children are the top-level items. A press on a state icon, or Space on
 * the selection, toggles the item through the shared propagation functions. Each press also
 * records the hit item and its flags, which subclasses read later, for example on the button
 * release.
 */
#include "ui/controls/trees/TriStateTreeCtrl.h"

#include <wx/dcmemory.h>
#include <wx/image.h>
#include <wx/imaglist.h>
#include <wx/renderer.h>

#include <algorithm>

namespace {

// Item handles are the raw pointers of wx item ids. Ptr turns an invalid id into nullptr, which
// ends the sibling and child loops.
wxTreeItemId Id(ITriStateTree::Item item) { return wxTreeItemId(item); }
ITriStateTree::Item Ptr(const wxTreeItemId& id) { return id.IsOk() ? id.GetID() : nullptr; }

}  // namespace

CTriStateTreeCtrl::CTriStateTreeCtrl(wxWindow* parent, wxWindowID id, long style)
    : wxTreeCtrl(parent, id, wxDefaultPosition, wxDefaultSize, style | wxTR_HIDE_ROOT) {
    // The hidden root must exist before any item is added. AppendCheckItem and FirstTopItem both
    // start from it.
    AddRoot(wxString());
    UseThemeCheckBoxes(FromDIP(16));
    Bind(wxEVT_LEFT_DOWN, &CTriStateTreeCtrl::OnLeftDown, this);
    Bind(wxEVT_KEY_DOWN, &CTriStateTreeCtrl::OnKeyDown, this);
    // A click on a box is the tree's own business: the parent does not get the tree's event.
    Bind(wxEVT_TREE_STATE_IMAGE_CLICK, [](wxTreeEvent&) {});
}

void CTriStateTreeCtrl::UseThemeCheckBoxes(int side) {
    // There is one image per state index. Index 0 stays fully transparent, so a boxless item shows
    // nothing, and flag 0 at index 1 draws an empty box.
    auto* images = new wxImageList(side, side, true, 4);
    const int flags[] = {0, 0, wxCONTROL_UNDETERMINED, wxCONTROL_CHECKED};
    for (int state = 0; state < 4; ++state) {
        wxImage clear(side, side);
        clear.InitAlpha();
        // Zeroing the alpha makes every pixel outside the drawn box transparent instead of the
        // image's initial black.
        std::fill_n(clear.GetAlpha(), side * side, 0);
        wxBitmap box(clear, 32);
        {
            wxMemoryDC dc(box);
            if (state != kCheckNone)
                wxRendererNative::Get().DrawCheckBox(this, dc, wxRect(0, 0, side, side), flags[state]);
        }
        images->Add(box);
    }
    AssignStateImageList(images);
}

wxTreeItemId CTriStateTreeCtrl::AppendCheckItem(const wxTreeItemId& parent, const wxString& text, int state,
                                                int image) {
    // An invalid parent puts the item under the hidden root, so it becomes top-level.
    const wxTreeItemId item = AppendItem(parent.IsOk() ? parent : GetRootItem(), text, image);
    PutCheckState(Ptr(item), state);
    return item;
}

int CTriStateTreeCtrl::GetCheckState(const wxTreeItemId& item) const {
    return item.IsOk() ? CheckStateOf(Ptr(item)) : kCheckNone;
}

void CTriStateTreeCtrl::SetCheckState(const wxTreeItemId& item, int state) {
    if (item.IsOk()) ::SetCheckState(*this, Ptr(item), state);
}

void CTriStateTreeCtrl::CheckAll() { SetAllCheckStates(*this, kCheckChecked); }
void CTriStateTreeCtrl::UncheckAll() { SetAllCheckStates(*this, kCheckUnchecked); }
void CTriStateTreeCtrl::InvertChecks(const wxTreeItemId& from) { ::InvertChecks(*this, Ptr(from)); }

ITriStateTree::Item CTriStateTreeCtrl::FirstTopItem() const {
    wxTreeItemIdValue cookie;
    return Ptr(GetFirstChild(GetRootItem(), cookie));
}

ITriStateTree::Item CTriStateTreeCtrl::ParentItem(Item item) const {
    const wxTreeItemId parent = GetItemParent(Id(item));
    // The hidden root counts as no parent, so the upward walks stop at top-level items and never
    // touch the root.
    return parent == GetRootItem() ? nullptr : Ptr(parent);
}

ITriStateTree::Item CTriStateTreeCtrl::FirstChildItem(Item item) const {
    wxTreeItemIdValue cookie;
    return Ptr(GetFirstChild(Id(item), cookie));
}

ITriStateTree::Item CTriStateTreeCtrl::NextSiblingItem(Item item) const { return Ptr(GetNextSibling(Id(item))); }
ITriStateTree::Item CTriStateTreeCtrl::PrevSiblingItem(Item item) const { return Ptr(GetPrevSibling(Id(item))); }

int CTriStateTreeCtrl::CheckStateOf(Item item) const {
    const int state = GetItemState(Id(item));
    // Any wx state outside 1..3, wxTREE_ITEMSTATE_NONE included, reads as no box.
    return state >= kCheckUnchecked && state <= kCheckChecked ? state : kCheckNone;
}

void CTriStateTreeCtrl::PutCheckState(Item item, int state) {
    // Values outside 1..3 are written as wxTREE_ITEMSTATE_NONE, which shows no state image.
    SetItemState(Id(item), state >= kCheckUnchecked && state <= kCheckChecked ? state : wxTREE_ITEMSTATE_NONE);
}

void CTriStateTreeCtrl::OnLeftDown(wxMouseEvent& event) {
    // These are recorded on every press, even one away from a box, for LastPressedItem and
    // GetLastHitFlags.
    m_PressedItem = HitTest(event.GetPosition(), m_HitFlags);
    if (m_PressedItem.IsOk() && (m_HitFlags & wxTREE_HITTEST_ONITEMSTATEICON)) {
        const int state = GetCheckState(m_PressedItem);
        SetCheckState(m_PressedItem, state == kCheckChecked ? kCheckUnchecked : kCheckChecked);
        // Selecting the pressed item means a later Space toggles this same item.
        SelectItem(m_PressedItem);
    }
    event.Skip();
}

void CTriStateTreeCtrl::OnKeyDown(wxKeyEvent& event) {
    // Other keys, and Space with a modifier, go on to the tree. Plain Space is consumed here, so
    // the tree does not act on it as well.
    if (event.GetKeyCode() != WXK_SPACE || event.HasAnyModifiers()) {
        event.Skip();
        return;
    }
    ToggleCheckState(*this, Ptr(GetSelection()));
}
