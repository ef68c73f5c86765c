/*
 * Gives the selection trees a child count and ordered snapshots of items, and provides CPlainTree,
 * an in-memory tree of owned nodes. Each node keeps its parent pointer and its place among its
 * siblings, so sibling steps index straight into the parent's child vector. Pages build a
 * CPlainTree, then hand it to ReplaceAll or AppendBranch, which deep-copy it into the target tree.
 */
#include "ui/dialogs/selection/DatabaseTreeModel.h"

int IDatabaseTree::ChildCountOf(Item item) const {
    int count = 0;
    // Each step is NextSiblingItem, so the count costs one pass over the children.
    for (Item child = FirstChildItem(item); child; child = NextSiblingItem(child)) ++count;
    return count;
}

// A snapshot in a vector, so callers can loop over it while changing check states.
std::vector<ITriStateTree::Item> IDatabaseTree::TopItems() const {
    std::vector<Item> items;
    for (Item item = FirstTopItem(); item; item = NextSiblingItem(item)) items.push_back(item);
    return items;
}

std::vector<ITriStateTree::Item> IDatabaseTree::ChildrenOf(Item item) const {
    std::vector<Item> items;
    for (Item child = FirstChildItem(item); child; child = NextSiblingItem(child)) items.push_back(child);
    return items;
}

ITriStateTree::Item CPlainTree::Append(Item parent, const std::wstring& text, int image, int state) {
    auto node = std::make_unique<Node>();
    node->Text = text;
    node->Image = image;
    node->State = state;
    node->Parent = NodeOf(parent);
    Node* raw = node.get();
    auto& siblings = parent ? NodeOf(parent)->Children : top_;
    // Index is taken before the push, so it equals the node's place in the vector: the first child
    // gets 0.
    node->Index = siblings.size();
    siblings.push_back(std::move(node));
    return raw;
}

const std::vector<std::unique_ptr<CPlainTree::Node>>& CPlainTree::Siblings(const Node* node) const {
    // Top-level nodes have no parent, so their siblings are the tree's own top list.
    return node->Parent ? node->Parent->Children : top_;
}

ITriStateTree::Item CPlainTree::FirstTopItem() const { return top_.empty() ? nullptr : top_.front().get(); }

ITriStateTree::Item CPlainTree::ParentItem(Item item) const { return NodeOf(item)->Parent; }

ITriStateTree::Item CPlainTree::FirstChildItem(Item item) const {
    const auto& children = NodeOf(item)->Children;
    return children.empty() ? nullptr : children.front().get();
}

ITriStateTree::Item CPlainTree::NextSiblingItem(Item item) const {
    const auto& siblings = Siblings(NodeOf(item));
    // The next sibling is the one stored at Index + 1; past the last one the result is null.
    const std::size_t next = NodeOf(item)->Index + 1;
    return next < siblings.size() ? siblings[next].get() : nullptr;
}

ITriStateTree::Item CPlainTree::PrevSiblingItem(Item item) const {
    const std::size_t at = NodeOf(item)->Index;
    return at > 0 ? Siblings(NodeOf(item))[at - 1].get() : nullptr;
}

int CPlainTree::CheckStateOf(Item item) const { return NodeOf(item)->State; }

void CPlainTree::PutCheckState(Item item, int state) { NodeOf(item)->State = state; }

int CPlainTree::ImageOf(Item item) const { return NodeOf(item)->Image; }

std::wstring CPlainTree::TextOf(Item item) const { return NodeOf(item)->Text; }

std::unique_ptr<CPlainTree::Node> CPlainTree::Copy(const Node& node, Node* parent) {
    auto copy = std::make_unique<Node>();
    copy->Text = node.Text;
    copy->Image = node.Image;
    copy->State = node.State;
    copy->Parent = parent;
    copy->Index = node.Index;
    // Children are copied in order, so each copied index still matches its place; the parent
    // pointer is the new copy, not the source node.
    for (const auto& child : node.Children) copy->Children.push_back(Copy(*child, copy.get()));
    return copy;
}

void CPlainTree::ReplaceAll(const CPlainTree& source) {
    // Copying a tree into itself would clear the very nodes it reads from, so that case does
    // nothing.
    if (&source == this) return;
    top_.clear();
    for (const auto& node : source.top_) top_.push_back(Copy(*node, nullptr));
}

void CPlainTree::AppendBranch(Item parent, const CPlainTree& source) {
    auto& children = parent ? NodeOf(parent)->Children : top_;
    for (const auto& node : source.top_) {
        // Null parent gives a null node pointer here, so the copies become top-level.
        children.push_back(Copy(*node, NodeOf(parent)));
        // The copied index was the node's place in the source; it is reset to its place after the
        // children already there.
        children.back()->Index = children.size() - 1;
    }
}
