// The program's images by id, and the helpers that draw them: a strip cut into an image list,
// a stretched copy, the program's icon.
#pragma once

#include <wx/bitmap.h>
#include <wx/bmpbndl.h>
#include <wx/gdicmn.h>
#include <wx/icon.h>

#include <span>
#include <vector>

class wxDC;
class wxImageList;

enum : int {
    kImageApplicationIcon = 128,     // 128 x 128
    kImageErrorReportsButton = 180,  // picture-button strips: four 24 x 24 states
    kImageDeleteButton = 181,
    kImageTaskLogsButton = 182,
    kImageRefreshButton = 183,
    kImageSharedList = 185,        // 16 x 16 images of the grids and buttons (5: restore, 6: stopped)
    kImageSplash = 189,            // the splash window's picture, stretched to the window
    kImageTaskTypes = 187,         // seven 48 x 48 task-type icons, in type order
    kImageTaskTypesSmall = 188,    // the same seven at 16 x 16, for the task list's rows
    kImageHeaderBand = 197,        // the band behind a dialog's or the wizard's header, stretched to it
    kImageWelcomePicture = 198,    // beside the wizard's first page, stretched
    kImageTreeItems = 186,         // fourteen 16 x 16 kinds of tree items
    kImageDialogToolBar = 242,     // seven 32 x 32 tool-bar images
    kImageTreeChecks = 244,        // four 15 x 15 check boxes: none, unchecked, partly, checked
    kImageMainButton = 159,        // the main window's "Main" menu, 32 x 32
    kImageCategories = 164,        // eight 32 x 32 task categories, then the same highlighted
    kImagePanelIcons = 167,        // a 16 x 16 icon per ribbon page, for its folded panels
    kImageRibbonTasksLarge = 168,  // the ribbon pages' buttons: 32 x 32 and 16 x 16 strips
    kImageRibbonTasksSmall = 169,
    kImageRibbonOptionsLarge = 172,
    kImageRibbonOptionsSmall = 173,
    kImageRibbonServiceLarge = 174,
    kImageRibbonServiceSmall = 175,
    kImageRibbonHelpLarge = 176,
    kImageRibbonHelpSmall = 177,
    kImageBarIcons = 184,   // 16 x 16 tabs of the bars: error reports, task logs
    kImageMenuLarge = 245,  // the "Main" menu's and quick-access images, 32 x 32 and 16 x 16
    kImageMenuSmall = 246,
};

struct TImageSet {
    int Id;
    wxSize Size;  // of the whole image or strip
};

// Every image the program draws, with the size the controls rely on.
std::span<const TImageSet> ImageSets();

// The image at its size; not ok when the id has no image.
wxBitmapBundle LoadImageBundle(int id);
wxBitmap LoadImageBitmap(int id);
// Drawn from its source at `scale` times its size (sharp, not stretched).
wxBitmap LoadImageBitmap(int id, double scale);

// The squares of `side` pixels of a strip, left to right (an incomplete last one left out).
std::vector<wxBitmap> CutImageStrip(const wxBitmap& strip, int side);

// Creates the list with square images as high as the strip and adds every square of it, so a
// strip of N squares becomes N images; transparency comes from the image itself. False, and the
// list left uncreated, when the id has no image.
bool LoadBitmapImageList(wxImageList& list, int id);
// The same with the squares drawn from their source at `scale` times their size.
bool LoadBitmapImageList(wxImageList& list, int id, double scale);

// Draws the source rectangle of the bitmap into the target rectangle, scaled with high quality;
// an empty source rectangle (all zero) means the whole bitmap.
void StretchDrawBitmap(wxDC& target, wxRect source, const wxRect& destination, const wxBitmap& bitmap);

// The program's icon at 48 x 48; not ok when it is missing.
wxIcon ExtractProgramIcon48();
