// What the two bars and the task logs dialog share: the grid's columns from the UI texts, a
// log entry's row with its image and, for an error, red cells, and the picture-button column.
#pragma once

#include <wx/grid.h>
#include <wx/imaglist.h>

#include <initializer_list>
#include <vector>

#include "core/OptionsRecords.h"
#include "ui/controls/VexaGridCtrl.h"

class CVexaPngButton;
struct TDialogTemplate;

namespace tw::ui {

inline constexpr int kErrorImage = 2;
inline constexpr int kGeneralImage = 3;
inline constexpr int kRunLogImage = 4;
// The background of every cell of an error row.
wxColour ErrorRowColour();

// The program's small images (strip 185).
void LoadSmallImages(wxImageList& images);

// A grid with the columns of group "MID_<dialogId>" item 40690 and those widths (100 for any
// further column), no row labels, whole rows selected.
CVexaGridCtrl* CreateLogsGrid(wxWindow* parent, int dialogId, std::initializer_list<int> widths,
                              wxImageList* images);

// The column's cells draw the grid's image of the cell (TVexaGridCell::Image) before the text.
void UseImageTextColumn(CVexaGridCtrl& grid, int col);

// Widens the last column to the grid's right edge.
void FillLastColumn(CVexaGridCtrl& grid);

// Adds a row for the entry: `first` with the entry's image in column 0, its time, its text.
int AddEntryRow(CVexaGridCtrl& grid, const wxString& first, const TLogEntry& entry, bool insertOnTop = false);

// The bars' layout: the template's push buttons as picture buttons down the left edge (with
// the images given in template order), its placeholder's place taken by `grid`.
std::vector<CVexaPngButton*> LayOutBar(wxWindow* bar, const TDialogTemplate& dialog,
                                       std::initializer_list<int> buttonImages, wxWindow* grid);

}  // namespace tw::ui
