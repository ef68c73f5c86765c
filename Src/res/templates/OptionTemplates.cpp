/*
 * Builds the option, scheduler and small prompt dialogs from the row helpers in tw_template_rows.
 * Each getter fills a vector of controls in a lambda that runs once, appends the closing buttons
 * with AddClosers and turns the list into a template with Make, keeping the result in a
 * function-local static whose reference it returns. In every dialog here the closing row is the
 * one right after the last content row. The MySQL advanced page is the only one whose rows come
 * from data: AdvancedFieldControls lays out AdvancedSettingsFields() and reports how many rows it
 * used.
 */
#include "res/templates/OptionTemplates.h"

#include <climits>
#include <string>

#include "res/templates/AdvancedSettingsFields.h"
#include "res/templates/OptionDialogIds.h"
#include "res/templates/TemplateRows.h"

using namespace tw_template_rows;

namespace {

// A label that carries an id and starts a group, spanning `span` columns from column 0; the plain
// Label calls in this file never pass an id.
TTemplateControl Note(int id, const wchar_t* text, int row, int span) {
    return {.Id = id, .Control = TFormControl::Label, .Text = text, .GroupStart = true, .Row = row, .ColumnSpan = span};
}

// Every Reset button gets the same id and sits in column 0 of the given row, so that id appears on
// each page that has one.
TTemplateControl Reset(int row) { return Button(IDC_RESET_DEFAULT, L"&Reset to default", row, 0); }

// OK, Cancel and the hidden help button on one row, from `column` on.
void AddClosers(std::vector<TTemplateControl>& controls, int row, int column = 0) {
    // With the default column 0, OK, Cancel and Help take columns 0, 1 and 2; the MySQL advanced
    // page passes 3 to get columns 3–5, and the monthly page passes 4 to get columns 4–6.
    controls.push_back(Button(kIdOk, L"OK", row, column, kStyleDefault));
    controls.push_back(Button(kIdCancel, L"Cancel", row, column + 1));
    controls.push_back(Button(IDC_HELP, L"&Help", row, column + 2, kStyleHidden));
}

// The start time of the daily, weekly and monthly schedules: hour and minute lists.
void AddStartTime(std::vector<TTemplateControl>& controls, int row) {
    // The label takes column 0, the hour list column 1 and the minute list column 2; the monthly
    // page lays these out itself with wider lists.
    controls.push_back(Label(L"Start time", row));
    controls.push_back(Combo(IDC_HOUR, row, 1));
    controls.push_back(Combo(IDC_MINUTE, row, 2));
}

TDialogTemplate Make(int id, const wchar_t* caption, int minWidth, std::vector<TTemplateControl> controls) {
    // Fields not named here, such as MinHeight and Compact, keep their defaults; the controls are
    // moved in, not copied.
    return {.Id = id, .Caption = caption, .MinWidth = minWidth, .Controls = std::move(controls)};
}

}  // namespace

const TDialogTemplate& OptionGeneralTemplate() {
    static const TDialogTemplate dialog = [] {
        // Three columns: headings and the long check boxes span all three, and value fields take
        // columns 1–2. In the buffer rows a one-column number is followed by its unit in column 2.
        // The number ranges are 1–99999 records, 0–99999 for sleep and 1–2147483646 bytes.
        std::vector<TTemplateControl> c{
            Heading(L"Software Login Protection", 0, 3),
            Label(L"Username", 1),
            Edit(IDC_USERNAME, 1, 1, 2),
            Label(L"Password", 2),
            Edit(IDC_PASSWORD, 2, 1, 2, kStylePassword),
            Heading(L"Display Format", 3, 3),
            Label(L"Date", 4),
            Combo(IDC_DATE_FORMAT, 4, 1, 2),
            Label(L"Time", 5),
            Combo(IDC_TIME_FORMAT, 5, 1, 2),
            Label(L"Hot Key", 6),
            Edit(IDC_HOT_KEY, 6, 1, 2, kStyleReadOnly),
            Heading(L"Buffer Mode", 7, 3),
            Check(IDC_BUFFER_MODE, L"Store", 8),
            Number(IDC_BUFFER_RECORDS, 8, 1, 1, 99999),
            Label(L"records in the buffer", 8, 2),
            Label(L"Sleep", 9),
            Number(IDC_SLEEP, 9, 1, 0, 99999),
            Label(L"milliseconds", 9, 2),
            Label(L"File Buffer", 10),
            Number(IDC_FILE_BUFFER, 10, 1, 1, 2147483646),
            Label(L"bytes", 10, 2),
            Check(IDC_AUTO_STARTUP, L"Automatically start the program when the current user logs in", 11, 0, 3),
            Check(IDC_NO_SHUTDOWN, L"Disable shutdown/log off/suspend while a task is running", 12, 0, 3),
            Check(IDC_USE_PERCENTAGE, L"Display a percentage of the progress on the task list", 13, 0, 3, kStyleHidden),
            Reset(14),
        };
        AddClosers(c, 15);
        return Make(IDD_OPTION_GENERAL, L"General Options", 300, std::move(c));
    }();
    return dialog;
}

