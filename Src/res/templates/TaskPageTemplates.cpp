/*
 * Builds the layouts of the task wizard's pages (database and item selection, backup files,
 * upload, SQL scripts and scheduler) as constant tables of controls placed by row and column.
 * Local helpers wrap the common shapes, alongside the Button, Radio, Check, Edit, Heading and
 * Number helpers of tw_template_rows. Each getter builds its page once in a function-local static
 * through Page and returns it by reference. Some numbers repeat across pages, such as 2206 and
 * 2199, but none repeats within a page.
 */
#include "res/templates/TaskPageTemplates.h"

#include "res/templates/TaskPageIds.h"
#include "res/templates/TemplateRows.h"

using namespace tw_template_rows;

namespace {

// A label that opens its own group at the given row and column and spans span columns; column and
// span default to the first column and one.
TTemplateControl Named(int id, const wchar_t* text, int row, int column = 0, int span = 1) {
    return {.Id = id,
            .Control = TFormControl::Label,
            .Text = text,
            .GroupStart = true,
            .Row = row,
            .Column = column,
            .ColumnSpan = span};
}

// An area the page fills with a control of its own (the tree, a date picker).
TTemplateControl Area(int id, int row, int column, int rowSpan, int span) {
    // RowSpan and ColumnSpan both come from the caller, so an area can cover several rows and
    // columns; every use in this file passes a row span of 1.
    return {.Id = id,
            .Control = TFormControl::Placeholder,
            .GroupStart = true,
            .Row = row,
            .Column = column,
            .RowSpan = rowSpan,
            .ColumnSpan = span};
}

// A script box is an Edit with kStyleMultiLine, placed and spanned like any other edit.
TTemplateControl Script(int id, int row, int column, int span) { return Edit(id, row, column, span, kStyleMultiLine); }

// Leaves Caption at its default and moves the by-value list into the template, so the controls are
// not copied again. The returned value initialises each function-local static directly.
TDialogTemplate Page(int id, int minWidth, int minHeight, std::vector<TTemplateControl> controls) {
    return {.Id = id, .MinWidth = minWidth, .MinHeight = minHeight, .Controls = std::move(controls)};
}

}  // namespace

// Worked grid: row 0 holds the label and three buttons, and the tree spans all four columns in row
// 1. The three backup kinds take row 2, with Differential spanning columns 2 and 3, and only Full
// Backup passes true. Advanced Settings and Back up Tablespaces span columns 2 and 3 in rows 3 and
// 4, and Show all sits hidden in row 4, column 0.
const TDialogTemplate& SelectDatabasesPageTemplate() {
    // Four columns, no row wider than a few buttons: the page fits beside the editor's list on a
    // screen 1024 pixels wide, and the wizard with large text.
    static const TDialogTemplate page = Page(kTemplateSelectDatabases, 330, 220,
                                             {
                                                 Named(IDC_DATABASES_LABEL, L"Databases", 0, 0),
                                                 Button(IDC_SELECT_ALL, L"Select All", 0, 1),
                                                 Button(IDC_REFRESH, L"Refresh", 0, 2),
                                                 Button(IDC_ENTER_DATABASE, L"Enter a database", 0, 3),
                                                 Area(IDC_DATABASE_TREE, 1, 0, 1, 4),
                                                 Radio(IDC_FULL_BACKUP, L"Full Backup", true, 2, 0),
                                                 Radio(IDC_INCREMENTAL_BACKUP, L"Incremental Backup", false, 2, 1),
                                                 Radio(IDC_DIFFERENTIAL_BACKUP, L"Differential Backup", false, 2, 2, 2),
                                                 Button(IDC_BACKUP_KIND_SETTINGS, L"Settings...", 3, 0),
                                                 Button(IDC_ENABLE_LOGS, L"Enable Logs", 3, 1),
                                                 Button(IDC_ADVANCED_SETTINGS, L"Advanced Settings...", 3, 2, 0, 2),
                                                 Button(IDC_TABLESPACES, L"Back up Tablespaces...", 4, 2, 0, 2),
                                                 Button(IDC_SHOW_ALL, L"Show all", 4, 0, kStyleHidden),
                                             });
    return page;
}

