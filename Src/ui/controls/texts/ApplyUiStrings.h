// What the UI-text table gives an opened dialog: its caption and, for each direct child
// control, one action. Worked out without any window, so the dialog base only carries the
// actions out on its controls.
#pragma once

#include <string>
#include <vector>

class CUiStringTable;

// The window classes the texts apply to; every other child is left alone.
enum class TUiChildClass { Static, Button, Edit, ComboBox, ListReport, ListIcon, Grid, Other };

struct TUiChildControl {
    int Id = 0;
    TUiChildClass Class = TUiChildClass::Other;
};

enum class TUiChildActionKind {
    Keep,            // no text: the template's text stays
    SetText,         // static, button, edit: Text becomes the window text
    AddGridColumns,  // grid: column i titled Pieces[i], width 0, no image
    AppendItems,     // combo box: Pieces appended after the items it already has
    InsertColumns,   // list in report view: left-aligned column i headed Pieces[i]
    InsertItems,     // list in another view: item i with the text Pieces[i]
};

struct TUiChildAction {
    int Id = 0;
    TUiChildActionKind Kind = TUiChildActionKind::Keep;
    std::wstring Text;
    std::vector<std::wstring> Pieces;
};

struct TUiDialogTexts {
    std::wstring Caption;                 // empty: the caption stays
    std::vector<TUiChildAction> Actions;  // one per child, in the order given
};

// The texts of group "MID_<dialogId>": the dialog's caption under its own id, each child's text
// under the child's id. Lists are split at ";" (empty pieces kept, a final empty one dropped).
TUiDialogTexts ApplyUiStrings(CUiStringTable& table, int dialogId, const std::vector<TUiChildControl>& children);