const TDialogTemplate& OptionDataFolderTemplate() {
    static const TDialogTemplate dialog = [] {
        // The edit spans columns 0–1, so Browse lines up in column 2 above the Help button.
        std::vector<TTemplateControl> c{
            Label(L"The default folder where you want to store the backup files", 0, 0, 3),
            Edit(IDC_DATA_FOLDER, 1, 0, 2),
            Button(IDC_DATA_FOLDER_BROWSE, L"Browse...", 1, 2),
            Reset(2),
        };
        AddClosers(c, 3);
        return Make(IDD_OPTION_DATA_FOLDER, L"Default Data Folder", 280, std::move(c));
    }();
    return dialog;
}

const TDialogTemplate& OptionTaskLogsTemplate() {
    static const TDialogTemplate dialog = [] {
        // Each number box sits in column 1 on the row of the radio it belongs to, rows 1 and 2,
        // with its unit in column 2.
        std::vector<TTemplateControl> c{
            // The radio buttons come first in tab order so that they form one group.
            Radio(IDC_LOGS_UNLIMITED, L"Unlimited task logs, never delete any", true, 0),
            Radio(IDC_LOGS_BY_DAYS, L"Automatically delete the expired logs after", false, 1),
            Radio(IDC_LOGS_BY_COUNT, L"Automatically delete the oldest logs every", false, 2),
            Number(IDC_LOGS_DAYS, 1, 1, 1, 99999),
            Label(L"days", 1, 2),
            Number(IDC_LOGS_COUNT, 2, 1, 1, 99999),
            Label(L"logs", 2, 2),
            Reset(3),
        };
        AddClosers(c, 4);
        return Make(IDD_OPTION_TASK_LOGS, L"Task Logs Options", 260, std::move(c));
    }();
    return dialog;
}

const TDialogTemplate& OptionWorkForTemplate() {
    static const TDialogTemplate dialog = [] {
        // The note spans all three columns on row 2, between the radios and Reset.
        std::vector<TTemplateControl> c{
            Radio(IDC_WORK_FOR_ME, L"Only for me", true, 0),
            Radio(IDC_WORK_FOR_ALL, L"Anyone who uses this computer (all users)", false, 1),
            Note(IDC_WORK_FOR_NOTE, L"After changing the option, please quit the application and start it again.", 2,
                 3),
            Reset(3),
        };
        AddClosers(c, 4);
        return Make(IDD_OPTION_WORK_FOR, L"Work For Options", 260, std::move(c));
    }();
    return dialog;
}

