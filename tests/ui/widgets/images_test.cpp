// The program's images: each one the controls ask for exists and draws at its size; the helpers
// cut, stretch and render them.
#include <gtest/gtest.h>
#include <wx/dcmemory.h>
#include <wx/image.h>
#include <wx/imaglist.h>

#include <set>

#include "WidgetTest.h"
#include "ui/controls/widgets/EmbeddedImages.h"
#include "ui/controls/widgets/ImageResources.h"
#include "ui/controls/widgets/TextScale.h"

namespace {

int VisiblePixels(const wxImage& image) {
    int visible = 0;
    for (int y = 0; y < image.GetHeight(); ++y)
        for (int x = 0; x < image.GetWidth(); ++x) visible += !image.HasAlpha() || image.GetAlpha(x, y) > 0;
    return visible;
}

TEST(Images, EveryImageSetDrawsAtItsSizeAndEverySourceIsUsed) {
    std::set<int> sets;
    for (const TImageSet& set : ImageSets()) {
        SCOPED_TRACE(set.Id);
        sets.insert(set.Id);
        const wxBitmap bitmap = LoadImageBitmap(set.Id);
        ASSERT_TRUE(bitmap.IsOk());
        EXPECT_EQ(bitmap.GetSize(), set.Size);
        // Each square of a strip has something drawn in it (the first check box is empty on
        // purpose: "no check box").
        const wxImage image = bitmap.ConvertToImage();
        const int side = set.Size.y;
        for (int x = set.Id == kImageTreeChecks ? side : 0; x + side <= set.Size.x; x += side)
            EXPECT_GT(VisiblePixels(image.GetSubImage(wxRect(x, 0, side, side))), side * side / 10)
                << "square at " << x;
    }
    for (const TEmbeddedImage& source : EmbeddedImages()) EXPECT_TRUE(sets.count(source.Id)) << source.Id;
    EXPECT_FALSE(LoadImageBundle(4242).IsOk());
}

TEST(Images, ImageListCutsAStripIntoSquares) {
    wxImageList items;
    ASSERT_TRUE(LoadBitmapImageList(items, kImageTreeItems));
    EXPECT_EQ(items.GetImageCount(), 14);
    int width = 0, height = 0;
    items.GetSize(0, width, height);
    EXPECT_EQ(wxSize(width, height), wxSize(16, 16));

    wxImageList checks;
    ASSERT_TRUE(LoadBitmapImageList(checks, kImageTreeChecks));
    EXPECT_EQ(checks.GetImageCount(), 4);
    wxImageList tools;
    ASSERT_TRUE(LoadBitmapImageList(tools, kImageDialogToolBar));
    EXPECT_EQ(tools.GetImageCount(), 7);

    wxImageList none;
    EXPECT_FALSE(LoadBitmapImageList(none, 4242));
}

TEST(Images, StretchDrawWithAnEmptySourceDrawsTheWholeBitmap) {
    // Left half red, right half blue.
    wxImage source(4, 2);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x) source.SetRGB(x, y, x < 2 ? 255 : 0, 0, x < 2 ? 0 : 255);
    const wxBitmap bitmap(source);

    wxBitmap target(40, 20, 24);
    {
        wxMemoryDC dc(target);
        dc.SetBackground(*wxWHITE_BRUSH);
        dc.Clear();
        StretchDrawBitmap(dc, wxRect(), wxRect(0, 0, 40, 20), bitmap);
    }
    wxImage whole = target.ConvertToImage();
    EXPECT_GT(whole.GetRed(2, 10), 200);
    EXPECT_LT(whole.GetBlue(2, 10), 60);
    EXPECT_GT(whole.GetBlue(37, 10), 200);
    EXPECT_LT(whole.GetRed(37, 10), 60);

    // A source rectangle: only the blue half, stretched over the whole target.
    {
        wxMemoryDC dc(target);
        StretchDrawBitmap(dc, wxRect(2, 0, 2, 2), wxRect(0, 0, 40, 20), bitmap);
    }
    whole = target.ConvertToImage();
    EXPECT_GT(whole.GetBlue(2, 10), 200);
    EXPECT_LT(whole.GetRed(2, 10), 60);
}

TEST(Images, ProgramIconIsRenderedAt48) {
    const wxIcon icon = ExtractProgramIcon48();
    ASSERT_TRUE(icon.IsOk());
    EXPECT_EQ(icon.GetWidth(), 48);
    EXPECT_EQ(icon.GetHeight(), 48);
}

}  // namespace

namespace {

// Pictures beside text follow the desktop's text scale: a font resolution becomes a scale in
// quarter steps, never below 1, and a strip drawn at a scale is sharp at its new size.
TEST(Images, PicturesBesideTextFollowTheTextScale) {
    const struct {
        double Resolution;
        double Scale;
    } cases[] = {{96, 1.0}, {192, 2.0}, {144, 1.5}, {120, 1.25}, {100, 1.0}, {72, 1.0}, {0, 1.0}, {-1, 1.0}};
    for (const auto& c : cases) EXPECT_EQ(tw::ui::TextScaleOf(c.Resolution), c.Scale) << c.Resolution;
    EXPECT_EQ(tw::ui::ScaledSide(16, 1.5), 24);
    EXPECT_EQ(tw::ui::ScaledSide(32, 2.0), 64);

    const wxBitmap strip = LoadImageBitmap(kImageRibbonTasksSmall, 2.0);
    ASSERT_TRUE(strip.IsOk());
    EXPECT_EQ(strip.GetSize(), wxSize(272 * 2, 16 * 2));
    const std::vector<wxBitmap> squares = CutImageStrip(strip, tw::ui::ScaledSide(16, 2.0));
    ASSERT_EQ(squares.size(), 17u);
    EXPECT_EQ(squares.front().GetSize(), wxSize(32, 32));
}

}  // namespace
