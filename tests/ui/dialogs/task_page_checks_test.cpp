// The checks of the backup-file, upload, SQL and scheduler pages as tables of cases, on the
// pages' controls without windows, and the script split as the runner receives it.
#include "ui/dialogs/pages/TaskPageChecks.h"

#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>

#include "platform/TextCodec.h"
#include "res/templates/TaskPageIds.h"
#include "support/TestSupport.h"
#include "ui/controls/FakeFormView.h"

namespace {

// Builds a windowless page from two lists: every id in checked becomes a check box in the checked
// state, and every id/text pair becomes an edit holding that text. Radio choices such as
// IDC_DATA_TO_NEW and IDC_RUN_SCHEDULED are passed as checked boxes too, so each case names only
// the controls that are on and the texts the check reads.
FakeFormView Page(std::initializer_list<int> checked, std::initializer_list<std::pair<int, std::wstring>> texts) {
    std::vector<FakeControl> controls;
    for (int id : checked) {
        FakeControl box;
        box.Id = id;
        box.Control = TFormControl::CheckBox;
        box.Check = kChecked;
        controls.push_back(box);
    }
    for (const auto& [id, text] : texts) {
        FakeControl edit;
        edit.Id = id;
        edit.Control = TFormControl::Edit;
        edit.Text = text;
        controls.push_back(edit);
    }
    return FakeFormView(std::move(controls));
}

// Wide text of a path, taken from its narrow string read as UTF-8, so the paths in the cases reach
// the checks in the wide form an edit would hold.
std::wstring W(const std::filesystem::path& p) { return tw::Utf8ToWide(p.string()); }

TEST(BackupFilesPage, FolderAndFileChecks) {
    tw::test::TempDir dir;
    tw::test::WriteFileBytes(dir.path() / "plain", "x");
    TBackupFilesOptions options;
    // A failing case expects the focus on the edit that holds the bad text: the folder edit in the
    // new-files mode, the path edit in the fixed-file mode.
    const int folderFault = IDC_NEW_FILES_FOLDER, fileFault = IDC_SAME_FILE_PATH;
    struct Case {
        int Radio;
        std::wstring Text;
        int FocusOrZero;
    };
    // Each case gives the chosen mode, the edit's text and the control the check focuses, 0 where
    // it passes. The passing cases leave folders behind, which is checked after the loop, and a
    // fixed-file path ending in "/" passes though its name part is empty.
    const Case cases[] = {
        {IDC_DATA_TO_NEW, W(dir.path() / "made/deeper") + L"/", 0},  // trailing "/", created
        {IDC_DATA_TO_NEW, L"", folderFault},
        {IDC_DATA_TO_NEW, W(dir.path() / "plain"), folderFault},  // a file is no folder
        {IDC_DATA_TO_SAME, W(dir.path() / "sub/one.sql"), 0},
        {IDC_DATA_TO_SAME, W(dir.path() / "sub") + L"/", 0},  // empty name part passes
        {IDC_DATA_TO_SAME, L"one.sql", fileFault},            // bare name
        {IDC_DATA_TO_SAME, W(dir.path() / "wh?t.sql"), fileFault},
        {IDC_DATA_TO_SAME, W(dir.path() / "plain/one.sql"), fileFault},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(tw::WideToUtf8(c.Text));
        // The edit follows the radio, so each case fills only the box its mode reads.
        const int edit = c.Radio == IDC_DATA_TO_NEW ? IDC_NEW_FILES_FOLDER : IDC_SAME_FILE_PATH;
        FakeFormView view = Page({c.Radio}, {{edit, c.Text}});
        const TCheckResult result = CheckBackupFilesPage(view, options);
        // A null result is a pass and maps to 0, so one column holds both the passes and the focus
        // of the failures.
        EXPECT_EQ(result ? result->FocusId : 0, c.FocusOrZero);
    }
    // The checks create missing folders as they pass: "made/deeper" is made with both its levels,
    // and "sub" is made for the fixed file inside it.
    EXPECT_TRUE(std::filesystem::is_directory(dir.path() / "made/deeper"));
    EXPECT_TRUE(std::filesystem::is_directory(dir.path() / "sub"));
    EXPECT_EQ(CheckBackupFilesPage(Page({IDC_DATA_TO_NEW}, {{IDC_NEW_FILES_FOLDER, L""}}), options)->Message,
              L"Please select or enter a valid folder into folder name.");

    // With the naming pattern for split files emptied, an existing folder still fails and the
    // focus goes to the settings button, not the folder edit: the new-files mode also needs that
    // pattern from the options.
    options.SplitFileWithNoNameFormat.clear();
    const TCheckResult naming =
        CheckBackupFilesPage(Page({IDC_DATA_TO_NEW}, {{IDC_NEW_FILES_FOLDER, W(dir.path())}}), options);
    ASSERT_TRUE(naming);
    EXPECT_EQ(naming->FocusId, IDC_BACKUP_FILE_SETTINGS);
}

// Two tasks that back up to one fixed file replace each other's backups: the page names the other
// task whose fixed file it is, however the path is written, and says nothing of a file that is
// only the task's own, a folder of new files, or another kind of task.
TEST(BackupFilesPage, SaysWhenTheFixedFileIsAnotherTasks) {
    const tw::test::TempDir dir;
    tw::test::WriteFileBytes(dir.path() / "nightly.sql", "x");
    // The link points at the folder itself, so "link/nightly.sql" reaches nightly.sql by another
    // path; the file is written first so that this path leads to a real file.
    std::filesystem::create_symlink(dir.path(), dir.path() / "link");
    // Builds a task of the given type and mode; every task shares one folder for new files, so
    // only the fixed file and the mode tell them apart. A DataToNew of 1 is the fixed-file mode
    // here: task 10, set to 0, is never named for its file.
    const auto task = [&](int id, const std::wstring& name, int type, int dataToNew, const std::filesystem::path& file) {
        TTask t;
        t.ID = id;
        t.Name = name;
        t.Type = type;
        t.BackupFilesOptions.DataToNew = dataToNew;
        t.BackupFilesOptions.DataToSameFilePath = W(file);
        t.BackupFilesOptions.DataToNewPath = W(dir.path());
        return t;
    };
    const std::vector<TTask> tasks = {
        task(7, L"Own", 0, 1, dir.path() / "own.sql"),
        task(8, L"Nightly shop", 0, 1, dir.path() / "nightly.sql"),
        task(9, L"Copies", 1, 1, dir.path() / "copy.sql"),
        task(10, L"New files", 0, 0, dir.path() / "folder.sql"),
    };
    // Only the start of the note is compared, so the note may say more after it names the task.
    const std::wstring named = L"This file is already the backup file of the task \"Nightly shop\".";
    const struct {
        const char* what;
        std::filesystem::path file;
        bool noted;
    } cases[] = {
        {"the same path", dir.path() / "nightly.sql", true},
        {"written another way", dir.path() / "." / "sub" / ".." / "nightly.sql", true},
        {"through a link", dir.path() / "link" / "nightly.sql", true},
        {"the task's own file", dir.path() / "own.sql", false},
        {"another file", dir.path() / "weekly.sql", false},
        {"the file of another kind of task", dir.path() / "copy.sql", false},
        {"a name only set for one same file", dir.path() / "folder.sql", false},
    };
    for (const auto& c : cases) {
        // The editing task's id, 7, is passed, so its own entry in the list is not compared with
        // its own file.
        const std::wstring note = SharedFixedFileNote(tasks, 7, W(c.file));
        EXPECT_EQ(note.starts_with(named), c.noted) << c.what << ": " << tw::WideToUtf8(note);
        // A note is empty exactly when no other task is named, so the empty string is the sign of
        // no clash.
        EXPECT_EQ(note.empty(), !c.noted) << c.what;
    }
    // Editing task 8 with its own file gives no note: the task is left out by its id, whatever its
    // name.
    EXPECT_EQ(SharedFixedFileNote(tasks, 8, W(dir.path() / "nightly.sql")), L"");  // the editor of that task
}

TEST(BackupFilesPage, SaysWhenTheFolderAndPatternAreAnotherTasks) {
    const tw::test::TempDir dir;
    std::filesystem::create_directories(dir.path() / "shared");
    // Every task here is of type 0 on host "db" in the new-files mode, so the cases differ only in
    // folder, pattern, id and name.
    const auto task = [&](int id, const std::wstring& name, const std::wstring& pattern, const char* folder) {
        TTask t;
        t.ID = id;
        t.Name = name;
        t.Type = 0;
        t.SourceServer.Host = L"db";
        t.BackupFilesOptions.DataToNew = 0;
        t.BackupFilesOptions.DataToNewPath = W(dir.path() / folder);
        t.BackupFilesOptions.SplitFileWithNoNameFormat = pattern;
        return t;
    };
    // Task 8 names its files by database alone, so another task with that pattern in that folder
    // writes the same names; task 9's pattern holds the task name, which keeps its files apart
    // from the task named "Own".
    const std::vector<TTask> tasks = {
        task(8, L"Nightly shop", L"%DATABASE%", "shared"),
        task(9, L"Named", L"%TASKNAME%_%DATE%", "shared"),
    };
    const struct {
        const char* what;
        TTask own;
        const char* folder;
        bool noted;
    } cases[] = {
        {"the same folder and database names", task(7, L"Own", L"%DATABASE%", "shared"), "shared", true},
        {"written another way", task(7, L"Own", L"%DATABASE%", "shared"), "shared/./", true},
        {"another folder", task(7, L"Own", L"%DATABASE%", "own"), "own", false},
        {"the task's own name in the pattern", task(7, L"Own", L"%TASKNAME%_%DATE%", "shared"), "shared", false},
        {"the editor of that task", task(8, L"Nightly shop", L"%DATABASE%", "shared"), "shared", false},
    };
    for (const auto& c : cases) {
        // The folder comes from the edit's text, not from the task, so "shared/./" is compared as
        // written and must still match "shared".
        const std::wstring note = SharedNewFilesNote(tasks, c.own, W(dir.path() / c.folder));
        EXPECT_EQ(note.find(L"the task \"Nightly shop\"") != std::wstring::npos, c.noted)
            << c.what << ": " << tw::WideToUtf8(note);
        EXPECT_EQ(note.empty(), !c.noted) << c.what;
    }
}

TEST(UploadPage, MethodHostAndSubject) {
    TBackupFilesOptions empty;
    TBackupFilesOptions set;
    set.FtpConnect.Host = L"ftp.example";
    set.Email.Subject = L"Backup";
    struct Case {
        std::initializer_list<int> Checked;
        const TBackupFilesOptions* Options;
        int FocusOrZero;
    };
    // In the first case IDC_UPLOAD is off, so the chosen methods and the empty options are never
    // checked. With it on, choosing no method fails on the FTP box even with settings present, and
    // a chosen method with empty options fails on its settings button.
    const Case cases[] = {
        {{IDC_UPLOAD_FTP, IDC_UPLOAD_MAIL}, &empty, 0},  // not uploading: nothing checked
        {{IDC_UPLOAD}, &set, IDC_UPLOAD_FTP},
        {{IDC_UPLOAD, IDC_UPLOAD_FTP}, &empty, IDC_FTP_SETTINGS},
        {{IDC_UPLOAD, IDC_UPLOAD_MAIL}, &empty, IDC_MAIL_SETTINGS},
        {{IDC_UPLOAD, IDC_UPLOAD_FTP, IDC_UPLOAD_MAIL}, &set, 0},
    };
    for (const Case& c : cases) {
        // The page has no edits: the upload check reads only its boxes and the options passed in.
        const TCheckResult result = CheckUploadPage(Page(c.Checked, {}), *c.Options);
        EXPECT_EQ(result ? result->FocusId : 0, c.FocusOrZero);
    }
}

TEST(SqlPages, ScriptSplitAsTheRunnerReceivesIt) {
    struct Case {
        std::wstring Script;
        std::vector<std::wstring> Statements;
    };
    // A ";" inside quotes stays in its statement, each closing ";" is dropped, text after the last
    // ";" is kept with its line breaks, non-ASCII text passes unchanged, and a DELIMITER line
    // switches the separator, so the ";" in the procedure body stays while the DELIMITER lines
    // themselves are dropped.
    const Case cases[] = {
        {L"INSERT INTO t VALUES (1); INSERT INTO t VALUES (';'); SELECT 2",  // one line, each statement alone
         {L"INSERT INTO t VALUES (1)", L"INSERT INTO t VALUES (';')", L"SELECT 2"}},
        {L"SELECT 1;\nSELECT\n 2", {L"SELECT 1", L"SELECT\n 2"}},  // the last without ";" kept, its lines too
        {L"INSERT INTO t VALUES ('Grüße €');\n", {L"INSERT INTO t VALUES ('Grüße €')"}},
        {L"DELIMITER //\nCREATE PROCEDURE p() BEGIN SELECT 1; END//\nDELIMITER ;\nCALL p();",
         {L"CREATE PROCEDURE p() BEGIN SELECT 1; END", L"CALL p()"}},
    };
    for (const Case& c : cases) EXPECT_EQ(SplitScriptStatements(c.Script), c.Statements) << tw::WideToUtf8(c.Script);
}

TEST(SqlPages, EmptyBoxesByChoice) {
    // The script page fails on an empty box with this message.
    EXPECT_EQ(CheckEnterSqlPage(Page({}, {{IDC_SQL_BEGIN, L""}}))->Message, L"Please enter the SQL Script.");
    struct Case {
        std::initializer_list<int> Checked;
        int FocusOrZero;
    };
    // IDC_USE_SQL turns the script run on and each *_USE box asks for its text; with both boxes
    // empty the begin box is reported first, and with no box in use the empty pair passes.
    const Case cases[] = {
        {{IDC_SQL_BEGIN_USE, IDC_SQL_END_USE}, 0},  // no script run: empty boxes pass
        {{IDC_USE_SQL, IDC_SQL_BEGIN_USE, IDC_SQL_END_USE}, IDC_SQL_BEGIN},
        {{IDC_USE_SQL, IDC_SQL_END_USE}, IDC_SQL_END},
        {{IDC_USE_SQL}, 0},
    };
    for (const Case& c : cases) {
        const TCheckResult result = CheckExecuteSqlPage(Page(c.Checked, {{IDC_SQL_BEGIN, L""}, {IDC_SQL_END, L""}}));
        EXPECT_EQ(result ? result->FocusId : 0, c.FocusOrZero);
    }
    // With the begin text filled the check goes on to the end box, so its message names the After
    // ending.
    const TCheckResult after = CheckExecuteSqlPage(
        Page({IDC_USE_SQL, IDC_SQL_BEGIN_USE, IDC_SQL_END_USE}, {{IDC_SQL_BEGIN, L"x"}, {IDC_SQL_END, L""}}));
    EXPECT_EQ(after->Message, L"Please enter the After ending.");
}

TEST(SchedulerPage, EachKindAndTheOccurrences) {
    TSchedulerData good;
    // One bit set in the weekday mask, which the weekly check needs; noWeekday clears it.
    good.WeekWhatDayOfWeek = 0x20;
    // One bit set in the day-of-month mask; badMonthly clears it.
    good.MonthlyDayOfMonth32 = 1 << 30;
    // Each copy below spoils one kind's field and keeps the rest of good, so only that kind's
    // check can fail.
    TSchedulerData noWeekday = good;
    noWeekday.WeekWhatDayOfWeek = 0;
    TSchedulerData badDaily = good;
    badDaily.DailyDays = 0;
    TSchedulerData badMonthly = good;
    badMonthly.MonthlyDayOfMonth32 = 0;
    TSchedulerData badMinutes = good;
    // 100000 minutes is refused when Minutely is chosen, yet the same data passes when Daily is:
    // only the checked kind's fields are read.
    badMinutes.MinutelyMinutes = 100000;
    struct Case {
        std::initializer_list<int> Checked;
        const TSchedulerData* Schedule;
        std::wstring Occurrences;
        int FocusOrZero;
        std::wstring Message;
    };
    // Occurrences are read only with IDC_END_AFTER on and only when IDC_RUN_SCHEDULED is on; their
    // range is 1 to 99999, so "" and 100000 fail on the occurrences edit while 99999 passes.
    const Case cases[] = {
        {{IDC_WEEKLY, IDC_END_AFTER}, &noWeekday, L"", 0, L""},  // manual: nothing checked
        {{IDC_RUN_SCHEDULED, IDC_WEEKLY}, &noWeekday, L"1", IDC_WEEKLY_SETTINGS, L"Please set the Weekly Settings."},
        {{IDC_RUN_SCHEDULED, IDC_DAILY}, &badDaily, L"1", IDC_DAILY_SETTINGS, L"Please set the Daily Settings."},
        {{IDC_RUN_SCHEDULED, IDC_MONTHLY},
         &badMonthly,
         L"1",
         IDC_MONTHLY_SETTINGS,
         L"Please set the Monthly Settings."},
        {{IDC_RUN_SCHEDULED, IDC_MINUTELY},
         &badMinutes,
         L"1",
         IDC_MINUTELY_SETTINGS,
         L"Please set the Minutely Settings."},
        {{IDC_RUN_SCHEDULED, IDC_DAILY}, &badMinutes, L"", 0, L""},  // only the checked kind counts
        {{IDC_RUN_SCHEDULED, IDC_DAILY, IDC_END_AFTER},
         &good,
         L"",
         IDC_OCCURRENCES,
         L"Please enter a number between 1 and 99999 into occurrences."},
        {{IDC_RUN_SCHEDULED, IDC_DAILY, IDC_END_AFTER},
         &good,
         L"100000",
         IDC_OCCURRENCES,
         L"Please enter a number between 1 and 99999 into occurrences."},
        {{IDC_RUN_SCHEDULED, IDC_WEEKLY, IDC_END_AFTER}, &good, L"99999", 0, L""},
    };
    for (const Case& c : cases) {
        const TCheckResult result =
            CheckSchedulerPage(Page(c.Checked, {{IDC_OCCURRENCES, c.Occurrences}}), *c.Schedule);
        EXPECT_EQ(result ? result->FocusId : 0, c.FocusOrZero);
        // A pass has no message, so its focus compares as 0 and its message as "".
        EXPECT_EQ(result ? result->Message : L"", c.Message);
    }
}

}  // namespace

