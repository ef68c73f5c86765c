// What the two bars and the task logs dialog share: the grid's columns from the UI texts, a
// log entry's row with its image and, for an error, red cells, and the picture-button column.
#pragma once

#include <wx/grid.h>
#include <wx/imaglist.h>

#include <initializer_list>
#include <vector>

#include "core/records/OptionsRecords.h"
#include "ui/controls/grid/VexaGridCtrl.h"

class CVexaPngButton;
struct TDialogTemplate;

namespace tw::ui {

inline constexpr int kErrorImage = 2;
inline constexpr int kGeneralImage = 3;
inline constexpr int kRunLogImage = 4;
// A run the user stopped: it made nothing.
inline constexpr int kStoppedImage = 6;
// The background of every cell of an error row.
wxColour ErrorRowColour();

// The program's small images (strip 185).
void LoadSmallImages(wxImageList& images);

// A grid with the columns of group "MID_<dialogId>" item 40690 and those widths (100 for any
// further column), no row labels, whole rows selected; its last column takes the rest of its
// width and a text cut at a column's edge shows whole as the tooltip.
CVexaGridCtrl* CreateLogsGrid(wxWindow* parent, int dialogId, std::initializer_list<int> widths, wxImageList* images);

// The column's cells draw the grid's image of the cell (TVexaGridCell::Image) before the text.
void UseImageTextColumn(CVexaGridCtrl& grid, int col);

// Widens the last column to the grid's right edge.
void FillLastColumn(CVexaGridCtrl& grid);

// Adds a row for the entry: `first` with the entry's image in column 0, its time (sorted as a
// time), its text. `key` is kept as the row's data: what the row stands for wherever a sort
// puts it.
int AddEntryRow(CVexaGridCtrl& grid, wxUIntPtr key, const wxString& first, const TLogEntry& entry,
                bool insertOnTop = false);

// The row whose data is `key`, -1 when none.
int RowOfKey(const CVexaGridCtrl& grid, wxUIntPtr key);

// The grid's rows again in the order the user chose by a column header, when one was chosen
// (rows added or rebuilt since come in the list's own order).
void KeepUserSort(CVexaGridCtrl& grid);

// The whole text of a cell cut at its column's edge shows as the tooltip over it.
void ShowCutTextsAsTips(CVexaGridCtrl& grid);

// The bars' layout: the template's push buttons as picture buttons down the left edge (with
// the images given in template order), its placeholder's place taken by `grid`.
std::vector<CVexaPngButton*> LayOutBar(wxWindow* bar, const TDialogTemplate& dialog,
                                       std::initializer_list<int> buttonImages, wxWindow* grid);

}  // namespace tw::ui