// Five columns: the label and the tree span all five, and the five buttons fill row 2, one per
// column.
const TDialogTemplate& SelectItemsPageTemplate() {
    static const TDialogTemplate page = Page(kTemplateSelectItems, 330, 220,
                                             {
                                                 Named(IDC_SOURCE_DATABASE_LABEL, L"Source Database", 0, 0, 5),
                                                 Area(IDC_DATABASE_TREE, 1, 0, 1, 5),
                                                 Button(IDC_SELECT_ALL, L"Select All", 2, 0),
                                                 Button(IDC_DESELECT_ALL, L"Deselect All", 2, 1),
                                                 Button(IDC_INVERT, L"Invert", 2, 2),
                                                 Button(IDC_REFRESH, L"Refresh", 2, 3),
                                                 Button(IDC_ADVANCED_SETTINGS, L"Advanced Settings", 2, 4),
                                             });
    return page;
}

// Three columns: each path edit spans columns 0 and 1, with its Browse button in column 2.
// IDC_BACKUP_FILE_SETTINGS and IDC_COMPRESS_SETTINGS share 2206 and 2199 with buttons of the
// selection page, but every number on this page is distinct. The note in row 5 and the line-ending
// check box start hidden.
const TDialogTemplate& BackupFilesPageTemplate() {
    static const TDialogTemplate page = Page(
        kTemplateBackupFiles, 330, 0,
        {
            // The radio buttons first, so that they make one group in tab order.
            // Over the fields, not in the first column alone: a long choice there made the
            // buttons' column as wide as itself.
            Radio(IDC_DATA_TO_NEW, L"Back up the databases to the new files every time", true, 0, 0, 2),
            Radio(IDC_DATA_TO_SAME,
                  L"Always back up the databases to one and the same file (overwrite the previous file every time)",
                  false, 3, 0, 2),
            Edit(IDC_NEW_FILES_FOLDER, 1, 0, 2),
            Button(IDC_NEW_FILES_FOLDER_BROWSE, L"Browse...", 1, 2),
            Button(IDC_BACKUP_FILE_SETTINGS, L"Backup File Settings...", 2, 2),
            Edit(IDC_SAME_FILE_PATH, 4, 0, 2),
            Button(IDC_SAME_FILE_BROWSE, L"Browse...", 4, 2),
            {.Id = IDC_SAME_FILE_NOTE,
             .Control = TFormControl::Label,
             .GroupStart = true,
             .Style = kStyleHidden,
             .Row = 5,
             .ColumnSpan = 3},
            Check(IDC_USE_COMPRESS, L"Compress the backup files", 6, 0),
            Check(IDC_USE_LF, L"Use '\\n' instead of \"\\r\\n\" in the backup files", 6, 1, 1, kStyleHidden),
            Button(IDC_COMPRESS_SETTINGS, L"Settings...", 6, 2),
        });
    return page;
}

// Two columns: the choices and check boxes sit in column 0, and the FTP and Email settings buttons
// sit beside their check boxes in column 1. Only the first Radio passes true.
const TDialogTemplate& UploadFilesPageTemplate() {
    static const TDialogTemplate page =
        Page(kTemplateUploadFiles, 330, 0,
             {
                 Radio(IDC_NO_UPLOAD, L"Don't upload backup files, just save them to local disk", true, 0, 0),
                 Radio(IDC_UPLOAD, L"Upload backup files", false, 1, 0),
                 Check(IDC_UPLOAD_FTP, L"Upload the backup files to an FTP server", 2, 0),
                 Button(IDC_FTP_SETTINGS, L"FTP Settings...", 2, 1),
                 Check(IDC_UPLOAD_MAIL, L"Send the backup files to an Email box via SMTP", 3, 0),
                 Button(IDC_MAIL_SETTINGS, L"Email Settings...", 3, 1),
                 Check(IDC_DELETE_AFTER_UPLOAD, L"Delete the local backup files if successfully uploaded", 4, 0),
             });
    return page;
}

