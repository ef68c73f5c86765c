/*
 * Renders the program's embedded SVG images at their registered sizes into bundles, bitmaps and
 * icons. It also cuts horizontal strips into square image lists whose side is the strip's height.
 * Each load finds the size in kImageSets and the source in EmbeddedImages by id. An id missing
 * from either gives an invalid result, which callers test with IsOk.
 */
#include "ui/controls/widgets/ImageResources.h"

#include <wx/dc.h>
#include <wx/image.h>
#include <wx/imaglist.h>

#include <array>
#include <cmath>
#include <string>

#include "ui/controls/widgets/EmbeddedImages.h"

namespace {

// These are the default sizes per image id. Strips are one row of squares, so kImageTreeItems at
// 224x16 holds 14 squares of 16, and kImageTreeChecks at 60x15 holds 4 of 15.
const std::array kImageSets{
    TImageSet{kImageApplicationIcon, {128, 128}},   TImageSet{kImageErrorReportsButton, {96, 24}},
    TImageSet{kImageDeleteButton, {96, 24}},        TImageSet{kImageTaskLogsButton, {96, 24}},
    TImageSet{kImageRefreshButton, {96, 24}},       TImageSet{kImageSharedList, {112, 16}},
    TImageSet{kImageTreeItems, {224, 16}},          TImageSet{kImageDialogToolBar, {224, 32}},
    TImageSet{kImageTreeChecks, {60, 15}},          TImageSet{kImageSplash, {626, 358}},
    TImageSet{kImageHeaderBand, {640, 60}},         TImageSet{kImageTaskTypes, {336, 48}},
    TImageSet{kImageTaskTypesSmall, {112, 16}},     TImageSet{kImageWelcomePicture, {160, 300}},
    TImageSet{kImageMainButton, {32, 32}},          TImageSet{kImageCategories, {512, 32}},
    TImageSet{kImagePanelIcons, {64, 16}},          TImageSet{kImageRibbonTasksLarge, {544, 32}},
    TImageSet{kImageRibbonTasksSmall, {272, 16}},   TImageSet{kImageRibbonOptionsLarge, {288, 32}},
    TImageSet{kImageRibbonOptionsSmall, {144, 16}}, TImageSet{kImageRibbonServiceLarge, {288, 32}},
    TImageSet{kImageRibbonServiceSmall, {144, 16}}, TImageSet{kImageRibbonHelpLarge, {288, 32}},
    TImageSet{kImageRibbonHelpSmall, {144, 16}},    TImageSet{kImageBarIcons, {32, 16}},
    TImageSet{kImageMenuLarge, {480, 32}},          TImageSet{kImageMenuSmall, {240, 16}},
};

const TEmbeddedImage* FindSource(int id) {
    for (const TEmbeddedImage& image : EmbeddedImages()) {
        if (image.Id == id) return &image;
    }
    return nullptr;
}

wxBitmapBundle RenderSvg(int id, const wxSize& size) {
    const TEmbeddedImage* source = FindSource(id);
    if (!source) return {};
    // The parser writes into its input: it gets a copy, ended by a zero.
    std::string text(reinterpret_cast<const char*>(source->Data), source->Size);
    return wxBitmapBundle::FromSVG(text.data(), size);
}

}  // namespace

std::span<const TImageSet> ImageSets() { return kImageSets; }

wxBitmapBundle LoadImageBundle(int id) {
    for (const TImageSet& set : kImageSets) {
        // The first entry with the id decides the size.
        if (set.Id == id) return RenderSvg(id, set.Size);
    }
    return {};
}

wxBitmap LoadImageBitmap(int id) {
    const wxBitmapBundle bundle = LoadImageBundle(id);
    // The default size is the size registered in kImageSets.
    return bundle.IsOk() ? bundle.GetBitmap(bundle.GetDefaultSize()) : wxBitmap();
}

wxBitmap LoadImageBitmap(int id, double scale) {
    const wxBitmapBundle bundle = LoadImageBundle(id);
    if (!bundle.IsOk()) return wxBitmap();
    const wxSize size = bundle.GetDefaultSize();
    // Each axis is rounded on its own: scale 1.5 on 224x16 asks for 336x24.
    return bundle.GetBitmap(wxSize(static_cast<int>(std::lround(size.x * scale)),
                                   static_cast<int>(std::lround(size.y * scale))));
}

std::vector<wxBitmap> CutImageStrip(const wxBitmap& strip, int side) {
    std::vector<wxBitmap> squares;
    // A strip shorter than the side gives no squares. A side of 0 or less would never advance x,
    // so it also returns empty.
    if (!strip.IsOk() || side <= 0 || strip.GetHeight() < side) return squares;
    // Cut as an image: a sub-bitmap of a bitmap with transparency on GTK 3 keeps the first square.
    const wxImage whole = strip.ConvertToImage();
    // Columns left over that are narrower than the side are dropped: a strip 50 wide at side 16
    // gives 3 squares.
    for (int x = 0; x + side <= whole.GetWidth(); x += side)
        squares.emplace_back(whole.GetSubImage(wxRect(x, 0, side, side)), 32);
    return squares;
}

bool LoadBitmapImageList(wxImageList& list, int id) { return LoadBitmapImageList(list, id, 1.0); }

bool LoadBitmapImageList(wxImageList& list, int id, double scale) {
    const wxBitmap strip = LoadImageBitmap(id, scale);
    if (!strip.IsOk() || strip.GetHeight() <= 0) return false;
    // The side is the scaled height, so the list's images are square at the strip's own height.
    const int side = strip.GetHeight();
    list.Create(side, side, true, 0);
    for (const wxBitmap& square : CutImageStrip(strip, side)) list.Add(square);
    return true;
}

void StretchDrawBitmap(wxDC& target, wxRect source, const wxRect& destination, const wxBitmap& bitmap) {
    if (!bitmap.IsOk() || destination.width <= 0 || destination.height <= 0) return;
    // An empty source rect means the whole bitmap. Otherwise it is clipped to the bitmap, and a
    // source lying wholly outside draws nothing.
    if (source == wxRect()) source = wxRect(bitmap.GetSize());
    source.Intersect(wxRect(bitmap.GetSize()));
    if (source.IsEmpty()) return;
    wxImage image = bitmap.ConvertToImage().GetSubImage(source);
    // The rescale fits the destination size exactly, without keeping the aspect ratio.
    image.Rescale(destination.width, destination.height, wxIMAGE_QUALITY_HIGH);
    // true draws through the bitmap's transparency instead of over an opaque background.
    target.DrawBitmap(wxBitmap(image), destination.GetPosition(), true);
}

wxIcon ExtractProgramIcon48() {
    const wxBitmapBundle bundle = LoadImageBundle(kImageApplicationIcon);
    if (!bundle.IsOk()) return {};
    wxIcon icon;
    // The icon is rendered at 48x48 straight from the SVG, not scaled down from the 128x128
    // default.
    icon.CopyFromBitmap(bundle.GetBitmap(wxSize(48, 48)));
    return icon;
}
