// Orders the selected rows of a grid from the highest row id down, so that removing one row
// does not shift the ids of the rows still to be handled. A row is any object; its id comes
// from `IdOf` (by default its GetRowId()).
#pragma once

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

template <typename Row>
struct DefaultRowId {
    auto operator()(const Row& row) const { return row.GetRowId(); }
};

template <typename Row>
struct TRowSortNode {
    Row* row = nullptr;                   // not owned
    std::unique_ptr<TRowSortNode> left;   // smaller ids
    std::unique_ptr<TRowSortNode> right;  // equal or larger ids

    TRowSortNode() = default;
    TRowSortNode(const TRowSortNode&) = delete;
    TRowSortNode& operator=(const TRowSortNode&) = delete;
    ~TRowSortNode() { FreeChildren(); }

    // Clears the row and frees both subtrees. Iterative: a selection made in id order makes a
    // tree as deep as it is long.
    void FreeChildren() {
        row = nullptr;
        std::vector<std::unique_ptr<TRowSortNode>> pending;
        if (left) pending.push_back(std::move(left));
        if (right) pending.push_back(std::move(right));
        while (!pending.empty()) {
            std::unique_ptr<TRowSortNode> node = std::move(pending.back());
            pending.pop_back();
            if (node->left) pending.push_back(std::move(node->left));
            if (node->right) pending.push_back(std::move(node->right));
        }
    }
};

// Stores the row in the tree below `root`: left for a smaller id, right for an equal or larger
// one; the first row goes into the root itself.
template <typename Row, typename IdOf = DefaultRowId<Row>>
void InsertRowSortNode(TRowSortNode<Row>& root, Row* row, IdOf idOf = {}) {
    TRowSortNode<Row>* node = &root;
    while (node->row) {
        auto& next = idOf(*row) < idOf(*node->row) ? node->left : node->right;
        if (!next) next = std::make_unique<TRowSortNode<Row>>();
        node = next.get();
    }
    node->row = row;
}

// Appends the rows of the subtree to `rows`, largest id first; of equal ids the later inserted
// comes first.
template <typename Row, typename Container>
void AppendRowsDescending(const TRowSortNode<Row>& node, Container& rows) {
    // Reverse in-order walk with an explicit stack (no recursion depth limit).
    std::vector<const TRowSortNode<Row>*> stack;
    const TRowSortNode<Row>* current = &node;
    while (current || !stack.empty()) {
        while (current) {
            stack.push_back(current);
            current = current->right.get();
        }
        current = stack.back();
        stack.pop_back();
        if (current->row) rows.push_back(current->row);
        current = current->left.get();
    }
}

template <typename Row>
void FreeRowSortTree(TRowSortNode<Row>& root) {
    root.FreeChildren();
}

template <typename Row>
void DeleteRowSortNode(std::unique_ptr<TRowSortNode<Row>>& node) {
    if (node) node->FreeChildren();
    node.reset();
}

// Reorders the rows by id, largest first; of equal ids the later in the input comes first.
// A stable sort of the reversed list gives the tree's order without its quadratic worst case.
template <typename Row, typename IdOf = DefaultRowId<Row>>
void SortSelectedRowsDescending(std::vector<Row*>& rows, IdOf idOf = {}) {
    std::reverse(rows.begin(), rows.end());
    std::stable_sort(rows.begin(), rows.end(), [&](const Row* a, const Row* b) { return idOf(*b) < idOf(*a); });
}
