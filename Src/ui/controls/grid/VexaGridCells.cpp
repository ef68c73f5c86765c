#include "ui/controls/grid/VexaGridCells.h"

#include <wx/control.h>
#include <wx/dc.h>
#include <wx/imaglist.h>
#include <wx/settings.h>

#include <algorithm>

#include "ui/controls/grid/ProgressCellLayout.h"
#include "ui/controls/grid/VexaGridCtrl.h"
#include "ui/controls/widgets/ReadableColour.h"

namespace {

const wchar_t kWidestProgress[] = L"99.99%";

// What the grid paints under a cell: a selected row has the selection's colour while the grid has
// the keys, and the toolkit's shadow colour while it does not.
wxColour CellBackground(const wxGrid& grid, wxGridCellAttr& attr, bool isSelected) {
    if (!isSelected) return attr.GetBackgroundColour();
    return grid.HasFocus() ? grid.GetSelectionBackground() : wxSystemSettings::GetColour(wxSYS_COLOUR_BTNSHADOW);
}

// The cell's text colour, as the grid's own cells take it (a selected row's in the selection's
// colour, whether or not the grid has the keys), made readable on what lies under it: under a
// dark theme the shadow of a row selected without the keys is near black.
wxColour TextColour(const wxGrid& grid, wxGridCellAttr& attr, bool isSelected) {
    const wxColour wanted = isSelected ? grid.GetSelectionForeground() : attr.GetTextColour();
    return tw::ui::ReadableOn(wanted, CellBackground(grid, attr, isSelected));
}

// `wanted`, readable on both colours of a gradient (of like lightness): taken on the one it reads
// worse on.
wxColour ReadableOnGradient(const wxColour& wanted, const wxColour& from, const wxColour& to) {
    const bool fromWorse = tw::ui::ContrastRatio(wanted, from) < tw::ui::ContrastRatio(wanted, to);
    return tw::ui::ReadableOn(wanted, fromWorse ? from : to);
}

wxFont PixelFont(int pixelHeight, bool bold) {
    wxFont font(wxFontInfo().Family(wxFONTFAMILY_SWISS).Bold(bold));
    font.SetPixelSize(wxSize(0, pixelHeight));
    return font;
}

// A horizontal gradient through four colours, the turn at `turn` of the width.
void FourColourGradient(wxDC& dc, const wxRect& rect, const wxColour& from, const wxColour& to, double turn) {
    const int split = static_cast<int>(rect.width * turn);
    dc.GradientFillLinear(wxRect(rect.x, rect.y, split, rect.height), from, to, wxEAST);
    dc.GradientFillLinear(wxRect(rect.x + split, rect.y, rect.width - split, rect.height), to, from, wxEAST);
}

// A trough with the done part filled from the left, lit from above.
void DrawBar(wxDC& dc, const TProgressCellLayout& layout) {
    const wxColour fill = wxSystemSettings::GetColour(wxSYS_COLOUR_HIGHLIGHT);
    dc.SetPen(wxPen(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNSHADOW)));
    dc.SetBrush(wxBrush(wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOW)));
    dc.DrawRectangle(layout.Bar);
    const wxRect inside = wxRect(layout.Bar).Deflate(1);
    const int filled = std::min(layout.FilledWidth, inside.width);
    if (filled <= 0 || inside.height <= 0) return;
    const wxRect done(inside.x, inside.y, filled, inside.height);
    dc.GradientFillLinear(done, fill.ChangeLightness(150), fill, wxSOUTH);
}

}  // namespace

void CVexaProgressRenderer::Draw(wxGrid& grid, wxGridCellAttr& attr, wxDC& dc, const wxRect& rect, int row, int col,
                                 bool isSelected) {
    wxGridCellRenderer::Draw(grid, attr, dc, rect, row, col, isSelected);  // background and selection
    double percent = 0;
    grid.GetCellValue(row, col).ToCDouble(&percent);
    dc.SetFont(attr.GetFont());
    const TProgressCellLayout layout = LayOutProgressCell(rect, percent, dc.GetTextExtent(kWidestProgress).x);
    if (layout.ShowBar) DrawBar(dc, layout);
    dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
    dc.SetTextForeground(TextColour(grid, attr, isSelected));
    wxDCClipper clip(dc, layout.TextArea);
    dc.DrawLabel(FormatProgressText(percent), layout.TextArea, wxALIGN_LEFT | wxALIGN_CENTER_VERTICAL);
}

