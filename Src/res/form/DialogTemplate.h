// A dialog template as data: the dialog's id and caption and, per control, what it is, its
// default text, its group and style, and its cell in a grid of rows and columns. The builder
// lays it out with sizers, so no template holds a pixel position.
#pragma once

#include <climits>
#include <string>
#include <vector>

#include "res/form/FormControl.h"

// Style bits of a template control.
enum : unsigned {
    kStylePassword = 1u << 0,
    kStyleReadOnly = 1u << 1,  // an edit that cannot be typed in; a combo box whose list is all
    kStyleMultiLine = 1u << 2,
    kStyleThreeState = 1u << 3,
    kStyleHidden = 1u << 4,
    kStyleDefault = 1u << 5,     // the default push button
    kStyleNumber = 1u << 6,      // an edit of digits with an up-down control beside it
    kStyleBrowseFile = 1u << 7,  // an edit with a button beside it that picks a file
};

// Ids the templates share with the UI-text file. OK and Cancel keep their numbers there and
// become the toolkit's own ids in the window; every label without a name has the same id, and
// so has the placeholder that a dialog replaces by its HTML view.
inline constexpr int kIdOk = 1;
inline constexpr int kIdCancel = 2;
inline constexpr int kIdUnnamedLabel = -1;
inline constexpr int kIdHtmlPlaceholder = -1;

struct TTemplateControl {
    int Id = kIdUnnamedLabel;
    TFormControl Control = TFormControl::Label;
    std::wstring Text;        // the text until the UI texts replace it
    bool GroupStart = false;  // begins a group (radio buttons, and the group walk)
    bool KitButton = false;   // a check box or radio button that takes part in the rules
    unsigned Style = 0;
    int Row = 0;
    int Column = 0;
    int RowSpan = 1;
    int ColumnSpan = 1;
    // The range of a number edit: its up-down control steps within it, and no more digits
    // are taken than the maximum allows. The dialog checks the minimum on OK.
    int Minimum = 0;
    int Maximum = INT_MAX;
};

struct TDialogTemplate {
    int Id = 0;
    std::wstring Caption;
    int MinWidth = 0;  // dialog units; the laid-out dialog is never smaller
    int MinHeight = 0;
    // Rows closer together: for a dialog of many rows that must fit a 800-pixel screen.
    bool Compact = false;
    std::vector<TTemplateControl> Controls;  // in tab order
};