namespace {

TEST(SqlPages, FilesAppendedAsTheyAre) {
    tw::test::TempDir dir;
    // a.sql ends without a line break, so the next file's text continues its last line.
    tw::test::WriteFileBytes(dir.path() / "a.sql", "SELECT 1;\nSELECT");
    // b.sql opens with the UTF-8 byte order mark, which is not appended; its other bytes are read
    // as UTF-8, giving 'ä'.
    tw::test::WriteFileBytes(dir.path() / "b.sql", "\xEF\xBB\xBF 'ä';\n");
    std::wstring text;
    ASSERT_TRUE(AppendScriptFile(text, W(dir.path() / "a.sql")));
    ASSERT_TRUE(AppendScriptFile(text, W(dir.path() / "b.sql")));
    EXPECT_EQ(text, L"SELECT 1;\nSELECT 'ä';\n");
    // The joined text splits like any script: "SELECT" from a.sql and " 'ä'" from b.sql form one
    // statement.
    EXPECT_EQ(SplitScriptStatements(text), (std::vector<std::wstring>{L"SELECT 1", L"SELECT 'ä'"}));
    // A missing file and a folder both return false and leave the text as it was, as the last line
    // shows.
    EXPECT_FALSE(AppendScriptFile(text, W(dir.path() / "missing.sql")));
    std::filesystem::create_directory(dir.path() / "folder.sql");
    EXPECT_FALSE(AppendScriptFile(text, W(dir.path() / "folder.sql")));
    EXPECT_EQ(text, L"SELECT 1;\nSELECT 'ä';\n");
}

}  // namespace

