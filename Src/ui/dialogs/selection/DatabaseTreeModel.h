// The selection trees of the database pages as the page logic sees them: the three-state walk
// plus the text and picture of each item, a whole fill at once and a branch added under an
// item. The wx tree is one; CPlainTree is another, in which the pages work out every state
// before the window gets the items in one pass.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "ui/controls/trees/TriStateTree.h"

// Pictures of the selection trees' items (indexes into the tree's image list).
enum : int {
    kTreeImageDatabase = 0,
    kTreeImageProcedures = 1,
    kTreeImageTables = 2,
    kTreeImageStructure = 3,
    kTreeImageTriggers = 5,
    kTreeImageRecords = 7,
    kTreeImageViews = 8,
    kTreeImageFunctions = 10,
    kTreeImageEvents = 11,
    kTreeImageUpdates = 13,
    kTreeImagePlaceholder = 72,
};

class CPlainTree;

class IDatabaseTree : public ITriStateTree {
public:
    virtual int ImageOf(Item item) const = 0;
    virtual std::wstring TextOf(Item item) const = 0;
    // Every item replaced by those of `source`, with their states as they are there.
    virtual void ReplaceAll(const CPlainTree& source) = 0;
    // The top-level items of `source` appended as children of `parent` (top-level when null).
    virtual void AppendBranch(Item parent, const CPlainTree& source) = 0;

    int ChildCountOf(Item item) const;
    // The top-level items in order.
    std::vector<Item> TopItems() const;
    std::vector<Item> ChildrenOf(Item item) const;
};

// A tree held in memory.
class CPlainTree final : public IDatabaseTree {
public:
    struct Node {
        std::wstring Text;
        int Image = -1;
        int State = kCheckNone;
        Node* Parent = nullptr;
        std::size_t Index = 0;  // place among its siblings, so that walking them is cheap
        std::vector<std::unique_ptr<Node>> Children;
    };

    // A top-level item when `parent` is null. The state is put as it is; use SetCheckState to
    // let the subtree and ancestors follow.
    Item Append(Item parent, const std::wstring& text, int image, int state);
    void Clear() { top_.clear(); }
    bool Empty() const { return top_.empty(); }

    Item FirstTopItem() const override;
    Item ParentItem(Item item) const override;
    Item FirstChildItem(Item item) const override;
    Item NextSiblingItem(Item item) const override;
    Item PrevSiblingItem(Item item) const override;
    int CheckStateOf(Item item) const override;
    void PutCheckState(Item item, int state) override;
    int ImageOf(Item item) const override;
    std::wstring TextOf(Item item) const override;
    void ReplaceAll(const CPlainTree& source) override;
    void AppendBranch(Item parent, const CPlainTree& source) override;

    const std::vector<std::unique_ptr<Node>>& Top() const { return top_; }

private:
    static Node* NodeOf(Item item) { return static_cast<Node*>(item); }
    const std::vector<std::unique_ptr<Node>>& Siblings(const Node* node) const;
    static std::unique_ptr<Node> Copy(const Node& node, Node* parent);

    std::vector<std::unique_ptr<Node>> top_;
};
