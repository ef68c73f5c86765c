/*
 * Checks that SortSelectedRowsDescending and the TRowSortNode tree built with InsertRowSortNode
 * put rows in the same order: largest id first and, among equal ids, the row inserted later first.
 * Fixed cases give the expected order as input positions. A seeded random run compares the two
 * whole pointer sequences. A hand-built chain of 200000 nodes checks AppendRowsDescending and
 * DeleteRowSortNode at great depth, and a last case sorts plain ints through a custom id function.
 */
#include "core/records/RowSortTree.h"

#include <gtest/gtest.h>

#include <deque>
#include <list>
#include <random>
#include <vector>

namespace {

struct GridRow {
    int id;
    int tag;  // tells rows with equal ids apart
    int GetRowId() const { return id; }
};

// Takes element addresses; the rows live in a deque, and deque push_back never moves existing
// elements, so these addresses stay valid.
std::vector<GridRow*> Pointers(std::deque<GridRow>& rows) {
    std::vector<GridRow*> pointers;
    for (GridRow& row : rows) pointers.push_back(&row);
    return pointers;
}

std::vector<int> Tags(const std::vector<GridRow*>& rows) {
    std::vector<int> tags;
    for (const GridRow* row : rows) tags.push_back(row->tag);
    return tags;
}

// The order the tree gives, for comparison with the sort.
std::vector<GridRow*> TreeOrder(const std::vector<GridRow*>& input) {
    TRowSortNode<GridRow> root;
    for (GridRow* row : input) InsertRowSortNode(root, row);
    std::vector<GridRow*> out;
    AppendRowsDescending(root, out);
    FreeRowSortTree(root);
    // FreeRowSortTree is expected to leave the root node itself reset, not only to free its
    // children.
    EXPECT_EQ(root.row, nullptr);
    EXPECT_EQ(root.left, nullptr);
    EXPECT_EQ(root.right, nullptr);
    return out;
}

}  // namespace

TEST(RowSortTree, OrdersLargestIdFirstAndLaterOfEqualIdsFirst) {
    struct Case {
        std::vector<int> ids;
        std::vector<int> tags;  // expected order, as input positions
    } const cases[] = {
        {{}, {}},
        {{3, 7, 5}, {1, 2, 0}},
        {{4, 4}, {1, 0}},
        {{1, 2, 3, 4}, {3, 2, 1, 0}},
        {{4, 3, 2, 1}, {0, 1, 2, 3}},
        {{2, 5, 2, 5, 2}, {3, 1, 4, 2, 0}},
    };
    // Tags hold input positions, so ids {2, 5, 2, 5, 2} expect 3, 1 (the fives, later first), then
    // 4, 2, 0 (the twos).
    for (const auto& c : cases) {
        std::deque<GridRow> rows;
        for (int i = 0; i < static_cast<int>(c.ids.size()); ++i) rows.push_back({c.ids[i], i});
        std::vector<GridRow*> sorted = Pointers(rows);
        SortSelectedRowsDescending(sorted);
        EXPECT_EQ(Tags(sorted), c.tags);
        EXPECT_EQ(Tags(TreeOrder(Pointers(rows))), c.tags);
    }
}

TEST(RowSortTree, SortAgreesWithTheTreeOnRandomSelections) {
    std::mt19937 random(12345);
    for (int round = 0; round < 50; ++round) {
        std::deque<GridRow> rows;
        // Ids 0 to 9 over up to 39 rows give many ties, and comparing pointers, not ids, checks
        // the order among equal ids too.
        const int count = static_cast<int>(random() % 40);
        for (int i = 0; i < count; ++i) rows.push_back({static_cast<int>(random() % 10), i});
        std::vector<GridRow*> sorted = Pointers(rows);
        SortSelectedRowsDescending(sorted);
        EXPECT_EQ(sorted, TreeOrder(Pointers(rows)));
    }
}

TEST(RowSortTree, LongAscendingSelectionDoesNotExhaustTheStack) {
    // Ascending ids make the tree one branch as long as the selection.
    std::deque<GridRow> rows;
    for (int i = 0; i < 200000; ++i) rows.push_back({i, i});
    auto root = std::make_unique<TRowSortNode<GridRow>>();
    TRowSortNode<GridRow>* tail = root.get();
    for (GridRow& row : rows) {  // built by hand: inserting would take quadratic time
        // The first row fills the root itself; each later row, with a larger id, becomes the right
        // child of the previous node.
        if (tail->row) {
            tail->right = std::make_unique<TRowSortNode<GridRow>>();
            tail = tail->right.get();
        }
        tail->row = &row;
    }
    std::list<GridRow*> out;
    AppendRowsDescending(*root, out);
    ASSERT_EQ(out.size(), rows.size());
    EXPECT_EQ(out.front()->id, 199999);
    EXPECT_EQ(out.back()->id, 0);
    // The owning pointer is expected to end null once the whole 200000-node chain is freed.
    DeleteRowSortNode(root);
    EXPECT_EQ(root, nullptr);
}

TEST(RowSortTree, CustomIdForOtherOrderings) {
    // Plain row numbers, as a grid without row objects hands them over.
    std::vector<int> numbers{2, 9, 4};
    std::vector<int*> selected{&numbers[0], &numbers[1], &numbers[2]};
    SortSelectedRowsDescending(selected, [](const int& n) { return n; });
    EXPECT_EQ(*selected[0], 9);
    EXPECT_EQ(*selected[1], 4);
    EXPECT_EQ(*selected[2], 2);
}
