// The program's grid: stripes by position that survive a sort, own cell colours and row data
// that move with their rows, several selected rows and a current row, taller rows.
#include <gtest/gtest.h>
#include <wx/headerctrl.h>

#include <algorithm>
#include <optional>

#include "WidgetTest.h"
#include "ui/controls/grid/VexaGridCtrl.h"
#include "ui/controls/widgets/ReadableColour.h"

namespace {

using tw::test::PumpUntil;

const wxColour kEven(255, 255, 255);
const wxColour kOdd(232, 240, 250);
const wxColour kError(255, 153, 153);

wxColour BackgroundOf(CVexaGridCtrl* grid, int row, int col) {
    wxGridCellAttr* attr = grid->GetTable()->GetAttr(row, col, wxGridCellAttr::Any);
    if (!attr) return {};
    const wxColour colour = attr->HasBackgroundColour() ? attr->GetBackgroundColour() : wxColour();
    attr->DecRef();
    return colour;
}

TEST(Grid, SortingKeepsTheStripesAndMovesColoursAndDataWithTheirRows) {
    tw::test::WidgetFrame frame;
    auto* grid = frame.Add(new CVexaGridCtrl(frame.Panel(), wxID_ANY), 1);
    const int plainHeight = grid->GetDefaultRowSize();
    grid->SetExtraRowHeight(6);
    EXPECT_EQ(grid->GetDefaultRowSize(), plainHeight + 6);
    grid->SetRowColours(kEven, kOdd);
    grid->AddColumn("Name", 160);
    grid->AddColumn("Progress", 160);
    const char* names[] = {"delta", "alpha", "echo", "charlie", "bravo"};
    const double progress[] = {0, 42.5, 100, 10, 99.99};
    for (int i = 0; i < 5; ++i) {
        const int row = grid->AddRow(100 + i);
        grid->SetCellValue(row, 0, names[i]);
        grid->SetProgressCell(row, 1, progress[i]);
    }
    grid->SetCellBackground(2, 0, kError);  // "echo"
    grid->RecolorRows();
    ASSERT_TRUE(frame.Show());

    // Sorting by a click on the name header.
    const wxRect header = grid->GetGridColLabelWindow()->GetScreenRect();
    tw::test::ClickAt(wxPoint(header.x + 80, header.y + header.height / 2));
    ASSERT_TRUE(PumpUntil([&] { return grid->GetCellValue(0, 0) == "alpha"; })) << grid->GetCellValue(0, 0);
    const char* sorted[] = {"alpha", "bravo", "charlie", "delta", "echo"};
    const wxUIntPtr data[] = {101, 104, 103, 100, 102};
    for (int row = 0; row < 5; ++row) {
        SCOPED_TRACE(row);
        EXPECT_EQ(grid->GetCellValue(row, 0), sorted[row]);
        EXPECT_EQ(grid->GetRowData(row), data[row]);
        EXPECT_EQ(BackgroundOf(grid, row, 1), row % 2 ? kOdd : kEven);
    }
    EXPECT_EQ(BackgroundOf(grid, 4, 0), kError);  // "echo" kept its own colour
    EXPECT_EQ(BackgroundOf(grid, 3, 0), kOdd);
    // The rows are drawn in their colours.
    EXPECT_GT(tw::test::CountScreenPixels(grid->GetGridWindow(), kOdd), 100);

    // A second click sorts the other way; the progress column sorts by number.
    tw::test::ClickAt(wxPoint(header.x + 80, header.y + header.height / 2));
    ASSERT_TRUE(PumpUntil([&] { return grid->GetCellValue(0, 0) == "echo"; }));
    grid->SortByColumn(1, true);
    EXPECT_EQ(grid->GetCellValue(0, 1), "0");
    EXPECT_EQ(grid->GetCellValue(1, 1), "10");
    EXPECT_EQ(grid->GetCellValue(4, 1), "100");

    // Several selected rows and a current row; a sort takes them along.
    grid->SetCurrentRow(3);    // 99.99
    grid->SelectRow(0, true);  // 0
    EXPECT_EQ(grid->GetCurrentRow(), 3);
    EXPECT_EQ(grid->GetSelectedRowList(), (std::vector<int>{0, 3}));
    grid->SortByColumn(1, false);  // 100, 99.99, 42.5, 10, 0
    EXPECT_EQ(grid->GetCurrentRow(), 1);
    EXPECT_EQ(grid->GetCellValue(1, 1), "99.99");
    EXPECT_EQ(grid->GetSelectedRowList(), (std::vector<int>{1, 4}));
}

TEST(Grid, OneRowColourAloneKeepsThePlainRows) {
    tw::test::WidgetFrame frame;
    auto* grid = frame.Add(new CVexaGridCtrl(frame.Panel(), wxID_ANY), 1);
    grid->SetRowColours(wxColour(), kOdd);
    grid->AddColumn("Name", 100);
    grid->AddRow();
    grid->AddRow();
    EXPECT_FALSE(BackgroundOf(grid, 1, 0).IsOk());
    grid->DeleteAllRows();
    EXPECT_EQ(grid->GetNumberRows(), 0);
}

}  // namespace

