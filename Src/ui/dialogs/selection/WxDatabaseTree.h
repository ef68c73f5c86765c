// The wx tree of the database pages seen as the pages' tree: the items the page works out in
// memory go in at once between Freeze and Thaw, so a database of ten thousand objects fills
// without a repaint per item.
#pragma once

#include "ui/controls/trees/DatabaseTreeCtrl.h"
#include "ui/dialogs/selection/DatabaseTreeModel.h"

class CWxDatabaseTree final : public IDatabaseTree {
public:
    explicit CWxDatabaseTree(CDatabaseTreeCtrl& tree) : tree_(tree) {}

    Item FirstTopItem() const override { return tree_.FirstTopItem(); }
    Item ParentItem(Item item) const override { return tree_.ParentItem(item); }
    Item FirstChildItem(Item item) const override { return tree_.FirstChildItem(item); }
    Item NextSiblingItem(Item item) const override { return tree_.NextSiblingItem(item); }
    Item PrevSiblingItem(Item item) const override { return tree_.PrevSiblingItem(item); }
    int CheckStateOf(Item item) const override { return tree_.CheckStateOf(item); }
    void PutCheckState(Item item, int state) override { tree_.PutCheckState(item, state); }
    int ImageOf(Item item) const override;
    std::wstring TextOf(Item item) const override;
    void ReplaceAll(const CPlainTree& source) override;
    void AppendBranch(Item parent, const CPlainTree& source) override;

    CDatabaseTreeCtrl& Control() { return tree_; }

private:
    void AppendNodes(const wxTreeItemId& parent, const std::vector<std::unique_ptr<CPlainTree::Node>>& nodes);

    CDatabaseTreeCtrl& tree_;
};
