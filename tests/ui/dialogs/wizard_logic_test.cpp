// The wizard's rules without a window: the walk through each type's pages, the step in the
// caption, the defaults a new task gets, the name checks and the summary before Finish.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/text/TextHelpers.h"
#include "platform/TextCodec.h"
#include "support/TestSupport.h"
#include "ui/dialogs/pages/TaskNameCheck.h"
#include "ui/dialogs/pages/TaskSummary.h"
#include "ui/dialogs/pages/WizardNavigator.h"
#include "ui/dialogs/pages/WizardPageTable.h"
#include "ui/dialogs/schedule/ScheduleMasks.h"
#include "ui/dialogs/wizard/WizardDefaults.h"

namespace {

// One walk through a type's pages, forward with Next and back with Back, in the shape the table of
// cases compares.
struct TWalk {
    std::vector<int> forward;         // page ids Next shows, from the first page to the last
    std::vector<int> backward;        // page ids Back shows, from the last page to the first
    std::vector<std::wstring> steps;  // "number/count" per page shown by Next, "" on the first
    std::vector<bool> finish;         // Next reads Finish
};

// The navigator gets the flag as a callable rather than a value. Next(-1) gives the first page and
// the loop stops when Next returns PageCount, the index past the last page; the first page has no
// step, so with nine pages the others read 1/8 to 8/8.
TWalk Walk(int type, int notUseAll) {
    const CWizardNavigator navigator(kTaskTypes[type], [notUseAll] { return notUseAll; });
    TWalk walk;
    int last = -1;
    for (int page = navigator.Next(-1); page < navigator.PageCount(); page = navigator.Next(page)) {
        walk.forward.push_back(navigator.PageId(page));
        walk.steps.push_back(page == 0 ? L""
                                       : std::to_wstring(navigator.StepNumber(page)) + L"/" +
                                             std::to_wstring(navigator.StepCount()));
        walk.finish.push_back(navigator.IsLastPage(page));
        last = page;
    }
    walk.backward.push_back(navigator.PageId(last));
    // The Back walk goes from the last page shown down to page 0; it must be the forward walk
    // reversed, so Back never skips or adds a page.
    for (int page = last; page > 0;) {
        page = navigator.Back(page);
        walk.backward.push_back(navigator.PageId(page));
    }
    return walk;
}

TEST(WizardNavigator, EveryTypeWalksItsPagesForwardAndBack) {
    struct Case {
        int type, notUseAll;
        std::vector<int> pages;
        std::vector<std::wstring> steps;
    };
    // Page ids per type and flag: types 1 and 4 share one path, types 2 and 5 another, type 3
    // takes page 226 instead of 248 when the flag is 1, and type 6 has six pages, so its steps run
    // 1/5 to 5/5.
    const Case cases[] = {
        {0,
         0,
         {210, 211, 212, 215, 216, 217, 218, 219, 220},
         {L"", L"1/8", L"2/8", L"3/8", L"4/8", L"5/8", L"6/8", L"7/8", L"8/8"}},
        {1, 0, {210, 211, 212, 215, 221, 218, 219, 220}, {L"", L"1/7", L"2/7", L"3/7", L"4/7", L"5/7", L"6/7", L"7/7"}},
        {4, 0, {210, 211, 212, 215, 221, 218, 219, 220}, {L"", L"1/7", L"2/7", L"3/7", L"4/7", L"5/7", L"6/7", L"7/7"}},
        {2, 0, {210, 211, 222, 224, 223, 218, 219, 220}, {L"", L"1/7", L"2/7", L"3/7", L"4/7", L"5/7", L"6/7", L"7/7"}},
        {5, 0, {210, 211, 222, 224, 223, 218, 219, 220}, {L"", L"1/7", L"2/7", L"3/7", L"4/7", L"5/7", L"6/7", L"7/7"}},
        {3, 0, {210, 211, 225, 248, 221, 218, 219, 220}, {L"", L"1/7", L"2/7", L"3/7", L"4/7", L"5/7", L"6/7", L"7/7"}},
        {3, 1, {210, 211, 225, 226, 221, 218, 219, 220}, {L"", L"1/7", L"2/7", L"3/7", L"4/7", L"5/7", L"6/7", L"7/7"}},
        {6, 0, {210, 211, 212, 227, 219, 220}, {L"", L"1/5", L"2/5", L"3/5", L"4/5", L"5/5"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("type " + std::to_string(c.type) + " flag " + std::to_string(c.notUseAll));
        const TWalk walk = Walk(c.type, c.notUseAll);
        EXPECT_EQ(walk.forward, c.pages);
        EXPECT_EQ(walk.backward, std::vector<int>(c.pages.rbegin(), c.pages.rend()));
        EXPECT_EQ(walk.steps, c.steps);
        // Only the last page reads Finish.
        std::vector<bool> finish(c.pages.size(), false);
        finish.back() = true;
        EXPECT_EQ(walk.finish, finish);
    }
}

TEST(WizardNavigator, NextPastTheSummaryFinishesAndBackStopsAtTheFirstPage) {
    const CWizardNavigator navigator(TaskType::SqlScript, [] { return 0; });
    // Next from the last index returns PageCount, which the walk above takes as the end; Back from
    // page 0 stays on page 0.
    EXPECT_EQ(navigator.Next(navigator.PageCount() - 1), navigator.PageCount());
    EXPECT_EQ(navigator.Back(0), 0);
}

TEST(WizardDefaults, NewTaskIsNumberedAfterEveryTaskAndAPreparedOneKeepsItsChoices) {
    TOptions options;
    options.DataPath = L"/home/u/Tarnwell/";
    options.FTPConnect.Host = L"ftp.example";

    TTask fresh;
    fresh.BackupFilesOptions.DataToNewPath = L"stale";
    // The count passed in is 3 and the name is "Task 4": the number is one past the count, which
    // here includes a deleted task. The stale folder is replaced by the data path, the fixed file
    // is that path plus "Backup.sql", and the FTP host is copied from the options.
    ApplyWizardDefaults(fresh, TaskType::BackupToFiles, options, 3);  // three tasks, one of them deleted
    EXPECT_EQ(fresh.Name, L"Task 4");
    EXPECT_EQ(fresh.Type, 0);
    EXPECT_EQ(fresh.BackupFilesOptions.DataToNewPath, L"/home/u/Tarnwell/");
    EXPECT_EQ(fresh.BackupFilesOptions.DataToSameFilePath, L"/home/u/Tarnwell/Backup.sql");
    EXPECT_EQ(fresh.BackupFilesOptions.FtpConnect.Host, L"ftp.example");
    // Without its closing "/", the folder gets one: the file is inside it, not beside it.
    TTask plain;
    // "/data" gets its "/" before the file name; the data path is set back afterwards for the
    // prepared task.
    options.DataPath = L"/data";
    ApplyWizardDefaults(plain, TaskType::BackupToFiles, options, 0);
    EXPECT_EQ(plain.BackupFilesOptions.DataToSameFilePath, L"/data/Backup.sql");
    options.DataPath = L"/home/u/Tarnwell/";

    TTask prepared;
    prepared.Name = L"Recovery of shop";
    prepared.Type = 0;
    prepared.SoureBackupList.resize(2);
    prepared.SoureBackupList[0].FullPath = L"/b/shop.sql";
    prepared.DestinationServer.Host = L"db.example";
    // A prepared task keeps its name, source files and destination, yet its type is still set from
    // the chosen one, RestoreFromFiles giving 3, and its FTP host is still filled from the
    // options.
    ApplyWizardDefaults(prepared, TaskType::RestoreFromFiles, options, 9);
    EXPECT_EQ(prepared.Name, L"Recovery of shop");
    EXPECT_EQ(prepared.Type, 3);
    ASSERT_EQ(prepared.SoureBackupList.size(), 2u);
    EXPECT_EQ(prepared.SoureBackupList[0].FullPath, L"/b/shop.sql");
    EXPECT_EQ(prepared.DestinationServer.Host, L"db.example");
    EXPECT_EQ(prepared.BackupFilesOptions.FtpConnect.Host, L"ftp.example");
}

TEST(WizardDefaults, NewSchedulesStartAtLocalMidnightInEveryZone) {
    // Each zone in turn: behind UTC, ahead of it, half an hour off the hour, and UTC itself.
    for (const char* zone : {"America/New_York", "Europe/Berlin", "Asia/Kolkata", "UTC"}) {
        SCOPED_TRACE(zone);
        const tw::test::ZoneScope scope(zone);
        TTask fresh;
        ApplyWizardDefaults(fresh, TaskType::BackupToFiles, TOptions{}, 0);
        const TSchedulerData& data = fresh.SchedulerData;
        // All four time fields read back as 00:00 through ClockChoiceOf in every zone, so the
        // default is local midnight, not one fixed UTC value.
        for (const std::int64_t hms : {data.DailyHMS, data.WeeklyHMS, data.MonthlyHMS, data.YearlyHMS}) {
            const TClockChoice clock = ClockChoiceOf(hms);
            EXPECT_EQ(clock.Hour, 0);
            EXPECT_EQ(clock.Minute, 0);
        }
        // A time the prepared task holds is its own.
        TTask prepared;
        // The prepared 07:05 is kept although the defaults are applied after it.
        prepared.SchedulerData.DailyHMS = tw::test::LocalClock(1970, 1, 1, 7, 5);
        ApplyWizardDefaults(prepared, TaskType::RestoreFromFiles, TOptions{}, 0);
        EXPECT_EQ(ClockChoiceOf(prepared.SchedulerData.DailyHMS).Hour, 7);
    }
}

TEST(TaskNameCheck, OtherTasksNamesInAnyCaseAreTakenAndEmptyComesAfterTheDuplicateCheck) {
    // Task 7 "Nightly", task 9 (deleted) "Old", task 11 "" (read from an old file).
    const auto find = [](const std::wstring& name) {
        // find stands for the lookup of a task by name: it lowers the case, returns the owning
        // task's id, and -1 when no task has the name; the empty name belongs to task 11.
        std::wstring lower;
        for (wchar_t c : name) lower += static_cast<wchar_t>(towlower(c));
        if (lower == L"nightly") return 7;
        if (lower == L"old") return 9;
        if (lower.empty()) return 11;
        return -1;
    };
    struct Case {
        const wchar_t* name;
        int edited;
        TTaskNameCheck expected;
    };
    // A name is Taken when find returns an id other than the edited task's, in any case and for a
    // deleted task too, while the task's own name passes. The empty name is Taken while task 11
    // holds it and Empty only when editing 11, so the duplicate check comes first.
    const Case cases[] = {
        {L"NIGHTLY", -1, TTaskNameCheck::Taken},   {L"old", -1, TTaskNameCheck::Taken},
        {L"nightly", 7, TTaskNameCheck::Accepted}, {L"Old", 7, TTaskNameCheck::Taken},
        {L"Weekly", -1, TTaskNameCheck::Accepted}, {L"", -1, TTaskNameCheck::Taken},
        {L"", 11, TTaskNameCheck::Empty},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CheckTaskName(c.name, c.edited, find), c.expected) << c.name << " " << c.edited;
    }
    const auto none = [](const std::wstring&) { return -1; };
    // With no task holding the empty name, it fails as Empty.
    EXPECT_EQ(CheckTaskName(L"", -1, none), TTaskNameCheck::Empty);
}

// An object item with only its selection state set.
TDatabaseObjectItem Object(int state) {
    TDatabaseObjectItem object;
    object.SelectState = state;
    return object;
}

TEST(TaskSummary, BackupToFilesCountsOnlySelectedDatabasesAndTheirObjects) {
    TTask task;
    task.Name = L"Nightly";
    task.Type = 0;
    task.SourceServer.Host = L"db.example";
    task.SourceServer.Port = 3307;
    TDatabaseItem shop;  // partly selected: its unselected table is left out
    // SelectState 1 leaves a database or an object out, while 2, 3 and crm's untouched state
    // count. Traced: shop's tables in states 3 and 2 plus crm's one make 3 tables, shop's two
    // procedures make 2, and "skipped" adds neither a database nor its two tables, so 2 databases.
    shop.SelectState = 2;
    shop.arrTableList = {Object(3), Object(1), Object(2)};
    shop.arrViewList = {Object(3)};
    shop.arrTriggerList = {Object(3)};
    shop.arrStoredProcedures = {Object(3), Object(3)};
    shop.arrFunctions = {Object(3)};
    shop.arrEvents = {Object(3)};
    TDatabaseItem skipped;  // not selected: its marked objects add nothing
    skipped.SelectState = 1;
    skipped.arrTableList = {Object(3), Object(3)};
    TDatabaseItem crm;
    crm.arrTableList = {Object(3)};
    task.BackupOptions.arrDatabase = {shop, skipped, crm};
    task.BackupFilesOptions.DataToNewPath = L"/home/u/backups";

    // Each section is a title line and its value indented four spaces, ended by CRLF and a blank
    // line, the last section without the blank line; with DataToNew 0 the folder is named.
    EXPECT_EQ(
        BuildTaskSummary(task, L"Back up to SQL files"),
        L"Task name:\r\n    Nightly\r\n\r\n"
        L"Task type:\r\n    Back up to SQL files\r\n\r\n"
        L"Source MySQL server:\r\n    db.example:3307\r\n\r\n"
        L"Backup information:\r\n"
        L"    2 database(s), 3 table(s), 1 view(s), 1 trigger(s), 2 procedure(s), 1 function(s), 1 event(s)\r\n\r\n"
        L"Backup kind:\r\n    Full backup on every run\r\n\r\n"
        L"To folder:\r\n    /home/u/backups\r\n\r\n"
        L"Compression:\r\n    None\r\n\r\n"
        L"SQL scripts:\r\n    None\r\n\r\n"
        L"Task schedule:\r\n    Manually\r\n");

    // DataToNew 1 turns the line into "To file" with the path kept as given, backslash included;
    // the weekly line takes its time from the untouched WeeklyHMS.
    task.BackupFilesOptions.DataToNew = 1;
    task.BackupFilesOptions.DataToSameFilePath = L"/home/u/backups\\Backup.sql";
    task.UseScheduler = 1;
    task.SchedulerData.SchedulerType = 3;
    const std::wstring summary = BuildTaskSummary(task, L"");
    EXPECT_NE(summary.find(L"To file:\r\n    /home/u/backups\\Backup.sql\r\n"), std::wstring::npos) << summary;
    EXPECT_TRUE(summary.ends_with(L"Task schedule:\r\n    Weekly at 00:00\r\n")) << summary;
}

// What the first summary left out: the objects of databases chosen whole, compression and its
// encryption, the scripts around the run, when it runs, and what a copy writes over.
TEST(TaskSummary, CountsEveryChosenObjectAndTellsWhatTheRunDoes) {
    const tw::test::ZoneScope zone("Europe/Berlin");
    TTask task;
    task.Name = L"Nightly";
    task.Type = 0;
    TDatabaseItem shop;  // expanded by the user: its objects are in the task
    shop.Name = L"shop";
    shop.arrTableList = {Object(3), Object(3), Object(3)};
    TDatabaseItem crm;  // chosen whole, never expanded: read from the server for the counts
    crm.Name = L"crm";
    TDatabaseItem mysql;  // not chosen
    mysql.Name = L"mysql";
    mysql.SelectState = 1;
    task.BackupOptions.arrDatabase = {shop, crm, mysql};
    // crm is chosen but holds no objects of its own, so it is the only database listed by name for
    // the server to fill in; shop has its tables and mysql is not chosen.
    EXPECT_EQ(DatabasesListedByNameOnly(task.BackupOptions), std::vector<std::wstring>{L"crm"});

    TSummaryFacts facts;
    TDatabaseItem crmRead = crm;
    crmRead.arrTableList = {Object(3), Object(3)};
    crmRead.arrViewList = {Object(3)};
    // The loaded crm brings 2 tables and 1 view, so shop's 3 tables plus 2 make 5. Now is March 2
    // at 10:00, after the BeginDate of March 1.
    facts.Loaded = {crmRead};
    facts.Now = tw::test::LocalClock(2026, 3, 2, 10, 0);
    task.BackupFilesOptions.UseCompress = 1;
    task.BackupFilesOptions.Compress.UseEncrypt = 1;
    task.BackupFilesOptions.Compress.EncryptMethod = 4;
    task.BackupFilesOptions.Compress.Strength = 256;
    task.UseSQLCmd = 1;
    // The begin script has two lines, so the summary shows its first line and "..."; the one-line
    // end script is shown whole.
    task.SQLCmdBegin = L"FLUSH TABLES;\nSET GLOBAL read_only = 1;";
    task.SQLCmdEnd = L"SET GLOBAL read_only = 0;";
    task.UseScheduler = 1;
    task.SchedulerData.SchedulerType = 2;
    task.SchedulerData.DailyHMS = tw::test::LocalClock(1970, 1, 1, 2, 30);
    task.SchedulerData.BeginDate = tw::test::LocalClock(2026, 3, 1);
    std::wstring summary = BuildTaskSummary(task, L"Back up to SQL files", facts);
    for (const wchar_t* line :
         {L"    2 database(s), 5 table(s), 1 view(s), 0 trigger(s)",
          L"Compression:\r\n    ZIP, level 6, encrypted with WinZip AES 256\r\n",
          L"SQL scripts:\r\n    Before starting: FLUSH TABLES; ...\r\n    After ending: SET GLOBAL read_only = 0;\r\n",
          L"Task schedule:\r\n    Daily at 02:30\r\n", L"First run:\r\n    "}) {
        EXPECT_NE(summary.find(line), std::wstring::npos) << tw::WideToUtf8(line) << "\n" << tw::WideToUtf8(summary);
    }
    std::wstring firstRun;
    // From Now, 02:30 on March 2 has already passed, so the first daily run is 02:30 on March 3,
    // formatted with FormatDisplayTime so the expected text matches the summary's form.
    FormatDisplayTime(firstRun, tw::test::LocalClock(2026, 3, 3, 2, 30));
    EXPECT_NE(summary.find(L"First run:\r\n    " + firstRun + L"\r\n"), std::wstring::npos) << tw::WideToUtf8(summary);

    // The server could not be asked: the counts say what they leave out.
    facts.Loaded.clear();
    facts.NotCounted = L"Can't connect to server";
    summary = BuildTaskSummary(task, L"", facts);
    EXPECT_NE(summary.find(L"    2 database(s), 3 table(s)"), std::wstring::npos) << tw::WideToUtf8(summary);
    EXPECT_NE(summary.find(L"could not be counted: Can't connect to server"), std::wstring::npos);

    // A restore names what it writes over.
    task.Type = 4;
    summary = BuildTaskSummary(task, L"");
    EXPECT_NE(summary.find(L"Databases overwritten on the destination server:\r\n    shop, crm\r\n"),
              std::wstring::npos)
        << tw::WideToUtf8(summary);
    task.Type = 5;
    task.DestCurDBName = L"shop_copy";
    EXPECT_NE(BuildTaskSummary(task, L"").find(L"destination server:\r\n    shop_copy\r\n"), std::wstring::npos);
}

// What a backup does beyond its dump: the chain it keeps, the files per database, and where the
// files go after the run.
TEST(TaskSummary, TellsTheBackupKindTheFilesPerDatabaseAndTheirDelivery) {
    TTask files;
    files.Type = 0;
    files.BackupFilesOptions.DataToNewPath = L"/srv/backups";
    // SplitFileWith 1 adds "One file per database" under the folder.
    files.BackupFilesOptions.SplitFileWith = 1;
    TBackupFilesOptions& delivery = files.BackupFilesOptions;
    delivery.UseUpload = 1;
    delivery.UseSMTP = 1;
    delivery.DeleteFileAfterUploaded = 1;
    // FTPType 2 is shown as SFTP, followed by host, port and remote folder.
    delivery.FtpConnect.FTPType = 2;
    delivery.FtpConnect.Host = L"files.example";
    delivery.FtpConnect.Port = 22;
    delivery.FtpConnect.RemoteFloder = L"nightly";
    delivery.SMTP.Host = L"mail.example";
    delivery.SMTP.Port = 587;
    // The mail line lists only addresses, To before CC, with names dropped, and then the mail
    // server with its port.
    delivery.Email.ToList = {{L"Admin", L"admin@example.org"}};
    delivery.Email.CCList = {{L"", L"ops@example.org"}};
    TTask copy;
    copy.Type = 1;
    // BackupType 1 is the incremental chain; with OnlyFirstFullBackupByIncremental 0 a full backup
    // comes again after the 6 runs set in FullBackupTimesByIncremental. This task sets no
    // delivery, so Upload and Mail are absent.
    copy.BackupOptions.BackupType = 1;
    copy.BackupOptions.OnlyFirstFullBackupByIncremental = 0;
    copy.BackupOptions.FullBackupTimesByIncremental = 6;
    TTask differential = files;
    differential.BackupOptions.BackupType = 2;
    TTask notSent = files;
    // Clearing UseUpload removes the Upload, Mail and After sending lines, although UseSMTP and
    // DeleteFileAfterUploaded stay set.
    notSent.BackupFilesOptions.UseUpload = 0;
    TTask toOneDatabase = copy;
    // Type 2 drops the Backup kind line even with the incremental backup type kept.
    toOneDatabase.Type = 2;

    const struct {
        const char* what;
        // The cases hold references to the tasks above, which outlive the array.
        const TTask& task;
        std::vector<const wchar_t*> shown;
        std::vector<const wchar_t*> absent;
    } cases[] = {
        {"files sent by SFTP and mail",
         files,
         {L"Backup kind:\r\n    Full backup on every run\r\n",
          L"To folder:\r\n    /srv/backups\r\n    One file per database\r\n",
          L"Upload:\r\n    SFTP files.example:22, folder nightly\r\n",
          L"Mail:\r\n    To admin@example.org, ops@example.org through mail.example:587\r\n",
          L"After sending:\r\n    The local backup files are deleted once sent\r\n"},
         {}},
        {"a chain to another server",
         copy,
         {L"Backup kind:\r\n    Incremental: a full backup, then 6 run(s) of the changes since the run before, then "
          L"a full backup again\r\n"},
         {L"Upload:", L"Mail:"}},
        {"a differential chain",
         differential,
         {L"Backup kind:\r\n    Differential: a full backup on the first run, then the changes since the full "
          L"backup\r\n"},
         {}},
        {"delivery off", notSent, {}, {L"Upload:", L"Mail:", L"After sending:"}},
        {"a copy into one database keeps no chain", toOneDatabase, {}, {L"Backup kind:"}},
    };
    for (const auto& c : cases) {
        const std::wstring summary = BuildTaskSummary(c.task, L"");
        for (const wchar_t* line : c.shown)
            EXPECT_NE(summary.find(line), std::wstring::npos) << c.what << "\n" << tw::WideToUtf8(summary);
        for (const wchar_t* line : c.absent)
            EXPECT_EQ(summary.find(line), std::wstring::npos) << c.what << "\n" << tw::WideToUtf8(summary);
    }
}

TEST(TaskSummary, ScriptTaskAndTheScheduleWords) {
    TTask task;
    task.Name = L"Purge";
    task.Type = 6;
    task.SourceServer.Host = L"localhost";
    task.SourceServer.Port = 3306;
    task.SQLStatements = {L"DELETE FROM log", L"OPTIMIZE TABLE log", L"SELECT 1"};
    // A script task names its server "MySQL server" and counts its statements instead of listing
    // them.
    EXPECT_EQ(BuildTaskSummary(task, L"Execute SQL script"),
              L"Task name:\r\n    Purge\r\n\r\n"
              L"Task type:\r\n    Execute SQL script\r\n\r\n"
              L"MySQL server:\r\n    localhost:3306\r\n\r\n"
              L"SQL script:\r\n    3 statement(s)\r\n\r\n"
              L"Task schedule:\r\n    Manually\r\n");

    task.UseScheduler = 1;
    const tw::test::ZoneScope zone("America/New_York");
    // All four time fields hold 07:05, so each kind's word reads its own field the same way;
    // Minutely, with its field untouched, reads 60 minutes, and types outside 0 to 5 read "Error".
    task.SchedulerData.DailyHMS = task.SchedulerData.WeeklyHMS = task.SchedulerData.MonthlyHMS =
        task.SchedulerData.YearlyHMS = tw::test::LocalClock(1970, 1, 2, 7, 5);
    const std::pair<int, const wchar_t*> words[] = {{0, L"No Recurrences"},
                                                    {1, L"Minutely, every 60 minute(s)"},
                                                    {2, L"Daily at 07:05"},
                                                    {3, L"Weekly at 07:05"},
                                                    {4, L"Monthly at 07:05"},
                                                    {5, L"Yearly at 07:05"},
                                                    {6, L"Error"},
                                                    {-1, L"Error"}};
    for (const auto& [type, word] : words) {
        task.SchedulerData.SchedulerType = type;
        EXPECT_TRUE(BuildTaskSummary(task, L"").ends_with(std::wstring(L"    ") + word + L"\r\n")) << type;
    }
}

}  // namespace

namespace {

TEST(WizardTexts, LinesAndTheStepCaption) {
    // A backslash followed by n, written out as two characters, splits lines as a real line break
    // does; text with no break gives one line.
    EXPECT_EQ(TextLines(L"&Next >\\n&Finish"), (std::vector<std::wstring>{L"&Next >", L"&Finish"}));
    EXPECT_EQ(TextLines(L"Title\nDescription"), (std::vector<std::wstring>{L"Title", L"Description"}));
    EXPECT_EQ(TextLines(L"One"), (std::vector<std::wstring>{L"One"}));
    // The pattern's %s and its two %d are filled in order with the type name, the step and the
    // count.
    EXPECT_EQ(FormatStepCaption(L"%s - Step %d of %d", L"Execute SQL script", 2, 5),
              L"Execute SQL script - Step 2 of 5");
    // A type name holding a format sign stays as it is; surplus signs stay too.
    EXPECT_EQ(FormatStepCaption(L"%s %d/%d %d %s", L"100%d", 3, 7), L"100%d 3/7 %d %s");
}

}  // namespace
