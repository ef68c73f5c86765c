/*
 * Builds the layouts of the restore side's small dialogs (add folder, password, analysis and
 * search progress) and of its three pages as constant tables of controls placed on a grid of rows
 * and columns. Each getter fills a function-local static on its first call and returns it by
 * reference, so the table is built once and stays valid to the end of the run. A control with
 * GroupStart opens a new group; one that leaves it unset, such as the Cancel beside OK or the
 * second restore choice, joins the group before it. Several id names here also appear in
 * TaskPageIds.h, IDC_DATABASES_LABEL with another value, so the two id headers cannot be included
 * in one file.
 */
#include "res/templates/RestoreFileTemplates.h"

namespace {

// Every button made here opens its own group and defaults to column 1, the column beside the grid
// or tree that fills column 0 of the pages, so callers usually pass only the row.
TTemplateControl Button(int id, const wchar_t* text, int row, int column = 1) {
    return {
        .Id = id, .Control = TFormControl::PushButton, .Text = text, .GroupStart = true, .Row = row, .Column = column};
}

}  // namespace

// MinWidth is the only size given, and the height is left at the member's default. The progress
// placeholder takes row 1, between the status text and Cancel, and the dialog fills that area with
// a control of its own.
const TDialogTemplate& AnalyzeFilesTemplate() {
    // Wide enough for a head, a shortened path of 72 characters and the counters.
    static const TDialogTemplate dialog{
        .Id = IDD_ANALYZE_FILES,
        .Caption = L"",
        .MinWidth = 380,
        .Controls =
            {
                {.Id = IDC_STATUS_TEXT,
                 .Control = TFormControl::Label,
                 .Text = L"Analyzing the backup files...\nabc",
                 .GroupStart = true},
                {.Id = IDC_ANALYZE_PROGRESS, .Control = TFormControl::Placeholder, .GroupStart = true, .Row = 1},
                {.Id = kIdCancel, .Control = TFormControl::PushButton, .Text = L"Cancel", .GroupStart = true, .Row = 2},
            },
    };
    return dialog;
}

// Two columns: the labels and the Include subfolders box span both, the folder edit sits in column
// 0 with the browse button beside it in row 1, and OK and Cancel share row 5. The rules edit
// starts filled with three patterns split by semicolons.
const TDialogTemplate& AddFolderTemplate() {
    static const TDialogTemplate dialog{
        .Id = IDD_ADD_FOLDER,
        .Caption = L"Add a folder",
        .MinWidth = 240,
        .Controls =
            {
                {.Id = IDC_FOLDER_LABEL,
                 .Control = TFormControl::Label,
                 .Text = L"Folder",
                 .GroupStart = true,
                 .ColumnSpan = 2},
                {.Id = IDC_FOLDER, .Control = TFormControl::Edit, .GroupStart = true, .Row = 1},
                Button(IDC_FOLDER_BROWSE, L"...", 1),
                {.Id = IDC_RULES_LABEL,
                 .Control = TFormControl::Label,
                 .Text = L"Rules",
                 .GroupStart = true,
                 .Row = 2,
                 .ColumnSpan = 2},
                {.Id = IDC_RULES,
                 .Control = TFormControl::Edit,
                 .Text = L"*.sql;*.zip;*.gz",
                 .GroupStart = true,
                 .Row = 3},
                {.Id = IDC_INCLUDE_SUBFOLDERS,
                 .Control = TFormControl::CheckBox,
                 .Text = L"Include subfolders",
                 .GroupStart = true,
                 .KitButton = true,
                 .Row = 4,
                 .ColumnSpan = 2},
                {.Id = kIdOk,
                 .Control = TFormControl::PushButton,
                 .Text = L"O&K",
                 .GroupStart = true,
                 .Style = kStyleDefault,
                 .Row = 5},
                {.Id = kIdCancel, .Control = TFormControl::PushButton, .Text = L"&Cancel", .Row = 5, .Column = 1},
            },
    };
    return dialog;
}

// The password edit sits alone in row 1. OK carries kStyleDefault and opens the button group, and
// Cancel, with no GroupStart, joins it in column 1.
const TDialogTemplate& EnterPasswordTemplate() {
    static const TDialogTemplate dialog{
        .Id = IDD_ENTER_PASSWORD,
        .Caption = L"Enter Password",
        .MinWidth = 180,
        .Controls =
            {
                {.Id = IDC_PASSWORD_LABEL,
                 .Control = TFormControl::Label,
                 .Text = L"Enter password",
                 .GroupStart = true},
                {.Id = IDC_PASSWORD,
                 .Control = TFormControl::Edit,
                 .GroupStart = true,
                 .Style = kStylePassword,
                 .Row = 1},
                {.Id = kIdOk,
                 .Control = TFormControl::PushButton,
                 .Text = L"OK",
                 .GroupStart = true,
                 .Style = kStyleDefault,
                 .Row = 2},
                {.Id = kIdCancel, .Control = TFormControl::PushButton, .Text = L"Cancel", .Row = 2, .Column = 1},
            },
    };
    return dialog;
}