const TDialogTemplate& OptionSmtpTemplate() {
    static const TDialogTemplate dialog = [] {
        // The port field accepts 1 to 65535. Use Proxy Server spans two columns, so Options...
        // fits in column 2 of the same row. The username and password ids are the same ones the
        // General page uses.
        std::vector<TTemplateControl> c{
            Check(IDC_SMTP_ENABLE, L"Enable Email SMTP Options", 0, 0, 3),
            Label(L"SMTP Server", 1),
            Edit(IDC_SMTP_SERVER, 1, 1, 2),
            Label(L"SMTP Port", 2),
            Number(IDC_PORT, 2, 1, 1, 65535),
            Check(IDC_SMTP_AUTH, L"SMTP Authentication", 3, 0, 3),
            Label(L"Username", 4),
            Edit(IDC_USERNAME, 4, 1, 2),
            Label(L"Password", 5),
            Edit(IDC_PASSWORD, 5, 1, 2, kStylePassword),
            Check(IDC_SMTP_SSL, L"SMTP with SSL", 6, 0, 3),
            Check(IDC_USE_PROXY, L"Use Proxy Server", 7, 0, 2),
            Button(IDC_PROXY_OPTIONS, L"Options...", 7, 2),
            Label(L"From", 8),
            Edit(IDC_MAIL_FROM, 8, 1, 2),
            Label(L"To", 9),
            Edit(IDC_MAIL_TO, 9, 1, 2),
            Label(L"CC", 10),
            Edit(IDC_MAIL_CC, 10, 1, 2),
            Label(L"BCC", 11),
            Edit(IDC_MAIL_BCC, 11, 1, 2),
            Label(L"Subject", 12),
            Edit(IDC_MAIL_SUBJECT, 12, 1, 2),
            Check(IDC_MAIL_ATTACH_LOG, L"Send the log files as attachment", 13, 0, 3),
            Check(IDC_MAIL_ZIP_LOG, L"Compress the log files before sending", 14, 0, 3),
        };
        AddClosers(c, 15);
        return Make(IDD_OPTION_SMTP, L"Email SMTP Options", 300, std::move(c));
    }();
    return dialog;
}

const TDialogTemplate& OptionCompressionTemplate() {
    static const TDialogTemplate dialog = [] {
        // The Encryption check box shares row 2 with the encryption list in columns 1–2.
        std::vector<TTemplateControl> c{
            Label(L"Compression Format", 0),
            Combo(IDC_COMPRESS_FORMAT, 0, 1, 2),
            Label(L"Compression Level", 1),
            Combo(IDC_COMPRESS_LEVEL, 1, 1, 2),
            Check(IDC_USE_ENCRYPTION, L"Encryption", 2),
            Combo(IDC_ENCRYPTION, 2, 1, 2),
            Label(L"Password", 3),
            Edit(IDC_PASSWORD, 3, 1, 2, kStylePassword),
            Label(L"Confirm Password", 4),
            Edit(IDC_CONFIRM_PASSWORD, 4, 1, 2, kStylePassword),
            Check(IDC_SELF_EXTRACTING, L"Self Extracting", 5, 0, 3),
        };
        AddClosers(c, 6);
        return Make(IDD_OPTION_COMPRESSION, L"Compression Options", 260, std::move(c));
    }();
    return dialog;
}

const TDialogTemplate& SchedulerMinutelyTemplate() {
    static const TDialogTemplate dialog = [] {
        // One row: the interval, from 1 to 99999, sits in column 1 between Every and its unit.
        std::vector<TTemplateControl> c{
            Label(L"Every", 0),
            Number(IDC_EVERY_MINUTES, 0, 1, 1, 99999),
            Label(L"minute(s)", 0, 2),
        };
        AddClosers(c, 1);
        return Make(IDD_SCHEDULER_MINUTELY, L"Task Scheduler - Minutely", 220, std::move(c));
    }();
    return dialog;
}

const TDialogTemplate& SchedulerDailyTemplate() {
    static const TDialogTemplate dialog = [] {
        // The two radios hold rows 0 and 1 in column 0. The day count follows the first and the
        // kind-of-day list the second, and the start time comes on row 2.
        std::vector<TTemplateControl> c{
            Radio(IDC_FIRST_CHOICE, L"Every", true, 0),
            Radio(IDC_SECOND_CHOICE, L"Every", false, 1),
            Number(IDC_DAILY_DAYS, 0, 1, 1, 99999),
            Label(L"day(s)", 0, 2),
            Combo(IDC_KIND_OF_DAY, 1, 1, 2),
        };
        AddStartTime(c, 2);
        AddClosers(c, 3);
        return Make(IDD_SCHEDULER_DAILY, L"Task Scheduler - Daily", 240, std::move(c));
    }();
    return dialog;
}

