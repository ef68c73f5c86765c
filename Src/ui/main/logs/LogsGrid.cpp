/*
 * Builds and fills the log grids that the error bar, the task logs bar and the task logs dialog
 * share. CreateLogsGrid makes the columns from the UI texts, sizes the time column to fit, and
 * hooks the last column's stretching and the cut-text tooltips. AddEntryRow writes one entry per
 * row, keeping a caller's key as the row data; RowOfKey finds it again after a sort, and
 * KeepUserSort re-applies the user's sort after rows change. LayOutBar puts a bar's picture
 * buttons beside its grid.
 */
#include "ui/main/logs/LogsGrid.h"

#include <wx/dc.h>
#include <wx/sizer.h>

#include <algorithm>
#include <string>

#include "core/text/TextHelpers.h"
#include "res/templates/LogsTemplates.h"
#include "ui/controls/texts/UiStringTable.h"
#include "ui/controls/widgets/ImageResources.h"
#include "ui/controls/widgets/VexaPngButton.h"

namespace tw::ui {

namespace {

constexpr int kSmallImages = 185;
// The message column's least width (DIP) on a narrow pane: a scroll bar shows the rest.
constexpr int kLeastMessageWidth = 240;

// A text cell with the grid's image of the cell drawn before the text.
class CImageTextRenderer : public wxGridCellStringRenderer {
public:
    // Draws the image from the grid's per-cell data, then the text shifted right past it.
    void Draw(wxGrid& grid, wxGridCellAttr& attr, wxDC& dc, const wxRect& rect, int row, int col,
              bool isSelected) override {
        // The base renderer paints only the background and selection, so the string renderer's own
        // text drawing is skipped here.
        wxGridCellRenderer::Draw(grid, attr, dc, rect, row, col, isSelected);
        auto& vexa = static_cast<CVexaGridCtrl&>(grid);
        int left = rect.x + 2;
        const TVexaGridCell* cell = vexa.Cell(row, col);
        const wxImageList* images = vexa.GetImageList();
        // An image index of -1, or one past the list's end, draws no image, and the text starts at
        // the cell's left margin.
        if (cell != nullptr && images != nullptr && cell->Image >= 0 && cell->Image < images->GetImageCount()) {
            int width = 0;
            int height = 0;
            images->GetSize(cell->Image, width, height);
            dc.DrawBitmap(images->GetBitmap(cell->Image), left, rect.y + (rect.height - height) / 2, true);
            left += width + 4;
        }
        SetTextColoursAndFont(grid, attr, dc, isSelected);
        const wxRect text(left, rect.y, rect.GetRight() - left, rect.height);
        // Clipped to the cell, so long text never paints over the next column.
        wxDCClipper clip(dc, rect);
        dc.DrawLabel(grid.GetCellValue(row, col), text, wxALIGN_LEFT | wxALIGN_CENTER_VERTICAL);
    }
    wxGridCellRenderer* Clone() const override { return new CImageTextRenderer; }
};

std::vector<std::wstring> ColumnTitles(int dialogId) {
    // The UI text is split at ";", so "A;B;C" gives three titles. The number of titles, not the
    // number of widths, decides how many columns there are.
    return SplitString(g_UiStringTable.GetDialogGroup(dialogId).GetText(kLogsGridId), L";");
}

}  // namespace

wxColour ErrorRowColour() { return {255, 153, 153}; }

void LoadSmallImages(wxImageList& images) { LoadBitmapImageList(images, kSmallImages); }

CVexaGridCtrl* CreateLogsGrid(wxWindow* parent, int dialogId, std::initializer_list<int> widths, wxImageList* images) {
    auto* grid = new CVexaGridCtrl(parent, wxID_ANY);
    grid->SetImageList(images);
    const std::vector<std::wstring> titles = ColumnTitles(dialogId);
    // The time column holds a whole time in the longest style, whatever font the desktop has.
    std::wstring sample;
    // A fixed sample time in the longest display style, measured in the grid's own font, with 16
    // DIP of margin.
    FormatDisplayTime(sample, 1764547199, 0, 1);
    const int timeWidth = grid->GetTextExtent(wxString(sample)).x + grid->FromDIP(16);
    std::size_t column = 0;
    for (const std::wstring& title : titles) {
        // Widths past the list default to 100. With {160, 200, 600} and four titles, the fourth
        // column gets 100.
        int width = column < widths.size() ? *(widths.begin() + column) : 100;
        // Column 1 is the time column: it may be wider than asked, never narrower than the sample.
        if (column == 1) width = std::max(width, timeWidth);
        grid->AddColumn(wxString(title), width);
        ++column;
    }
    UseImageTextColumn(*grid, 0);
    // The message column takes the rest of the width, and a message longer still shows whole
    // as the tooltip over it.
    grid->Bind(wxEVT_SIZE, [grid](wxSizeEvent& event) {
        // Skipped first so that the grid's own size handling still runs before the last column is
        // refitted.
        event.Skip();
        FillLastColumn(*grid);
    });
    ShowCutTextsAsTips(*grid);
    return grid;
}

void UseImageTextColumn(CVexaGridCtrl& grid, int col) {
    auto* attr = new wxGridCellAttr;
    attr->SetRenderer(new CImageTextRenderer);
    grid.SetColAttr(col, attr);
}

// The last column's width is the grid window's client width plus the row label width, minus every
// other column and the labels.
void FillLastColumn(CVexaGridCtrl& grid) {
    const int last = grid.GetNumberCols() - 1;
    if (last < 0) return;
    int used = grid.GetRowLabelSize();
    for (int col = 0; col < last; ++col) used += grid.GetColSize(col);
    // Just as wide as the rest, so that a long message ends at the edge the user sees, where
    // its tooltip tells the rest; on a pane too narrow for that it keeps a readable width.
    const int rest = std::max(grid.GetGridWindow()->GetClientSize().x + grid.GetRowLabelSize() - used,
                              grid.FromDIP(kLeastMessageWidth));
    if (rest != grid.GetColSize(last)) grid.SetColSize(last, rest);
}

int AddEntryRow(CVexaGridCtrl& grid, wxUIntPtr key, const wxString& first, const TLogEntry& entry, bool insertOnTop) {
    int row = 0;
    // On an empty grid the row is appended instead, which puts it at row 0 as well.
    if (insertOnTop && grid.GetNumberRows() > 0) {
        grid.InsertRows(0, 1);
        grid.SetRowData(0, key);
    } else {
        row = grid.AddRow(key);
    }
    std::wstring time;
    FormatDisplayTime(time, entry.Date);
    grid.SetCellValue(row, 0, first);
    grid.SetCellValue(row, 1, wxString(time));
    // The numeric date is the sort key, so the time column sorts in time order rather than by its
    // display text.
    if (TVexaGridCell* cell = grid.Cell(row, 1)) cell->SortKey = static_cast<double>(entry.Date);
    grid.SetCellValue(row, 2, wxString(entry.LogInformation));
    // LogType 1 marks an error: it gets the error image and the red background in every column.
    // Any other type gets the general image.
    const bool error = entry.LogType == 1;
    if (TVexaGridCell* cell = grid.Cell(row, 0)) cell->Image = error ? kErrorImage : kGeneralImage;
    if (error) {
        for (int col = 0; col < grid.GetNumberCols(); ++col) grid.SetCellBackground(row, col, ErrorRowColour());
    }
    return row;
}

// A linear scan that returns the first row holding the key.
int RowOfKey(const CVexaGridCtrl& grid, wxUIntPtr key) {
    for (int row = 0; row < grid.GetNumberRows(); ++row) {
        if (grid.GetRowData(row) == key) return row;
    }
    return -1;
}

void KeepUserSort(CVexaGridCtrl& grid) {
    // wxNOT_FOUND when the user has chosen no column; an index past the current columns is ignored
    // too.
    const int col = grid.GetSortingColumn();
    if (col != wxNOT_FOUND && col < grid.GetNumberCols()) grid.SortByColumn(col, grid.IsSortOrderAscending());
}

void ShowCutTextsAsTips(CVexaGridCtrl& grid) {
    wxWindow* area = grid.GetGridWindow();
    area->Bind(wxEVT_MOTION, [&grid, area](wxMouseEvent& event) {
        event.Skip();
        int x = 0;
        int y = 0;
        // Mouse position to grid coordinates, so that scrolled rows and columns are found.
        grid.CalcUnscrolledPosition(event.GetX(), event.GetY(), &x, &y);
        const int row = grid.YToRow(y);
        const int col = grid.XToCol(x);
        wxString tip;
        if (row != wxNOT_FOUND && col != wxNOT_FOUND) {
            const wxString text = grid.GetCellValue(row, col);
            // The part of the cell the user sees: a column may run past the pane's edge.
            int viewLeft = 0;
            grid.CalcUnscrolledPosition(0, 0, &viewLeft, nullptr);
            const int viewRight = viewLeft + area->GetClientSize().x;
            const wxRect cell = grid.CellToRect(row, col);
            // Only the cell's visible width counts. Example: a cell from x 500 to 899 in a view
            // from 0 to 700 shows 200 pixels.
            const int seen = std::min(cell.GetRight() + 1, viewRight) - std::max(cell.x, viewLeft);
            // Room for the cell's picture and margins.
            if (area->GetTextExtent(text).x + area->FromDIP(28) > seen) tip = text;
        }
        // The tooltip is set only when its text changes, so moving inside one cell keeps the same
        // tip.
        if (area->GetToolTipText() != tip) {
            if (tip.empty()) {
                area->UnsetToolTip();
            } else {
                area->SetToolTip(tip);
            }
        }
    });
    area->Bind(wxEVT_LEAVE_WINDOW, [area](wxMouseEvent& event) {
        event.Skip();
        // Leaving the grid area clears the tip, so it does not stay behind.
        area->UnsetToolTip();
    });
}

std::vector<CVexaPngButton*> LayOutBar(wxWindow* bar, const TDialogTemplate& dialog,
                                       std::initializer_list<int> buttonImages, wxWindow* grid) {
    const TUiStringGroup texts = g_UiStringTable.GetDialogGroup(dialog.Id);
    auto* buttons = new wxBoxSizer(wxVERTICAL);
    std::vector<CVexaPngButton*> made;
    auto image = buttonImages.begin();
    for (const TTemplateControl& control : dialog.Controls) {
        // Only push buttons take images, in template order. Once the images run out, later buttons
        // are left out.
        if (control.Control != TFormControl::PushButton || image == buttonImages.end()) continue;
        std::wstring text = texts.GetText(static_cast<std::uint32_t>(control.Id));
        // The template's own text is used when the UI texts have none for the id.
        if (text.empty()) text = control.Text;
        auto* button = new CVexaPngButton(bar, control.Id, wxString(text), *image++);
        button->SetToolTip(wxString(text));
        buttons->Add(button, 0, wxALL, 2);
        made.push_back(button);
    }
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(buttons, 0, wxEXPAND);
    // The grid has proportion 1, so it takes all the width the button column leaves.
    row->Add(grid, 1, wxEXPAND);
    bar->SetSizer(row);
    return made;
}

}  // namespace tw::ui
