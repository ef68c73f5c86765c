// The database tree with simulated clicks and keys: boxes, selection, and the parent asked at
// each click and before a branch opens.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "WidgetTest.h"
#include "ui/controls/trees/DatabaseTreeCtrl.h"
#include "ui/controls/widgets/ControlEvents.h"

namespace {

using tw::test::PumpUntil;
using tw::test::Settle;

// The screen point of the item's part that the hit test names (state image, label, button).
wxPoint PointOf(CTriStateTreeCtrl* tree, const wxTreeItemId& item, int part) {
    // Scans the item's row along its vertical middle and takes the first x where the hit test
    // returns the item with the wanted flag set. The point is moved 2 pixels right so the click
    // lands inside that part, not on its first pixel. An item with no bounding rect returns a
    // default point at once. A scan that finds nothing records a non-fatal failure and also
    // returns a default point.
    wxRect row;
    if (!tree->GetBoundingRect(item, row, false)) return {};
    const int y = row.y + row.height / 2;
    for (int x = 0; x < tree->GetClientSize().x; ++x) {
        int flags = 0;
        if (tree->HitTest(wxPoint(x, y), flags) == item && (flags & part))
            return tree->ClientToScreen(wxPoint(x + 2, y));
    }
    ADD_FAILURE() << "no part " << part << " in the item's row";
    return {};
}

// Builds one frame holding three databases and a plain label, and counts what the tree reports
// through handlers bound on the panel. db1 starts expanded with two tables. db2 claims children
// but has none until its expansion handler adds them. db3 is refused on expansion, and the label
// has no box.
struct TreePage {
    tw::test::WidgetFrame frame;
    CDatabaseTreeCtrl* tree = nullptr;
    wxTreeItemId db1, t1, t2, db2, db3, label;
    int clicks = 0;
    std::vector<wxTreeItemId> clickedItems;
    // Set by the expansion handler: true when db2 was still collapsed at the moment its children
    // were added.
    bool filledWhileClosed = false;

    TreePage() {
        tree = frame.Add(new CDatabaseTreeCtrl(frame.Panel(), wxID_ANY), 1);
        db1 = tree->AppendCheckItem({}, "shop", kCheckUnchecked, 0);
        t1 = tree->AppendCheckItem(db1, "orders", kCheckUnchecked, 2);
        t2 = tree->AppendCheckItem(db1, "customers", kCheckUnchecked, 2);
        db2 = tree->AppendCheckItem({}, "archive", kCheckUnchecked, 0);
        tree->SetItemHasChildren(db2, true);  // filled when it opens
        db3 = tree->AppendCheckItem({}, "locked", kCheckUnchecked, 0);
        tree->SetItemHasChildren(db3, true);
        label = tree->AppendCheckItem({}, "Please click Refresh", kCheckNone, -1);
        tree->Expand(db1);
        frame.Panel()->Bind(WM_TREE_CHECK_CLICK, [this](CControlNotifyEvent& event) {
            ++clicks;
            clickedItems.push_back(event.GetItem());
        });
        frame.Panel()->Bind(WM_TREE_ITEM_EXPANDING, [this](CControlNotifyEvent& event) {
            if (event.GetItem() == db3) {
                event.Veto();
                return;
            }
            // Fills db2 only while it is empty, so a later expansion adds no duplicates. The new
            // children copy db2's state, which is how the checked state set in the second test
            // reaches them.
            if (event.GetItem() == db2 && tree->GetChildrenCount(db2) == 0) {
                filledWhileClosed = !tree->IsExpanded(db2);
                tree->AppendCheckItem(db2, "log_2025", tree->GetCheckState(db2), 2);
                tree->AppendCheckItem(db2, "log_2026", tree->GetCheckState(db2), 2);
            }
        });
    }
};

TEST(DatabaseTree, ClickOnTheBoxChecksTheSubtreeAndTellsTheParentOnce) {
    TreePage page;
    ASSERT_TRUE(page.frame.Show());
    CDatabaseTreeCtrl* tree = page.tree;

    tw::test::ClickAt(PointOf(tree, page.db1, wxTREE_HITTEST_ONITEMSTATEICON));
    ASSERT_TRUE(PumpUntil([&] { return page.clicks == 1; }));
    EXPECT_EQ(tree->GetCheckState(page.db1), kCheckChecked);
    EXPECT_EQ(tree->GetCheckState(page.t1), kCheckChecked);
    EXPECT_EQ(tree->GetCheckState(page.t2), kCheckChecked);
    EXPECT_EQ(tree->GetSelection(), page.db1);
    EXPECT_EQ(page.clickedItems.back(), page.db1);

    // One object unchecked: its database partly checked.
    tw::test::ClickAt(PointOf(tree, page.t1, wxTREE_HITTEST_ONITEMSTATEICON));
    ASSERT_TRUE(PumpUntil([&] { return page.clicks == 2; }));
    EXPECT_EQ(tree->GetCheckState(page.t1), kCheckUnchecked);
    EXPECT_EQ(tree->GetCheckState(page.db1), kCheckPartly);

    // A click on the text only selects.
    tw::test::ClickAt(PointOf(tree, page.t2, wxTREE_HITTEST_ONITEMLABEL));
    // A label click still sends one check-click event, so the count reaches 3 while no check state
    // changes.
    ASSERT_TRUE(PumpUntil([&] { return page.clicks == 3; }));
    EXPECT_EQ(tree->GetSelection(), page.t2);
    EXPECT_EQ(tree->GetCheckState(page.t2), kCheckChecked);
    EXPECT_EQ(tree->GetCheckState(page.db1), kCheckPartly);
    // Pumping further shows that no second event follows the label click.
    Settle();
    EXPECT_EQ(page.clicks, 3);

    // Space toggles the selected item; on an item without a box it does nothing.
    wxUIActionSimulator input;
    // Space acts on the selected t2; with both tables now unchecked, db1 falls from partly checked
    // to unchecked.
    input.Char(WXK_SPACE);
    ASSERT_TRUE(PumpUntil([&] { return tree->GetCheckState(page.t2) == kCheckUnchecked; }));
    EXPECT_EQ(tree->GetCheckState(page.db1), kCheckUnchecked);
    tree->SelectItem(page.label);
    input.Char(WXK_SPACE);
    Settle();
    EXPECT_EQ(tree->GetCheckState(page.label), kCheckNone);
}

TEST(DatabaseTree, ParentFillsABranchBeforeItOpensAndMayVeto) {
    TreePage page;
    ASSERT_TRUE(page.frame.Show());
    CDatabaseTreeCtrl* tree = page.tree;
    // Checked before opening, so the children added by the handler take the checked state.
    tree->SetCheckState(page.db2, kCheckChecked);

    tw::test::ClickAt(PointOf(tree, page.db2, wxTREE_HITTEST_ONITEMBUTTON));
    ASSERT_TRUE(PumpUntil([&] { return tree->IsExpanded(page.db2); }));
    EXPECT_TRUE(page.filledWhileClosed);
    EXPECT_EQ(tree->GetChildrenCount(page.db2), 2u);
    wxTreeItemIdValue cookie;
    EXPECT_EQ(tree->GetCheckState(tree->GetFirstChild(page.db2, cookie)), kCheckChecked);

    // The handler vetoes db3's expansion, so the button click leaves it closed.
    tw::test::ClickAt(PointOf(tree, page.db3, wxTREE_HITTEST_ONITEMBUTTON));
    Settle();
    EXPECT_FALSE(tree->IsExpanded(page.db3));
}

}  // namespace
