// The rows of the program's grids: per row its cells and a number the owner keeps with it,
// per cell a text, an optional background colour and its kind. Colours and data move with
// their rows when the grid sorts.
#pragma once

#include <wx/colour.h>
#include <wx/grid.h>

#include <optional>
#include <vector>

enum class TVexaCellKind { Text, Progress, Cool };

struct TVexaGridCell {
    wxString Text;        // a progress cell: its percentage as a number
    wxColour Background;  // not ok: the row's colour
    TVexaCellKind Kind = TVexaCellKind::Text;
    int Image = -1;        // a two-line cell: index into the grid's image list
    wxString Description;  // a two-line cell: its second line (Text is its name)
    // What a sort compares in place of the text when both cells have one (a time shown as text).
    std::optional<double> SortKey;
};

class CVexaGridTable : public wxGridTableBase {
public:
    int GetNumberRows() override { return static_cast<int>(m_Rows.size()); }
    int GetNumberCols() override { return static_cast<int>(m_Titles.size()); }
    wxString GetValue(int row, int col) override;
    void SetValue(int row, int col, const wxString& value) override;
    bool IsEmptyCell(int row, int col) override;
    wxString GetColLabelValue(int col) override;
    void SetColLabelValue(int col, const wxString& title) override;
    bool AppendRows(size_t count = 1) override;
    bool InsertRows(size_t pos = 0, size_t count = 1) override;
    bool DeleteRows(size_t pos = 0, size_t count = 1) override;
    bool AppendCols(size_t count = 1) override;
    bool DeleteCols(size_t pos = 0, size_t count = 1) override;

    // Nullptr outside the table.
    TVexaGridCell* Cell(int row, int col);
    wxUIntPtr GetRowData(int row) const;
    void SetRowData(int row, wxUIntPtr data);
    // Stable: rows with equal keys keep their order. Sort keys, then numbers, compare as numbers,
    // other texts without regard to case. Returns, for
    // each new position, the row's position before.
    std::vector<int> SortByColumn(int col, bool ascending);

private:
    struct Row {
        std::vector<TVexaGridCell> Cells;
        wxUIntPtr Data = 0;
        int Before = 0;  // its position before a sort
    };
    bool Tell(int message, int first, int count);

    std::vector<Row> m_Rows;
    std::vector<wxString> m_Titles;
};
