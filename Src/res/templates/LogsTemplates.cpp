/*
 * Describes the logs windows as grids of controls: two bottom bars, the task logs dialog and the
 * backup history dialog. Each getter builds its template in a function-local static on the first
 * call and returns that same object afterwards. All four put the grid's placeholder,
 * kLogsGridHolder, into their layout. The two dialogs share the header band, the hidden header
 * labels and the hidden Help button, and close with the shared OK and Cancel ids.
 */
#include "res/templates/LogsTemplates.h"

// The bars: picture buttons down the left edge, the grid beside them over the whole height.
const TDialogTemplate& ErrorReportBarTemplate() {
    // The placeholder starts a new group in column 1 and spans three rows, so the grid runs beside
    // both buttons and one empty row below them.
    static const TDialogTemplate dialog{
        .Id = kErrorReportBarDialog,
        .Caption = L"",
        .Controls =
            {
                {.Id = kErrorExportButton, .Control = TFormControl::PushButton, .Text = L"Export", .GroupStart = true},
                {.Id = kErrorDeleteButton, .Control = TFormControl::PushButton, .Text = L"Delete", .Row = 1},
                {.Id = kLogsGridHolder,
                 .Control = TFormControl::Placeholder,
                 .GroupStart = true,
                 .Column = 1,
                 .RowSpan = 3},
            },
    };
    // Returns the static, so every call yields the same address, which DialogTemplates() keeps.
    return dialog;
}

const TDialogTemplate& TaskLogsBarTemplate() {
    // Same shape as the error bar with only the two buttons changed; both bars use the same
    // placeholder id for the grid.
    static const TDialogTemplate dialog{
        .Id = kTaskLogsBarDialog,
        .Caption = L"",
        .Controls =
            {
                {.Id = kTaskLogsOpenButton,
                 .Control = TFormControl::PushButton,
                 .Text = L"Open Logs",
                 .GroupStart = true},
                {.Id = kTaskLogsRefreshButton, .Control = TFormControl::PushButton, .Text = L"Refresh", .Row = 1},
                {.Id = kLogsGridHolder,
                 .Control = TFormControl::Placeholder,
                 .GroupStart = true,
                 .Column = 1,
                 .RowSpan = 3},
            },
    };
    return dialog;
}

// The header band over the whole width, the run list on the left, the entries on the right,
// the buttons under the list.
const TDialogTemplate& TaskLogsDialogTemplate() {
    // The header band spans all six columns on top and row 1 holds the two frames. The run list
    // spans columns 0–1 under its frame, while the grid placeholder spans columns 2–5 over rows 2
    // to 4, so it sits beside the list and both button rows. Delete and Delete All take row 3 and
    // Export and Refresh row 4. The hidden Help button and header labels share row 5, and OK and
    // Cancel close on row 6.
    static const TDialogTemplate dialog{
        .Id = kTaskLogsDialog,
        .Caption = L"Task Logs",
        .MinWidth = 484,
        .MinHeight = 270,
        .Controls =
            {
                {.Id = kTaskLogsHeaderBand, .Control = TFormControl::Placeholder, .GroupStart = true, .ColumnSpan = 6},
                {.Id = kTaskLogsHeaderTitle,
                 .Control = TFormControl::Label,
                 .Text = L"Name",
                 .GroupStart = true,
                 .Style = kStyleHidden,
                 .Row = 5,
                 .Column = 1},
                {.Id = kTaskLogsHeaderText,
                 .Control = TFormControl::Label,
                 .Text = L"Description",
                 .GroupStart = true,
                 .Style = kStyleHidden,
                 .Row = 5,
                 .Column = 2},
                {.Id = kTaskLogsListFrame,
                 .Control = TFormControl::GroupBox,
                 .Text = L"Task logs",
                 .GroupStart = true,
                 .Row = 1,
                 .ColumnSpan = 2},
                {.Id = kTaskLogsRunList,
                 .Control = TFormControl::ListReport,
                 .GroupStart = true,
                 .Row = 2,
                 .ColumnSpan = 2},
                {.Id = kTaskLogsDelete,
                 .Control = TFormControl::PushButton,
                 .Text = L"Delete",
                 .GroupStart = true,
                 .Row = 3},
                {.Id = kTaskLogsDeleteAll,
                 .Control = TFormControl::PushButton,
                 .Text = L"Delete All",
                 .Row = 3,
                 .Column = 1},
                {.Id = kTaskLogsExport, .Control = TFormControl::PushButton, .Text = L"Export to TXT", .Row = 4},
                {.Id = kTaskLogsRefresh,
                 .Control = TFormControl::PushButton,
                 .Text = L"&Refresh",
                 .Row = 4,
                 .Column = 1},
                {.Id = kTaskLogsGridFrame,
                 .Control = TFormControl::GroupBox,
                 .Text = L"Description",
                 .GroupStart = true,
                 .Row = 1,
                 .Column = 2,
                 .ColumnSpan = 4},
                {.Id = kLogsGridHolder,
                 .Control = TFormControl::Placeholder,
                 .GroupStart = true,
                 .Row = 2,
                 .Column = 2,
                 .RowSpan = 3,
                 .ColumnSpan = 4},
                {.Id = kTaskLogsHelp,
                 .Control = TFormControl::PushButton,
                 .Text = L"&Help",
                 .Style = kStyleHidden,
                 .Row = 5},
                {.Id = kIdOk,
                 .Control = TFormControl::PushButton,
                 .Text = L"O&K",
                 .GroupStart = true,
                 .Style = kStyleDefault,
                 .Row = 6},
                {.Id = kIdCancel, .Control = TFormControl::PushButton, .Text = L"&Cancel", .Row = 6, .Column = 1},
            },
    };
    return dialog;
}