const TDialogTemplate& SchedulerWeeklyTemplate() {
    static const TDialogTemplate dialog = [] {
        // The radios sit on rows 0 and 1 with their fields beside them. The seven day boxes fill
        // rows 2 and 3 three to a row, with Saturday alone on row 4, and the start time follows on
        // row 5.
        std::vector<TTemplateControl> c{
            Radio(IDC_FIRST_CHOICE, L"Every", true, 0),
            Radio(IDC_SECOND_CHOICE, L"The", false, 1),
            Number(IDC_WEEKLY_WEEKS, 0, 1, 1, 99999),
            Label(L"week(s)", 0, 2),
            Combo(IDC_WHICH_WEEK, 1, 1),
            Label(L"week of the month", 1, 2),
            Check(IDC_SUNDAY, L"Sunday", 2, 0),
            Check(IDC_MONDAY, L"Monday", 2, 1),
            Check(IDC_TUESDAY, L"Tuesday", 2, 2),
            Check(IDC_WEDNESDAY, L"Wednesday", 3, 0),
            Check(IDC_THURSDAY, L"Thursday", 3, 1),
            Check(IDC_FRIDAY, L"Friday", 3, 2),
            Check(IDC_SATURDAY, L"Saturday", 4, 0),
        };
        AddStartTime(c, 5);
        AddClosers(c, 6);
        return Make(IDD_SCHEDULER_WEEKLY, L"Task Scheduler - Weekly", 260, std::move(c));
    }();
    return dialog;
}

const TDialogTemplate& SchedulerMonthlyTemplate() {
    static const TDialogTemplate dialog = [] {
        // Indexed by day - 1, so day 1 reads 1st and day 31 reads 31st; it has exactly the 31
        // entries the loop below uses.
        static const wchar_t* const kOrdinals[] = {
            L"1st",  L"2nd",  L"3rd",  L"4th",  L"5th",  L"6th",  L"7th",  L"8th",  L"9th",  L"10th", L"11th",
            L"12th", L"13th", L"14th", L"15th", L"16th", L"17th", L"18th", L"19th", L"20th", L"21st", L"22nd",
            L"23rd", L"24th", L"25th", L"26th", L"27th", L"28th", L"29th", L"30th", L"31st"};
        // The grid is seven columns wide. The month counts span columns 1–2, their labels columns
        // 3–6, and the start-time lists take two columns each.
        std::vector<TTemplateControl> c{
            Radio(IDC_FIRST_CHOICE, L"Day(s) of every", true, 0),
            Radio(IDC_SECOND_CHOICE, L"The", false, 6),
            Number(IDC_MONTHLY_MONTHS, 0, 1, 1, 99999, 2),
            Label(L"month(s)", 0, 3, 4),
        };
        // Seven boxes a row, as on a calendar page.
        for (int day = 1; day <= 31; ++day)
            c.push_back(Check(IDC_FIRST_DAY_OF_MONTH + day - 1, kOrdinals[day - 1], 1 + (day - 1) / 7, (day - 1) % 7));
        // The two lists split the second radio's row into columns 1–3 and 4–6.
        c.push_back(Combo(IDC_WHICH_WEEK, 6, 1, 3));
        c.push_back(Combo(IDC_KIND_OF_DAY, 6, 4, 3));
        c.push_back(Label(L"of every", 7));
        c.push_back(Number(IDC_MONTHLY_EVERY_MONTHS, 7, 1, 1, 99999, 2));
        c.push_back(Label(L"month(s)", 7, 3, 4));
        c.push_back(Label(L"Start time", 8));
        c.push_back(Combo(IDC_HOUR, 8, 1, 2));
        c.push_back(Combo(IDC_MINUTE, 8, 3, 2));
        // Starting at column 4, OK, Cancel and Help take columns 4–6 at the right edge of the
        // seven-column grid.
        AddClosers(c, 9, 4);
        return Make(IDD_SCHEDULER_MONTHLY, L"Task Scheduler - Monthly", 320, std::move(c));
    }();
    return dialog;
}