namespace {

TEST(SchedulerPage, AnotherDayKeepsTheTimeOfDay) {
    std::tm local{};
    local.tm_year = 2026 - 1900;
    local.tm_mon = 2;
    local.tm_mday = 20;
    local.tm_hour = 7;
    local.tm_min = 5;
    local.tm_sec = 9;
    // -1 lets mktime decide whether daylight time is in force on that date.
    local.tm_isdst = -1;
    const std::int64_t stored = std::mktime(&local);
    // WithDate takes the month counting from 1, so 11 is November and reads back as tm_mon 10,
    // while tm_mon 2 above is March.
    const std::time_t moved = static_cast<std::time_t>(WithDate(stored, 2026, 11, 2));
    std::tm after{};
    localtime_r(&moved, &after);
    // The date changes and the local time 07:05:09 stays, which a fixed count of seconds would
    // miss where the zone's offset differs between March 20 and November 2.
    EXPECT_EQ(after.tm_year, 2026 - 1900);
    EXPECT_EQ(after.tm_mon, 10);
    EXPECT_EQ(after.tm_mday, 2);
    EXPECT_EQ(after.tm_hour, 7);
    EXPECT_EQ(after.tm_min, 5);
    EXPECT_EQ(after.tm_sec, 9);
}

}  // namespace
