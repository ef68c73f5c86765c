/*
 * Keeps the rows and column titles in vectors and serves them to wxGrid. Every change to rows or
 * columns edits the vectors first, then reports it to the attached grid through Tell so the grid's
 * counts follow. Each row holds one cell per title. SortByColumn moves whole rows, so cells and
 * row data stay together, and returns their old positions.
 */
#include "ui/controls/grid/VexaGridTable.h"

#include <algorithm>

wxString CVexaGridTable::GetValue(int row, int col) {
    const TVexaGridCell* cell = Cell(row, col);
    return cell ? cell->Text : wxString();
}

void CVexaGridTable::SetValue(int row, int col, const wxString& value) {
    if (TVexaGridCell* cell = Cell(row, col)) cell->Text = value;
}

bool CVexaGridTable::IsEmptyCell(int row, int col) {
    const TVexaGridCell* cell = Cell(row, col);
    // A progress or two-line cell with no text still counts as not empty.
    return !cell || (cell->Text.empty() && cell->Kind == TVexaCellKind::Text);
}

wxString CVexaGridTable::GetColLabelValue(int col) {
    return col >= 0 && col < GetNumberCols() ? m_Titles[col] : wxString();
}

void CVexaGridTable::SetColLabelValue(int col, const wxString& title) {
    if (col >= 0 && col < GetNumberCols()) m_Titles[col] = title;
}

bool CVexaGridTable::Tell(int message, int first, int count) {
    // With no grid attached yet nothing is told, but the change stands and true is returned.
    if (wxGrid* grid = GetView()) {
        wxGridTableMessage note(this, message, first, count);
        grid->ProcessTableMessage(note);
    }
    return true;
}

bool CVexaGridTable::AppendRows(size_t count) {
    // New rows start with one empty cell per column and data 0.
    m_Rows.resize(m_Rows.size() + count, Row{std::vector<TVexaGridCell>(m_Titles.size()), 0, 0});
    return Tell(wxGRIDTABLE_NOTIFY_ROWS_APPENDED, static_cast<int>(count), 0);
}

bool CVexaGridTable::InsertRows(size_t pos, size_t count) {
    // A position past the end appends: pos 10 on 3 rows inserts at 3.
    pos = std::min(pos, m_Rows.size());
    m_Rows.insert(m_Rows.begin() + pos, count, Row{std::vector<TVexaGridCell>(m_Titles.size()), 0, 0});
    return Tell(wxGRIDTABLE_NOTIFY_ROWS_INSERTED, static_cast<int>(pos), static_cast<int>(count));
}

bool CVexaGridTable::DeleteRows(size_t pos, size_t count) {
    if (pos >= m_Rows.size()) return false;
    // Clamped to the rows there are: 5 rows, pos 3, count 10 deletes rows 3 and 4 and reports (3,
    // 2).
    count = std::min(count, m_Rows.size() - pos);
    m_Rows.erase(m_Rows.begin() + pos, m_Rows.begin() + pos + count);
    return Tell(wxGRIDTABLE_NOTIFY_ROWS_DELETED, static_cast<int>(pos), static_cast<int>(count));
}

bool CVexaGridTable::AppendCols(size_t count) {
    m_Titles.resize(m_Titles.size() + count);
    for (Row& row : m_Rows) row.Cells.resize(m_Titles.size());
    return Tell(wxGRIDTABLE_NOTIFY_COLS_APPENDED, static_cast<int>(count), 0);
}

bool CVexaGridTable::DeleteCols(size_t pos, size_t count) {
    if (pos >= m_Titles.size()) return false;
    count = std::min(count, m_Titles.size() - pos);
    m_Titles.erase(m_Titles.begin() + pos, m_Titles.begin() + pos + count);
    for (Row& row : m_Rows) row.Cells.erase(row.Cells.begin() + pos, row.Cells.begin() + pos + count);
    return Tell(wxGRIDTABLE_NOTIFY_COLS_DELETED, static_cast<int>(pos), static_cast<int>(count));
}

TVexaGridCell* CVexaGridTable::Cell(int row, int col) {
    if (row < 0 || col < 0 || row >= GetNumberRows() || col >= GetNumberCols()) return nullptr;
    return &m_Rows[row].Cells[col];
}

wxUIntPtr CVexaGridTable::GetRowData(int row) const {
    return row >= 0 && row < static_cast<int>(m_Rows.size()) ? m_Rows[row].Data : 0;
}

void CVexaGridTable::SetRowData(int row, wxUIntPtr data) {
    if (row >= 0 && row < static_cast<int>(m_Rows.size())) m_Rows[row].Data = data;
}

std::vector<int> CVexaGridTable::SortByColumn(int col, bool ascending) {
    std::vector<int> before;
    if (col < 0 || col >= GetNumberCols()) return before;
    // Stamps each row with its current index, so the returned list maps new positions to old ones:
    // texts b, a, c sorted ascending give a, b, c and return {1, 0, 2}.
    for (std::size_t i = 0; i < m_Rows.size(); ++i) m_Rows[i].Before = static_cast<int>(i);
    const auto less = [col](const Row& a, const Row& b) {
        const TVexaGridCell& cellA = a.Cells[col];
        const TVexaGridCell& cellB = b.Cells[col];
        if (cellA.SortKey && cellB.SortKey) return *cellA.SortKey < *cellB.SortKey;
        const wxString& x = a.Cells[col].Text;
        const wxString& y = b.Cells[col].Text;
        double nx = 0, ny = 0;
        // ToCDouble parses in the C locale. Two numeric texts compare by value, so 9 sorts before
        // 10, which a text comparison would reverse.
        if (x.ToCDouble(&nx) && y.ToCDouble(&ny)) return nx < ny;
        return x.CmpNoCase(y) < 0;
    };
    if (ascending)
        std::stable_sort(m_Rows.begin(), m_Rows.end(), less);
    else
        std::stable_sort(m_Rows.begin(), m_Rows.end(), [&less](const Row& a, const Row& b) { return less(b, a); });
    for (const Row& row : m_Rows) before.push_back(row.Before);
    return before;
}
