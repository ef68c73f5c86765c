/*
 * Adapts the wx tree control to the page's tree interface, copying CPlainTree nodes into the
 * control and translating images on the way. ControlImage and ImageOf undo each other around the
 * placeholder, so a node built with kTreeImagePlaceholder reads back as that image.
 */
#include "ui/dialogs/selection/WxDatabaseTree.h"

#include <wx/wupdlock.h>

namespace {

// The placeholder has no picture in the image list; in the control it is the one item without one.
int ControlImage(int image) { return image == kTreeImagePlaceholder ? -1 : image; }

}  // namespace

int CWxDatabaseTree::ImageOf(Item item) const {
    const int image = tree_.GetItemImage(wxTreeItemId(item));
    // Any negative image, which the control uses for no image, reads back as the placeholder.
    return image < 0 ? kTreeImagePlaceholder : image;
}

std::wstring CWxDatabaseTree::TextOf(Item item) const { return tree_.GetItemText(wxTreeItemId(item)).ToStdWstring(); }

void CWxDatabaseTree::AppendNodes(const wxTreeItemId& parent,
                                  const std::vector<std::unique_ptr<CPlainTree::Node>>& nodes) {
    for (const auto& node : nodes) {
        const wxTreeItemId item =
            tree_.AppendCheckItem(parent, wxString(node->Text), node->State, ControlImage(node->Image));
        // Depth first: each item's children go in right after it, keeping the plain tree's order.
        AppendNodes(item, node->Children);
    }
}

void CWxDatabaseTree::ReplaceAll(const CPlainTree& source) {
    const wxWindowUpdateLocker freeze(&tree_);
    // The freeze covers both the delete and the refill, so the control repaints once.
    tree_.DeleteChildren(tree_.GetRootItem());
    AppendNodes(wxTreeItemId(), source.Top());
}

void CWxDatabaseTree::AppendBranch(Item parent, const CPlainTree& source) {
    const wxWindowUpdateLocker freeze(&tree_);
    // A null parent appends at the top, as ReplaceAll does, but removes nothing.
    AppendNodes(parent ? wxTreeItemId(parent) : wxTreeItemId(), source.Top());
}
