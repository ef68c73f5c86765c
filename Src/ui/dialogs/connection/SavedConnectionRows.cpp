/*
 * Keeps the grid's rows in step with g_Connections, where row i stands for element i. Each command
 * checks that match by ID before it touches an element. Every read or write of g_Connections holds
 * g_ConnectionsLock, and each command changes the connections file through the store calls. The
 * commands return the row that should be current afterwards.
 */
#include "ui/dialogs/connection/SavedConnectionRows.h"

#include <algorithm>
#include <functional>
#include <mutex>

#include "core/program/ProgramGlobals.h"
#include "core/store/TaskStore.h"
#include "stores/ConnectionsFile.h"
#include "stores/SavedConnections.h"
#include "stores/StorePaths.h"
#include "ui/dialogs/connection/MysqlGeneralLogic.h"

// 1 sorts ascending; any other value sorts descending.
void SortSelectedRows(std::vector<int>& rows, int ascending) {
    if (ascending == 1)
        std::sort(rows.begin(), rows.end());
    else
        std::sort(rows.begin(), rows.end(), std::greater<>());
}

std::vector<std::wstring> CSavedConnectionRows::Cells(const TConnection& c) {
    // The password shows as four stars when set and as an empty cell otherwise, so the grid never
    // shows it.
    return {c.Name,
            c.Host,
            std::to_wstring(c.Port),
            ConnectionKindText(c),
            c.Username,
            c.Password.empty() ? L"" : L"****",
            c.Comment};
}

void CSavedConnectionRows::Fill() {
    rows_.clear();
    const std::lock_guard lock(g_ConnectionsLock);
    // Copied under the lock, so the rows match a single state of the list.
    for (const TConnectionEntry& entry : g_Connections) rows_.push_back({entry.ID, Cells(entry)});
}

int CSavedConnectionRows::Add(TConnection connection) {
    // The row takes the ID the connection holds after AddSavedConnection.
    AddSavedConnection(connection);
    rows_.push_back({connection.ID, Cells(connection)});
    return static_cast<int>(rows_.size()) - 1;
}

bool CSavedConnectionRows::RowMatches(int row) const {
    const std::lock_guard lock(g_ConnectionsLock);
    // A row counts only while the element at the same index carries the row's ID, which catches a
    // list that changed after the rows were filled.
    return row >= 0 && static_cast<std::size_t>(row) < rows_.size() &&
           static_cast<std::size_t>(row) < g_Connections.size() && rows_[row].Id == g_Connections[row].ID;
}

std::optional<TConnection> CSavedConnectionRows::EditTarget(std::vector<int> selected, int& row) {
    if (selected.empty()) return std::nullopt;
    // Largest index first, so the last selected row is the one edited.
    SortSelectedRows(selected, 0);
    row = selected.front();
    if (!RowMatches(row)) {
        // The rows are read again so the grid shows the list as it now is; `row` keeps the index.
        Fill();
        return std::nullopt;
    }
    const std::lock_guard lock(g_ConnectionsLock);
    // A copy, made under the lock.
    return static_cast<const TConnection&>(g_Connections[row]);
}

void CSavedConnectionRows::ApplyEdit(int row, const TConnection& edited) {
    if (!RowMatches(row)) return;
    TConnectionEntry entry;
    {
        const std::lock_guard lock(g_ConnectionsLock);
        // Only the TConnection part is replaced; the entry's own fields, such as Order, stay.
        static_cast<TConnection&>(g_Connections[row]) = edited;
        entry = g_Connections[row];
    }
    rows_[row] = {entry.ID, Cells(entry)};
    // The file is updated from the copy after the lock is released.
    UpdateConnection(tw::ConnectionsFilePath(), entry);
}

int CSavedConnectionRows::Delete(std::vector<int> selected) {
    if (selected.empty()) return rows_.empty() ? -1 : 0;
    // Largest first, so each erase leaves the smaller indices still to come in place.
    SortSelectedRows(selected, 0);
    const int first = selected.front();
    const int count = static_cast<int>(selected.size());
    for (const int row : selected) {
        if (row < 0 || static_cast<std::size_t>(row) >= rows_.size()) continue;
        if (RowMatches(row)) {
            int order = 0;
            {
                const std::lock_guard lock(g_ConnectionsLock);
                order = g_Connections[row].Order;
            }
            // The file entry is found by the element's Order, which was read under the lock; the
            // lock is not held during the file call.
            DeleteNamedEntry(L"Connections", L"Conn", order, tw::ConnectionsFilePath());
            const std::lock_guard lock(g_ConnectionsLock);
            g_Connections.erase(g_Connections.begin() + row);
        }
        // The grid row is removed even when its element did not match.
        rows_.erase(rows_.begin() + row);
    }
    const int last = static_cast<int>(rows_.size()) - 1;
    // `first` is the largest deleted index. Example: deleting rows 2 and 5 of 7 gives min(4, 4) =
    // 4; deleting row 6 of 7 gives min(6, 5) = 5.
    return std::min(first - count + 1, last);
}

int CSavedConnectionRows::Swap(int row, int other) {
    int orderRow = 0;
    int orderOther = 0;
    {
        const std::lock_guard lock(g_ConnectionsLock);
        orderRow = g_Connections[row].Order;
        orderOther = g_Connections[other].Order;
    }
    // The file swaps the two entries by their Order numbers before the list does.
    SwapConnections(tw::ConnectionsFilePath(), orderRow, orderOther);
    {
        // The connections change places; each place keeps its entry number.
        const std::lock_guard lock(g_ConnectionsLock);
        std::swap(g_Connections[row], g_Connections[other]);
        // Swapping the elements moved their Order numbers too; swapping Order back leaves each
        // index with the number its place had.
        std::swap(g_Connections[row].Order, g_Connections[other].Order);
    }
    std::swap(rows_[row], rows_[other]);
    // The moved row's new index.
    return other;
}

int CSavedConnectionRows::MoveUp(std::vector<int> selected) {
    // Ascending, so a block moves as one: rows 2 and 3 go to 1 and 2 in turn and 2 is returned;
    // row 0 stays where it is.
    SortSelectedRows(selected, 1);
    int current = -1;
    for (const int row : selected) {
        if (row > 0 && RowMatches(row) && RowMatches(row - 1)) current = Swap(row, row - 1);
    }
    return current;
}

int CSavedConnectionRows::MoveDown(std::vector<int> selected) {
    // Descending for the same reason, and the last row stays; -1 is returned when no row moved.
    SortSelectedRows(selected, 0);
    int current = -1;
    const int last = static_cast<int>(rows_.size()) - 1;
    for (const int row : selected) {
        if (row >= 0 && row < last && RowMatches(row) && RowMatches(row + 1)) current = Swap(row, row + 1);
    }
    return current;
}