namespace grid_theme_test {

// The picture of a rectangle of the window's client area as the screen shows it.
wxImage ScreenPicture(const wxWindow* window, const wxRect& client) {
    const wxPoint origin = window->ClientToScreen(client.GetTopLeft());
    wxBitmap picture(client.GetSize(), 24);
    {
        wxMemoryDC target(picture);
        wxScreenDC screen;
        target.Blit(0, 0, client.width, client.height, &screen, origin.x, origin.y);
    }
    return picture.ConvertToImage();
}

wxColour At(const wxImage& image, int x, int y) {
    return {image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y)};
}

// How well the text of `area` stands out: the best contrast of a pixel to what lies under the
// text in its column (the area's row `ground`). A text that cannot be read gets little more
// than 1 however its letters are smoothed.
double TextContrast(const wxImage& picture, const wxRect& area, int ground) {
    double best = 1;
    for (int x = area.GetLeft(); x <= area.GetRight(); ++x) {
        const wxColour under = At(picture, x, ground);
        for (int y = area.GetTop(); y <= area.GetBottom(); ++y)
            best = std::max(best, tw::ui::ContrastRatio(At(picture, x, y), under));
    }
    return best;
}

// The chosen type of the new-task list reads under a light and a dark theme: its green title
// read poorly on the light blue even under a light theme, and a dark theme ran the blue from
// light to dark under a light description.
TEST(GridTheme, TheChosenTypeReadsUnderALightAndADarkTheme) {
    for (const bool dark : {false, true}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        std::optional<tw::test::DarkDesktopTheme> theme;
        if (dark) theme.emplace();
        tw::test::WidgetFrame frame;
        auto* grid = frame.Add(new CVexaGridCtrl(frame.Panel(), wxID_ANY), 1);
        grid->AddColumn("Type", 320);
        grid->SetExtraRowHeight(40);
        const int row = grid->AddRow(1);
        grid->SetCoolCell(row, 0, -1, "Back up to SQL files", "Dump databases into SQL files.");
        ASSERT_TRUE(frame.Show());
        grid->SelectRow(row);
        wxWindow* cells = grid->GetGridWindow();
        cells->Refresh();
        tw::test::Settle();

        const wxRect type = grid->CellToRect(row, 0);
        const wxImage picture = ScreenPicture(cells, type);
        // The title's line and the description's, inside the cell's frame.
        const wxRect lines = wxRect(type.GetSize()).Deflate(3);
        const wxRect title(lines.x, lines.y, lines.width, lines.height / 2);
        const wxRect description(lines.x, lines.y + lines.height / 2, lines.width, lines.height / 2);
        EXPECT_GE(TextContrast(picture, title, lines.y), 3.0) << "the type's title";
        EXPECT_GE(TextContrast(picture, description, lines.y), 3.0) << "the type's description";
    }
}

}  // namespace grid_theme_test
