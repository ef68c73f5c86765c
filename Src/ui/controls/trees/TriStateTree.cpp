/*
 * Spreads check states using only the walking calls of ITriStateTree, so the same rules run on the
 * wx control and on any other tree. SetCheckState stores the state, pushes it down to every boxed
 * descendant, then walks up while the siblings agree. Toggling, setting all items and inverting
 * are each built on SetCheckState, so every path also updates the ancestors.
 */
#include "ui/controls/trees/TriStateTree.h"

using Item = ITriStateTree::Item;

void SetCheckState(ITriStateTree& tree, Item item, int state) {
    tree.PutCheckState(item, state);
    // Values 1 to 3, partly checked included, reach the subtree and the ancestors. kCheckNone and
    // any value outside that range are only stored on the item.
    if (state < kCheckUnchecked || state > kCheckChecked) return;
    SetSubtreeState(tree, item, state);
    UpdateParentStates(tree, item, state);
}

void SetSubtreeState(ITriStateTree& tree, Item item, int state) {
    for (Item child = tree.FirstChildItem(item); child; child = tree.NextSiblingItem(child)) {
        // A boxless child keeps its missing box but is still descended into, so boxed items below
        // it change too.
        if (tree.CheckStateOf(child) != kCheckNone) tree.PutCheckState(child, state);
        SetSubtreeState(tree, child, state);
    }
}

namespace {

bool SiblingsAgree(const ITriStateTree& tree, Item item, int state) {
    // Siblings without a box don't count. Any other state differs from `state`, so a partly
    // checked sibling makes the level disagree.
    for (Item other = tree.PrevSiblingItem(item); other; other = tree.PrevSiblingItem(other)) {
        const int its = tree.CheckStateOf(other);
        if (its != kCheckNone && its != state) return false;
    }
    for (Item other = tree.NextSiblingItem(item); other; other = tree.NextSiblingItem(other)) {
        const int its = tree.CheckStateOf(other);
        if (its != kCheckNone && its != state) return false;
    }
    return true;
}

void MarkAncestorsPartly(ITriStateTree& tree, Item item) {
    for (Item up = tree.ParentItem(item); up; up = tree.ParentItem(up)) {
        if (tree.CheckStateOf(up) != kCheckNone) tree.PutCheckState(up, kCheckPartly);
    }
}

}  // namespace

void UpdateParentStates(ITriStateTree& tree, Item item, int state) {
    // Example: checking a leaf whose boxed siblings are all checked makes its parent checked. The
    // loop then repeats with the parent as the item, and stops at a top-level item, whose parent
    // is nullptr.
    for (Item parent; (parent = tree.ParentItem(item)) != nullptr; item = parent) {
        if (!SiblingsAgree(tree, item, state)) {
            // Once one level disagrees, every boxed ancestor above it is partly checked whatever
            // its own siblings hold, so the walk ends here.
            MarkAncestorsPartly(tree, item);
            return;
        }
        // A boxless parent is left as it is, but the walk still goes on past it to the next level.
        if (tree.CheckStateOf(parent) != kCheckNone) tree.PutCheckState(parent, state);
    }
}

bool ToggleCheckState(ITriStateTree& tree, Item item) {
    if (!item) return false;
    const int state = tree.CheckStateOf(item);
    if (state == kCheckNone) return false;
    // A partly checked item becomes checked.
    SetCheckState(tree, item, state == kCheckChecked ? kCheckUnchecked : kCheckChecked);
    return true;
}

void SetAllCheckStates(ITriStateTree& tree, int state) {
    for (Item item = tree.FirstTopItem(); item; item = tree.NextSiblingItem(item)) SetCheckState(tree, item, state);
}

void InvertChecks(ITriStateTree& tree, Item from) {
    for (Item item = from ? from : tree.FirstTopItem(); item; item = tree.NextSiblingItem(item)) {
        const int state = tree.CheckStateOf(item);
        if (state == kCheckUnchecked) {
            SetCheckState(tree, item, kCheckChecked);
        } else if (state == kCheckChecked) {
            SetCheckState(tree, item, kCheckUnchecked);
        } else if (Item child = tree.FirstChildItem(item)) {
            InvertChecks(tree, child);
        }
    }
}
