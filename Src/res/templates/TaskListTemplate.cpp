/*
 * Builds the task list panel once as a function-local static. Row 0 carries the category heading
 * and the list buttons, row 2 the grid placeholder, and a hidden spare button sits in row 1
 * between them.
 */
#include "res/templates/TaskListTemplate.h"

const TDialogTemplate& TaskListTemplate() {
    // Row 0 has six columns: label, title, Save As, Load From, and the hidden Restore and
    // Permanently delete. The grid holder therefore spans 6 to reach under all of them, and adding
    // a button to that row means raising the span. The spare button is listed first, so in tab
    // order it comes before the row above it.
    static const TDialogTemplate dialog{
        .Id = kTaskListDialog,
        .Caption = L"",
        .MinWidth = 498,
        .Controls =
            {
                {.Id = kTaskListSpareButton,
                 .Control = TFormControl::PushButton,
                 .GroupStart = true,
                 .Style = kStyleHidden,
                 .Row = 1},
                {.Id = kTaskListCategoryLabel,
                 .Control = TFormControl::Label,
                 .Text = L"Current Task Category:",
                 .GroupStart = true},
                {.Id = kTaskListCategoryTitle,
                 .Control = TFormControl::Label,
                 .Text = L"All Active Tasks",
                 .Column = 1},
                {.Id = kTaskListSaveAs,
                 .Control = TFormControl::PushButton,
                 .Text = L"Save As...",
                 .GroupStart = true,
                 .Column = 2},
                {.Id = kTaskListLoadFrom, .Control = TFormControl::PushButton, .Text = L"Load From...", .Column = 3},
                {.Id = kTaskListRestore,
                 .Control = TFormControl::PushButton,
                 .Text = L"Restore",
                 .Style = kStyleHidden,
                 .Column = 4},
                {.Id = kTaskListPurge,
                 .Control = TFormControl::PushButton,
                 .Text = L"Permanently delete",
                 .Style = kStyleHidden,
                 .Column = 5},
                {.Id = kTaskListGridHolder,
                 .Control = TFormControl::Placeholder,
                 .GroupStart = true,
                 .Row = 2,
                 .ColumnSpan = 6},
            },
    };
    return dialog;
}