// Four columns: each script spans all four, and its four buttons fill the row below it, Before
// starting in rows 2 to 4 and After ending in rows 5 to 7. MinHeight 240 is the largest of these
// pages, leaving room for two script boxes.
const TDialogTemplate& ExecuteSqlPageTemplate() {
    static const TDialogTemplate page =
        Page(kTemplateExecuteSql, 330, 240,
             {
                 // Across the page: in the first column they would widen the buttons under them.
                 Radio(IDC_NO_SQL, L"Don't execute any SQL script when the task is running", true, 0, 0, 4),
                 Radio(IDC_USE_SQL, L"Execute the following SQL script when the task is running", false, 1, 0, 4),
                 Check(IDC_SQL_BEGIN_USE, L"Before starting", 2, 0, 4),
                 Script(IDC_SQL_BEGIN, 3, 0, 4),
                 Button(IDC_SQL_BEGIN_SELECT_ALL, L"Select All", 4, 0),
                 Button(IDC_SQL_BEGIN_EMPTY, L"Empty", 4, 1),
                 Button(IDC_SQL_BEGIN_PASTE, L"Paste from clipboard", 4, 2),
                 Button(IDC_SQL_BEGIN_ADD_FILE, L"Add from a file", 4, 3),
                 Check(IDC_SQL_END_USE, L"After ending", 5, 0, 4),
                 Script(IDC_SQL_END, 6, 0, 4),
                 Button(IDC_SQL_END_SELECT_ALL, L"Select All", 7, 0),
                 Button(IDC_SQL_END_EMPTY, L"Empty", 7, 1),
                 Button(IDC_SQL_END_PASTE, L"Paste from clipboard", 7, 2),
                 Button(IDC_SQL_END_ADD_FILE, L"Add from a file", 7, 3),
             });
    return page;
}

// Reuses the Before-starting ids of the SQL page for its single script and its buttons, laid out
// on the same four columns in rows 1 and 2.
const TDialogTemplate& EnterSqlPageTemplate() {
    static const TDialogTemplate page = Page(kTemplateEnterSql, 330, 220,
                                             {
                                                 Named(IDC_SQL_SCRIPT_LABEL, L"SQL Script", 0, 0, 4),
                                                 Script(IDC_SQL_BEGIN, 1, 0, 4),
                                                 Button(IDC_SQL_BEGIN_SELECT_ALL, L"Select All", 2, 0),
                                                 Button(IDC_SQL_BEGIN_EMPTY, L"Empty", 2, 1),
                                                 Button(IDC_SQL_BEGIN_PASTE, L"Paste from clipboard", 2, 2),
                                                 Button(IDC_SQL_BEGIN_ADD_FILE, L"Add from a file", 2, 3),
                                             });
    return page;
}

// Rows 4 to 7 pair each recurrence choice in column 0 with its Settings button in column 1, and No
// recurrences takes column 2 of row 4. The buttons are listed after all five choices, so nothing
// breaks their run. The end choices in rows 9 to 11 are laid out the same way, with the count and
// its occurrences label beside End after and the date area beside End Date.
const TDialogTemplate& SchedulerPageTemplate() {
    static const TDialogTemplate page =
        Page(kTemplateScheduler, 330, 0,
             {
                 Radio(IDC_RUN_MANUALLY, L"Manually run the task, don't automatically run", true, 0, 0),
                 Radio(IDC_RUN_SCHEDULED, L"Automatically run the task on schedule", false, 1, 0),
                 Heading(L"Begin date", 2, 3),
                 Area(IDC_BEGIN_DATE, 3, 0, 1, 1),
                 // Radio buttons of one group come one after the other in tab order.
                 Radio(IDC_ONCE, L"No recurrences (Just run one time)", true, 4, 2),
                 Radio(IDC_MINUTELY, L"Minutely", false, 4, 0),
                 Radio(IDC_DAILY, L"Daily", false, 5, 0),
                 Radio(IDC_WEEKLY, L"Weekly", false, 6, 0),
                 Radio(IDC_MONTHLY, L"Monthly", false, 7, 0),
                 Button(IDC_MINUTELY_SETTINGS, L"Settings...", 4, 1),
                 Button(IDC_DAILY_SETTINGS, L"Settings...", 5, 1),
                 Button(IDC_WEEKLY_SETTINGS, L"Settings...", 6, 1),
                 Button(IDC_MONTHLY_SETTINGS, L"Settings...", 7, 1),
                 Heading(L"End date", 8, 3),
                 Radio(IDC_NO_END, L"No end date", true, 9, 0),
                 Radio(IDC_END_AFTER, L"End after", false, 10, 0),
                 Radio(IDC_END_AT_DATE, L"End Date", false, 11, 0),
                 Number(IDC_OCCURRENCES, 10, 1, 1, 99999),
                 Named(kIdUnnamedLabel, L"occurrences", 10, 2),
                 Area(IDC_END_DATE, 11, 1, 1, 1),
             });
    return page;
}
