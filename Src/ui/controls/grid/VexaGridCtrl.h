// The grid of the task list, the bars and the connection manager: taller rows, even and odd
// rows in their own colours (kept by position, so a sort stripes again), several selected rows,
// a current row, a number kept with each row, progress and two-line cells.
#pragma once

#include <wx/grid.h>

#include <memory>
#include <vector>

#include "ui/controls/grid/VexaGridTable.h"

class wxImageList;

class CVexaGridCtrl : public wxGrid {
public:
    CVexaGridCtrl(wxWindow* parent, wxWindowID id, long style = wxBORDER_SUNKEN);

    // Pixels added to the row height the font gives.
    void SetExtraRowHeight(int pixels);
    int GetExtraRowHeight() const { return m_ExtraRowHeight; }
    // Rows 0, 2, 4 ... and 1, 3, 5 ...; both must be set (ok) for the rows to be striped.
    // Rows painted in fixed colours carry a text colour chosen with them: the desktop's text
    // colour is made for the desktop's own background (white on a dark theme).
    void SetRowColours(const wxColour& even, const wxColour& odd, const wxColour& text = wxColour(0, 0, 0));
    wxColour GetEvenRowColour() const { return m_EvenRowColour; }
    wxColour GetOddRowColour() const { return m_OddRowColour; }
    wxColour GetRowTextColour() const { return m_RowTextColour; }
    // Draws the rows again in their colours; after rows were added, removed or reordered.
    void RecolorRows();

    // The images of the two-line cells (not owned).
    void SetImageList(wxImageList* images) { m_Images = images; }
    wxImageList* GetImageList() const { return m_Images; }

    void AddColumn(const wxString& title, int width);
    int AddRow(wxUIntPtr data = 0);  // its index
    void DeleteAllRows();
    void SetRowData(int row, wxUIntPtr data) { m_Table->SetRowData(row, data); }
    wxUIntPtr GetRowData(int row) const { return m_Table->GetRowData(row); }
    // Its own background, kept whatever the row's colour.
    void SetCellBackground(int row, int col, const wxColour& colour);
    void SetProgressCell(int row, int col, double percent);
    void SetCoolCell(int row, int col, int image, const wxString& name, const wxString& description);
    TVexaGridCell* Cell(int row, int col) { return m_Table->Cell(row, col); }

    // The row of the cursor, -1 when none.
    int GetCurrentRow() const { return GetGridCursorRow(); }
    void SetCurrentRow(int row);
    // The selected rows, in ascending order.
    std::vector<int> GetSelectedRowList() const;

    // Sorts by the column's cells and stripes again; selected rows and the cursor move along.
    void SortByColumn(int col, bool ascending);

    // After the keyboard moved the cursor: the cursor's row alone is selected.
    void SelectCursorRow();

private:
    void OnColumnSort(wxGridEvent& event);
    void OnKeyDown(wxKeyEvent& event);
    // Clicks the default button of the dialog the grid is in; false when it has none to click.
    bool PressDefaultButton();
    void FollowFocus();

    CVexaGridTable* m_Table;  // owned by the grid
    int m_BaseRowHeight = 0;
    int m_ExtraRowHeight = 0;
    wxColour m_EvenRowColour;
    wxColour m_OddRowColour;
    // The colours set here are light: a cell standing on one is written dark, whatever the theme.
    wxColour m_RowTextColour{0, 0, 0};
    wxImageList* m_Images = nullptr;
    wxColour m_FocusedSelectionText;
};
