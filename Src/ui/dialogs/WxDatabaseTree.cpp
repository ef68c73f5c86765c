/*
 * Copies a CPlainTree into a wx tree control as check items, recursing depth-first so each node's
 * children are appended under it. It also reads an item's image and text back by its handle.
 */
#include "ui/dialogs/WxDatabaseTree.h"

#include <wx/wupdlock.h>

int CWxDatabaseTree::ImageOf(Item item) const { return tree_.GetItemImage(wxTreeItemId(item)); }

std::wstring CWxDatabaseTree::TextOf(Item item) const { return tree_.GetItemText(wxTreeItemId(item)).ToStdWstring(); }

void CWxDatabaseTree::AppendNodes(const wxTreeItemId& parent,
                                  const std::vector<std::unique_ptr<CPlainTree::Node>>& nodes) {
    for (const auto& node : nodes) {
        const wxTreeItemId item = tree_.AppendCheckItem(parent, wxString(node->Text), node->State, node->Image);
        AppendNodes(item, node->Children);
    }
}

void CWxDatabaseTree::ReplaceAll(const CPlainTree& source) {
    // The control is frozen while it is cleared and refilled, so it does not redraw for each
    // appended item.
    const wxWindowUpdateLocker freeze(&tree_);
    tree_.DeleteChildren(tree_.GetRootItem());
    AppendNodes(wxTreeItemId(), source.Top());
}

void CWxDatabaseTree::AppendBranch(Item parent, const CPlainTree& source) {
    const wxWindowUpdateLocker freeze(&tree_);
    // A null parent appends the branch at the top level instead of under a node.
    AppendNodes(parent ? wxTreeItemId(parent) : wxTreeItemId(), source.Top());
}
