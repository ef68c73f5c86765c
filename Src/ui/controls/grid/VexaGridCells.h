// The two drawn cells of the program's grids: a progress bar with its percentage, and a
// two-line cell (icon, bold name, description) such as the saved-connection list shows.
#pragma once

#include <wx/grid.h>

class CVexaGridCtrl;

class CVexaProgressRenderer : public wxGridCellRenderer {
public:
    void Draw(wxGrid& grid, wxGridCellAttr& attr, wxDC& dc, const wxRect& rect, int row, int col,
              bool isSelected) override;
    wxSize GetBestSize(wxGrid& grid, wxGridCellAttr& attr, wxDC& dc, int row, int col) override;
    wxGridCellRenderer* Clone() const override { return new CVexaProgressRenderer; }
};

class CVexaCoolRenderer : public wxGridCellRenderer {
public:
    void Draw(wxGrid& grid, wxGridCellAttr& attr, wxDC& dc, const wxRect& rect, int row, int col,
              bool isSelected) override;
    wxSize GetBestSize(wxGrid& grid, wxGridCellAttr& attr, wxDC& dc, int row, int col) override;
    wxGridCellRenderer* Clone() const override { return new CVexaCoolRenderer; }
};
