// The three-state check boxes of a tree, over any tree that can walk its items and keep one
// state per item: the wx tree control is one, the tests use a plain one.
#pragma once

// Check states, as the trees keep them.
enum : int {
    kCheckNone = 0,  // the item has no check box
    kCheckUnchecked = 1,
    kCheckPartly = 2,
    kCheckChecked = 3,
};

class ITriStateTree {
public:
    using Item = void*;  // nullptr: no item

    virtual ~ITriStateTree() = default;
    virtual Item FirstTopItem() const = 0;
    virtual Item ParentItem(Item item) const = 0;  // nullptr for a top-level item
    virtual Item FirstChildItem(Item item) const = 0;
    virtual Item NextSiblingItem(Item item) const = 0;
    virtual Item PrevSiblingItem(Item item) const = 0;
    virtual int CheckStateOf(Item item) const = 0;
    virtual void PutCheckState(Item item, int state) = 0;
};

// The state set on the item; for a check box also on its subtree, and the ancestors
// recomputed.
void SetCheckState(ITriStateTree& tree, ITriStateTree::Item item, int state);
// Every descendant with a check box gets the state, at every depth.
void SetSubtreeState(ITriStateTree& tree, ITriStateTree::Item item, int state);
// After the item took the state: a parent whose checked children all agree takes it too; when
// they differ, every ancestor with a check box becomes partly checked.
void UpdateParentStates(ITriStateTree& tree, ITriStateTree::Item item, int state);
// A click on the box or Space: a checked item becomes unchecked, any other box checked; an
// item without a box stays as it is. True when the state changed.
bool ToggleCheckState(ITriStateTree& tree, ITriStateTree::Item item);
// Every top-level item with its subtree checked, or unchecked.
void SetAllCheckStates(ITriStateTree& tree, int state);
// The item (or the first top-level item) and its following siblings swap checked and
// unchecked; a partly checked item, or one without a box, has its children swapped instead.
void InvertChecks(ITriStateTree& tree, ITriStateTree::Item from = nullptr);