namespace {

// The controls of the binding table's fields: each check box on a row of its own with its
// value beside it, the rows in two halves side by side.
std::vector<TTemplateControl> AdvancedFieldControls(std::span<const TAdvancedField> fields, int& rowsUsed) {
    // Groups the fields into visual rows: a Flag always starts a new row and every other field
    // joins the row before it. A non-flag first field starts a row of its own, since there is no
    // row to join yet.
    std::vector<std::vector<const TAdvancedField*>> rows;
    for (const TAdvancedField& field : fields) {
        if (field.Kind == TAdvancedKind::Flag || rows.empty())
            rows.push_back({&field});
        else
            rows.back().push_back(&field);
    }
    // Rounds up, so the left half gets the odd row. Five rows give half 3: rows 0–2 go on the left
    // and rows 3–4 go to grid rows 0–1 on the right. With no fields, half is 0 and the loop never
    // computes i % half.
    const int half = static_cast<int>(rows.size() + 1) / 2;
    std::vector<TTemplateControl> controls;
    for (int i = 0; i < static_cast<int>(rows.size()); ++i) {
        const int row = i % half;
        // The right half starts at column 3, and each half is three columns wide: check box,
        // value, unit label.
        const int column = i < half ? 0 : 3;
        for (const TAdvancedField* field : rows[i]) {
            const unsigned hidden = field->Hidden ? kStyleHidden : 0u;
            switch (field->Kind) {
                case TAdvancedKind::Flag:
                    controls.push_back(
                        Check(field->Id, field->Label, row, column, rows[i].size() == 1 ? 3 : 1, hidden));
                    break;
                case TAdvancedKind::List: {
                    // The list fills the two value columns of its half.
                    TTemplateControl list = Combo(field->Id, row, column + 1, 2);
                    list.Style |= hidden;
                    controls.push_back(list);
                    break;
                }
                case TAdvancedKind::Number:
                case TAdvancedKind::Text:
                    // The value takes one column when a unit label follows it and two when the
                    // label is empty. Only the first character is checked, so Label must not be
                    // null.
                    controls.push_back(
                        field->Kind == TAdvancedKind::Number
                            ? Number(field->Id, row, column + 1, field->Minimum, field->Maximum, *field->Label ? 1 : 2)
                            : Edit(field->Id, row, column + 1, *field->Label ? 1 : 2));
                    if (*field->Label) controls.push_back(Label(field->Label, row, column + 2));
                    break;
            }
        }
    }
    // Reports the number of grid rows taken, which the caller uses as the Reset button's row.
    rowsUsed = half;
    return controls;
}

}  // namespace

const TDialogTemplate& OptionMysqlAdvTemplate() {
    static const TDialogTemplate dialog = [] {
        int rows = 0;
        std::vector<TTemplateControl> c = AdvancedFieldControls(AdvancedSettingsFields(), rows);
        // Reset goes on the first free row, and the closers go one row lower from column 3, under
        // the right half.
        c.push_back(Reset(rows));
        AddClosers(c, rows + 1, 3);
        TDialogTemplate made = Make(IDD_OPTION_MYSQL_ADV, L"Advanced Settings", 480, std::move(c));
        made.Compact = true;
        return made;
    }();
    return dialog;
}

const TDialogTemplate& OptionRestoreAdvTemplate() {
    static const TDialogTemplate dialog = [] {
        std::vector<TTemplateControl> c{
            Check(2430, L"Net buffer length", 0),
            Number(2452, 0, 1, 0, INT_MAX, 2),
            Check(2431, L"Max allowed packet", 1),
            Number(2455, 1, 1, 0, INT_MAX, 2),
            Reset(2),
        };
        AddClosers(c, 3);
        return Make(IDD_OPTION_RESTORE_ADV, L"Advanced Settings", 240, std::move(c));
    }();
    return dialog;
}