// Shares IDC_STATUS_TEXT with AnalyzeFilesTemplate; the number is unique within each template, so
// it can name the status line in both. Cancel in row 2 is the only button.
const TDialogTemplate& SearchFileTemplate() {
    static const TDialogTemplate dialog{
        .Id = IDD_SEARCH_FILE,
        .Caption = L"",
        .MinWidth = 330,
        .Controls =
            {
                {.Id = IDC_SEARCH_IN, .Control = TFormControl::Label, .Text = L"Start search!", .GroupStart = true},
                {.Id = IDC_STATUS_TEXT,
                 .Control = TFormControl::Label,
                 .Text = L"Loading...",
                 .GroupStart = true,
                 .Row = 1},
                {.Id = kIdCancel, .Control = TFormControl::PushButton, .Text = L"Cancel", .GroupStart = true, .Row = 2},
            },
    };
    return dialog;
}

// Worked layout: the grid placeholder starts in row 1 and spans 7 rows, so rows 1 to 7 of column 0
// are its own, and the seven buttons from Add Files to Move Down fill rows 1 to 7 of column 1, one
// each. Rows 8 to 10 then go below the grid: the check box spans both columns, the two radio
// buttons form one group, and Advanced Settings sits beside the second choice. Adding a button
// beside the grid means raising RowSpan and moving every later row down by one.
const TDialogTemplate& AddBackupFilesPageTemplate() {
    static const TDialogTemplate dialog{
        .Id = IDD_ADD_BACKUP_FILES_PAGE,
        .Caption = L"",
        .MinWidth = 400,
        .MinHeight = 200,
        .Controls =
            {
                {.Id = IDC_FILES_GROUP,
                 .Control = TFormControl::GroupBox,
                 .Text = L"Backup Files",
                 .GroupStart = true,
                 .ColumnSpan = 2},
                {.Id = IDC_FILE_GRID_PLACE,
                 .Control = TFormControl::Placeholder,
                 .GroupStart = true,
                 .Row = 1,
                 .RowSpan = 7},
                Button(IDC_ADD_FILES, L"Add Files", 1),
                Button(IDC_ADD_FOLDER, L"Add a folder", 2),
                Button(IDC_REMOVE, L"Remove", 3),
                Button(IDC_REMOVE_ALL, L"Remove All", 4),
                Button(IDC_UNLOCK, L"Password", 5),
                Button(IDC_MOVE_UP, L"Move up", 6),
                Button(IDC_MOVE_DOWN, L"Move Down", 7),
                {.Id = IDC_CONTINUE_ON_ERROR,
                 .Control = TFormControl::CheckBox,
                 .Text = L"Continue even if an error occurs during running",
                 .GroupStart = true,
                 .KitButton = true,
                 .Row = 8,
                 .ColumnSpan = 2},
                {.Id = IDC_RESTORE_ALL,
                 .Control = TFormControl::RadioButton,
                 .Text = L"Restore databases from ALL items in the backup files",
                 .GroupStart = true,
                 .KitButton = true,
                 .Row = 9},
                {.Id = IDC_RESTORE_SOME,
                 .Control = TFormControl::RadioButton,
                 .Text = L"Select some items in the backup files for recovery",
                 .KitButton = true,
                 .Row = 10},
                Button(IDC_ADVANCED, L"Advanced Settings...", 10),
            },
    };
    return dialog;
}

// The same pattern on a smaller scale: the tree spans rows 1 to 4 of column 0, and the four
// buttons take rows 1 to 4 of column 1.
const TDialogTemplate& RecoveryDbsPageTemplate() {
    static const TDialogTemplate dialog{
        .Id = IDD_RECOVERY_DBS_PAGE,
        .Caption = L"",
        .MinWidth = 300,
        .MinHeight = 180,
        .Controls =
            {
                {.Id = IDC_DATABASES_LABEL,
                 .Control = TFormControl::Label,
                 .Text = L"Databases",
                 .GroupStart = true,
                 .ColumnSpan = 2},
                {.Id = IDC_DATABASE_TREE,
                 .Control = TFormControl::Placeholder,
                 .GroupStart = true,
                 .Row = 1,
                 .RowSpan = 4},
                Button(IDC_SELECT_ALL, L"Select All", 1),
                Button(IDC_DESELECT_ALL, L"Deselect All", 2),
                Button(IDC_INVERT, L"Invert", 3),
                Button(IDC_REFRESH, L"Refresh", 4),
            },
    };
    return dialog;
}

// A single placeholder and nothing else, so the file grid fills the page; MinWidth and MinHeight
// give it its room.
const TDialogTemplate& BackupFilesViewPageTemplate() {
    static const TDialogTemplate dialog{
        .Id = IDD_BACKUP_FILES_VIEW_PAGE,
        .Caption = L"",
        .MinWidth = 360,
        .MinHeight = 200,
        .Controls = {{.Id = IDC_FILE_GRID_PLACE, .Control = TFormControl::Placeholder, .GroupStart = true}},
    };
    return dialog;
}
