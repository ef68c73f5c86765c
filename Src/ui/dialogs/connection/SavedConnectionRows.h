// The saved-connection manager without its window: the grid's rows (cells and the ID each row
// stands for) and its commands, each carried out on g_Connections and connections.dat.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/records/ConnectionRecords.h"

// Sorts grid rows by index, smallest first when `ascending` is 1, else largest first.
void SortSelectedRows(std::vector<int>& rows, int ascending);

class CSavedConnectionRows {
public:
    struct TRow {
        int Id = -1;
        std::vector<std::wstring> Cells;  // name, host, port, kind, user, password, comment
    };

    static std::vector<std::wstring> Cells(const TConnection& connection);

    // Every row again from g_Connections.
    void Fill();
    const std::vector<TRow>& Rows() const { return rows_; }

    // Saves the connection as a new entry and adds its row at the end; the new row's index.
    int Add(TConnection connection);
    // The connection of the row to edit among the selected ones (the last), or nullopt when
    // the row no longer stands for its element (the rows are filled again then).
    std::optional<TConnection> EditTarget(std::vector<int> selected, int& row);
    // Replaces the element of the row by the edited connection (its entry number stays).
    void ApplyEdit(int row, const TConnection& edited);
    // The next current row (-1 when the grid is empty).
    int Delete(std::vector<int> selected);
    int MoveUp(std::vector<int> selected);
    int MoveDown(std::vector<int> selected);

private:
    bool RowMatches(int row) const;
    int Swap(int row, int other);

    std::vector<TRow> rows_;
};

inline constexpr wchar_t kDeleteServerQuestion[] =
    L"Do you want to delete the selected MySQL server?\n\nThe deleted server item can not be restored.";
