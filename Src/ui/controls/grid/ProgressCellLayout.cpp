/*
 * Computes a progress cell's bar and text rectangles, and its percentage text, as plain arithmetic
 * with no window involved. The text area fills the cell when no bar fits; otherwise it sits to the
 * right of the bar.
 */
#include "ui/controls/grid/ProgressCellLayout.h"

#include <algorithm>
#include <cstdio>

namespace {

constexpr int kSideGap = 3;       // between the cell's edges and its content
constexpr int kBarInset = 2;      // above and below the bar
constexpr int kTextGap = 3;       // between the bar and the text
constexpr int kSmallestBar = 10;  // a narrower bar is not drawn

}  // namespace

std::wstring FormatProgressText(double percent) {
    wchar_t buffer[64];
    std::swprintf(buffer, sizeof buffer / sizeof buffer[0], L"%0.2f%%", percent);
    std::wstring text = buffer;
    // Searching from 1 keeps a text without ".00" unchanged: 42.5 gives "42.50%". Otherwise every
    // ".00" is erased: 100 gives "100%".
    if (text.find(L".00", 1) == std::wstring::npos) return text;
    for (std::size_t at; (at = text.find(L".00")) != std::wstring::npos;) text.erase(at, 3);
    return text;
}

TProgressCellLayout LayOutProgressCell(const wxRect& cell, double percent, int widestTextWidth) {
    TProgressCellLayout layout;
    const wxRect inner(cell.x + kSideGap, cell.y, cell.width - 2 * kSideGap, cell.height);
    // For a cell at x 0, 100 wide, with widest text 40: the inner area is x 3, 94 wide; barRight
    // is 3+94-40-3 = 54, and barWidth is 51.
    const int barRight = inner.x + inner.width - widestTextWidth - kTextGap;
    const int barWidth = barRight - inner.x;
    layout.TextArea = inner;
    // A bar of 10 pixels or less is dropped, and the text keeps the whole inner area.
    if (barWidth <= kSmallestBar) return layout;
    layout.ShowBar = true;
    layout.Bar = wxRect(inner.x, inner.y + kBarInset, barWidth, std::max(0, inner.height - 2 * kBarInset));
    const double clamped = std::clamp(percent, 0.0, 100.0);
    // Truncates toward zero: at 50%, a 51-pixel bar fills 25.
    layout.FilledWidth = static_cast<int>(barWidth * clamped / 100.0);
    const int textLeft = barRight + kTextGap;
    layout.TextArea = wxRect(textLeft, inner.y, inner.x + inner.width - textLeft, inner.height);
    return layout;
}