// The header band over the whole width, the chains under it, the three commands and the
// closing buttons below.
const TDialogTemplate& BackupHistoryDialogTemplate() {
    // A grid of five columns. The grid placeholder fills row 1 across all of them, and the three
    // commands line up on row 2 from the left. OK and Cancel sit on row 3 in columns 3 and 4, so
    // they end at the right edge. The hidden Help button and header labels go to row 4, below the
    // closing buttons.
    static const TDialogTemplate dialog{
        .Id = kBackupHistoryDialog,
        .Caption = L"Backup History",
        .MinWidth = 380,
        .MinHeight = 270,
        .Controls =
            {
                {.Id = kTaskLogsHeaderBand, .Control = TFormControl::Placeholder, .GroupStart = true, .ColumnSpan = 5},
                {.Id = kTaskLogsHeaderTitle,
                 .Control = TFormControl::Label,
                 .Text = L"Name",
                 .GroupStart = true,
                 .Style = kStyleHidden,
                 .Row = 4,
                 .Column = 1},
                {.Id = kTaskLogsHeaderText,
                 .Control = TFormControl::Label,
                 .Text = L"Description",
                 .GroupStart = true,
                 .Style = kStyleHidden,
                 .Row = 4,
                 .Column = 2},
                {.Id = kLogsGridHolder,
                 .Control = TFormControl::Placeholder,
                 .GroupStart = true,
                 .Row = 1,
                 .ColumnSpan = 5},
                {.Id = kHistoryCreateRecovery,
                 .Control = TFormControl::PushButton,
                 .Text = L"Create Recovery Task",
                 .GroupStart = true,
                 .Row = 2},
                {.Id = kHistoryShowFiles,
                 .Control = TFormControl::PushButton,
                 .Text = L"Show Files",
                 .Row = 2,
                 .Column = 1},
                {.Id = kHistoryRefresh, .Control = TFormControl::PushButton, .Text = L"Refresh", .Row = 2, .Column = 2},
                {.Id = kTaskLogsHelp,
                 .Control = TFormControl::PushButton,
                 .Text = L"&Help",
                 .Style = kStyleHidden,
                 .Row = 4},
                {.Id = kIdOk,
                 .Control = TFormControl::PushButton,
                 .Text = L"O&K",
                 .GroupStart = true,
                 .Style = kStyleDefault,
                 .Row = 3,
                 .Column = 3},
                {.Id = kIdCancel, .Control = TFormControl::PushButton, .Text = L"&Cancel", .Row = 3, .Column = 4},
            },
    };
    return dialog;
}