wxSize CVexaProgressRenderer::GetBestSize(wxGrid&, wxGridCellAttr& attr, wxDC& dc, int, int) {
    dc.SetFont(attr.GetFont());
    const wxSize text = dc.GetTextExtent(kWidestProgress);
    return {text.x * 3, text.y + 6};
}

void CVexaCoolRenderer::Draw(wxGrid& grid, wxGridCellAttr&, wxDC& dc, const wxRect& cellRect, int row, int col,
                             bool isSelected) {
    auto* vexa = dynamic_cast<CVexaGridCtrl*>(&grid);
    const TVexaGridCell* cell = vexa ? vexa->Cell(row, col) : nullptr;
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.SetBrush(wxBrush(grid.GetDefaultCellBackgroundColour()));
    dc.DrawRectangle(cellRect);
    if (!cell) return;

    const wxRect rect = wxRect(cellRect).Deflate(1);
    const wxColour face = wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE);
    const wxColour light = wxSystemSettings::GetColour(wxSYS_COLOUR_BTNHIGHLIGHT);
    const wxColour shadow = wxSystemSettings::GetColour(wxSYS_COLOUR_BTNSHADOW);
    // The chosen row in light blues: a theme whose highlight colour is dark (a dark theme's)
    // would have run it from light to dark, where no text colour reads on both.
    const wxColour chosen = wxSystemSettings::GetColour(wxSYS_COLOUR_HIGHLIGHT);
    const wxColour from = isSelected ? chosen.ChangeLightness(170) : face;
    const wxColour to = isSelected ? chosen.ChangeLightness(185) : light;
    FourColourGradient(dc, rect, from, to, 0.5);
    dc.SetPen(wxPen(shadow));
    dc.SetBrush(*wxTRANSPARENT_BRUSH);
    dc.DrawRectangle(rect);

    int left = rect.x;
    if (const wxImageList* images = vexa->GetImageList();
        images && cell->Image >= 0 && cell->Image < images->GetImageCount()) {
        int width = 0, height = 0;
        images->GetSize(cell->Image, width, height);
        if (rect.width > width + 32) {
            const int top = (rect.y + rect.GetBottom() + 1 - height + 1) / 2;
            dc.DrawBitmap(images->GetBitmap(cell->Image), rect.x + 16, top, true);
            left += width + 32;
        }
    }
    const int right = rect.x + rect.width;
    int top = rect.y + rect.height / 4 - 2;
    dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
    dc.SetFont(PixelFont(16, true));
    dc.SetTextForeground(ReadableOnGradient(wxColour(105, 157, 31), from, to));
    const int width = std::max(0, right - left - 2);
    {
        wxDCClipper clip(dc, wxRect(left, rect.y, width, rect.height));
        dc.DrawText(wxControl::Ellipsize(cell->Text, dc, wxELLIPSIZE_END, width), left, top);
        top += (rect.y + rect.height - top) / 3 + 4;
        dc.SetFont(PixelFont(14, false));
        dc.SetTextForeground(ReadableOnGradient(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNTEXT), from, to));
        dc.DrawText(wxControl::Ellipsize(cell->Description, dc, wxELLIPSIZE_END, width), left, top);
    }
}

wxSize CVexaCoolRenderer::GetBestSize(wxGrid& grid, wxGridCellAttr&, wxDC& dc, int row, int col) {
    auto* vexa = dynamic_cast<CVexaGridCtrl*>(&grid);
    const TVexaGridCell* cell = vexa ? vexa->Cell(row, col) : nullptr;
    if (!cell) return {0, 0};
    dc.SetFont(PixelFont(16, true));
    const wxSize name = dc.GetTextExtent(cell->Text);
    dc.SetFont(PixelFont(14, false));
    const wxSize description = dc.GetTextExtent(cell->Description);
    return {std::max(name.x, description.x) + 16 + 32 + 16, name.y + description.y + 12};
}