const TDialogTemplate& OptionBackupTemplate() {
    static const TDialogTemplate dialog = [] {
        // The full-backup count, from 1 to 999999, sits on the second radio's row between its text
        // and the unit label.
        std::vector<TTemplateControl> c{
            // Across the row below: its long text would widen the column of the next radio alone.
            Radio(IDC_NO_FULL_BACKUPS, L"Don't make any full backups except the first time", true, 0, 0, 3),
            Radio(IDC_FULL_BACKUP_EVERY, L"Make a full backup every", false, 1),
            Number(IDC_FULL_BACKUP_TIMES, 1, 1, 1, 999999),
            Label(L"Incremental/Differential backups", 1, 2),
        };
        AddClosers(c, 2);
        return Make(IDD_OPTION_BACKUP, L"Incremental/Differential Backup Options", 280, std::move(c));
    }();
    return dialog;
}

const TDialogTemplate& OptionBackupFileTemplate() {
    static const TDialogTemplate dialog = [] {
        // The per-table radio is spelled out field by field with KitButton and kStyleHidden set,
        // and sits hidden in column 2 of row 1, beside the second radio.
        std::vector<TTemplateControl> c{
            Radio(IDC_ONE_FILE, L"One file for all selected databases", true, 0),
            Radio(IDC_FILE_PER_DATABASE, L"One file per selected database", false, 1),
            {.Id = IDC_FILE_PER_TABLE,
             .Control = TFormControl::RadioButton,
             .Text = L"One file per selected table",
             .KitButton = true,
             .Style = kStyleHidden,
             .Row = 1,
             .Column = 2},
            Label(L"File Name Format", 2),
            Combo(IDC_NAME_FORMAT, 3, 0, 3, false),
            Check(IDC_NEW_FOLDER_EACH_TIME,
                  L"Create a new folder each time for storing the backup files (named by DATE_TIME)", 4, 0, 3),
            Check(IDC_DELETE_BY_DAYS, L"Automatically delete the expired backup files after", 5),
            Number(IDC_DELETE_DAYS, 5, 1, 1, 99999),
            Label(L"days", 5, 2),
            Check(IDC_DELETE_BY_COUNT, L"Automatically delete the oldest backup files every", 6),
            Number(IDC_DELETE_COUNT, 6, 1, 1, 99999),
            Label(L"full backup copies", 6, 2),
            Reset(7),
        };
        AddClosers(c, 8);
        return Make(IDD_OPTION_BACKUP_FILE, L"Backup File Settings", 320, std::move(c));
    }();
    return dialog;
}

const TDialogTemplate& EnterDatabaseTemplate() {
    static const TDialogTemplate dialog = [] {
        // The note fills column 0 and the name edit columns 1–2, with OK, Cancel and Help on the
        // row below.
        std::vector<TTemplateControl> c{
            Note(IDC_DATABASE_NAME_LABEL, L"Database name", 0, 1),
            Edit(IDC_DATABASE_NAME, 0, 1, 2),
        };
        AddClosers(c, 1);
        return Make(IDD_ENTER_DATABASE, L"Enter a database", 200, std::move(c));
    }();
    return dialog;
}

const TDialogTemplate& BackupTablespacesTemplate() {
    static const TDialogTemplate dialog = [] {
        // Three radios in column 0 on rows 0 to 2; only the first passes true.
        std::vector<TTemplateControl> c{
            Radio(IDC_NO_TABLESPACES, L"Don't back up any Tablespaces", true, 0, 0),
            Radio(IDC_ALL_TABLESPACES, L"Back up ALL of Tablespaces", false, 1, 0),
            Radio(IDC_SELECTED_TABLESPACES, L"Back up Tablespaces for selected databases and tables", false, 2, 0),
        };
        AddClosers(c, 3);
        return Make(IDD_BACKUP_TABLESPACES, L"Back up Tablespaces", 243, std::move(c));
    }();
    return dialog;
}
