/*
 * Checks the backup-file, upload, SQL and scheduler pages and holds small helpers for them. Each
 * Check function reads the page's controls through the form view, together with the task's stored
 * options, and stops at the first failure. It returns either no value or the warning text with the
 * control to focus. The folder helpers create missing folders while they check, so checking a page
 * can create folders on disk. The two Shared notes compare one task's output place with those of
 * the other file-writing tasks. WithDate and CopyKindFields let the scheduler page store picked
 * dates and one kind dialog's settings.
 */
#include "ui/dialogs/pages/TaskPageChecks.h"

#include <ctime>
#include <filesystem>
#include <system_error>

#include "core/records/TaskType.h"
#include "core/text/TextHelpers.h"
#include "engine/text/WideTextHelpers.h"
#include "engine/script/TypedScript.h"
#include "platform/FolderCreation.h"
#include "platform/PathText.h"
#include "platform/TextCodec.h"
#include "res/templates/TaskPageIds.h"

namespace {

bool Checked(const CFormView& view, int id) { return view.GetCheck(id) == kChecked; }

// Both ends are inclusive: 1 and 99999 pass, while 0, negatives and 100000 fail.
bool InRange(int value) { return value >= 1 && value <= 99999; }

TCheckFailure Warn(const std::wstring& text, int id) { return {text, id}; }

}  // namespace

bool EnsureFolder(const std::wstring& text) {
    // Empty text fails before anything is created.
    if (text.empty()) return false;
    std::wstring folder = text;
    // Only one trailing slash is dropped, and never from "/" itself: "/a/b/" becomes "/a/b", while
    // "/" stays the root.
    if (folder.size() > 1 && folder.back() == L'/') folder.pop_back();
    // A regular file of that name is no folder, whatever the creation says.
    return tw::FolderCreationSucceeded(tw::CreateFolderTree(tw::WideToPath(folder))) &&
           std::filesystem::is_directory(tw::WideToPath(folder));
}

bool IsUsableFilePath(const std::wstring& text) {
    // A name with no slash has no folder part and fails.
    const std::size_t slash = text.rfind(L'/');
    if (text.empty() || slash == std::wstring::npos) return false;
    // A slash at position 0 means the root: "/backup.sql" gives folder "/" and name "backup.sql",
    // and "/a/b/" gives folder "/a/b" with an empty name, which passes.
    const std::wstring folder = slash == 0 ? L"/" : text.substr(0, slash);
    if (!EnsureFolder(folder)) return false;
    // The search starts after the last slash, so only the name part is judged, never the folder
    // part.
    return text.find_first_of(L"\\:*?\"<>|", slash + 1) == std::wstring::npos;
}

TCheckResult CheckBackupFilesPage(const CFormView& view, const TBackupFilesOptions& options) {
    // New-files mode needs both a usable folder, which may be created here, and a stored name
    // pattern. The folder is checked first, so it gets the focus when both are missing.
    if (Checked(view, IDC_DATA_TO_NEW)) {
        if (!EnsureFolder(view.GetText(IDC_NEW_FILES_FOLDER)))
            return Warn(L"Please select or enter a valid folder into folder name.", IDC_NEW_FILES_FOLDER);
        if (options.SplitFileWithNoNameFormat.empty())
            return Warn(
                L"Please set the Backup File Settings if you want to Back up databases to the new files every "
                L"time.",
                IDC_BACKUP_FILE_SETTINGS);
    }
    // Each radio is tested on its own state, so the two checks do not depend on each other.
    if (Checked(view, IDC_DATA_TO_SAME) && !IsUsableFilePath(view.GetText(IDC_SAME_FILE_PATH)))
        return Warn(L"Please select or enter a valid file into file name.", IDC_SAME_FILE_PATH);
    return std::nullopt;
}

std::wstring SharedFixedFileNote(const std::vector<TTask>& tasks, int ownId, const std::wstring& path) {
    namespace fs = std::filesystem;
    if (path.empty()) return {};
    // Normalising lets "/a/./b.sql" and "/a/b.sql" match without touching the disk. The error_code
    // overload of equivalent then catches links and returns false for a missing file instead of
    // throwing.
    const fs::path mine = tw::WideToPath(path).lexically_normal();
    for (const TTask& task : tasks) {
        const TBackupFilesOptions& files = task.BackupFilesOptions;
        // The task's own record, types that write no files and tasks outside fixed-file mode
        // (DataToNew 1) are skipped.
        if (task.ID == ownId || !WritesFiles(TaskTypeOf(task.Type)) || files.DataToNew != 1) continue;
        const fs::path theirs = tw::WideToPath(files.DataToSameFilePath).lexically_normal();
        std::error_code error;
        if (theirs != mine && !fs::equivalent(theirs, mine, error)) continue;
        // Only the first clashing task is named.
        return L"This file is already the backup file of the task \"" + task.Name +
               L"\". Two tasks that write one file replace each other's backups: give this task a file of its "
               L"own.";
    }
    return {};
}

namespace {

// The names a task's pattern gives, with the parts that differ between tasks put in.
std::wstring TaskNames(const TTask& task) {
    // With the pattern "%TASKNAME%.sql", tasks named "a" and "b" give different names and do not
    // clash. A fixed pattern such as "dump.sql" gives the same name for both.
    std::wstring names = ReplaceAll(task.BackupFilesOptions.SplitFileWithNoNameFormat, L"%TASKNAME%", task.Name);
    return ReplaceAll(names, L"%HOST%", task.SourceServer.Host);
}

}  // namespace

std::wstring SharedNewFilesNote(const std::vector<TTask>& tasks, const TTask& own, const std::wstring& folder) {
    namespace fs = std::filesystem;
    if (folder.empty()) return {};
    const fs::path mine = tw::WideToPath(folder).lexically_normal();
    const std::wstring names = TaskNames(own);
    for (const TTask& task : tasks) {
        const TBackupFilesOptions& files = task.BackupFilesOptions;
        // Only tasks in new-files mode (DataToNew 0) can clash with a folder.
        if (task.ID == own.ID || !WritesFiles(TaskTypeOf(task.Type)) || files.DataToNew != 0) continue;
        const fs::path theirs = tw::WideToPath(files.DataToNewPath).lexically_normal();
        std::error_code error;
        if (theirs != mine && !fs::equivalent(theirs, mine, error)) continue;
        // Sharing a folder alone is not a clash; the expanded names must also be equal.
        if (TaskNames(task) != names) continue;
        return L"This folder and file name pattern already make the backup files of the task \"" + task.Name +
               L"\". Two tasks that write the same names refuse each other's files: give this task a folder or a "
               L"name pattern of its own.";
    }
    return {};
}

TCheckResult CheckUploadPage(const CFormView& view, const TBackupFilesOptions& options) {
    // When upload is off, nothing on the page is checked.
    if (!Checked(view, IDC_UPLOAD)) return std::nullopt;
    const bool ftp = Checked(view, IDC_UPLOAD_FTP);
    const bool mail = Checked(view, IDC_UPLOAD_MAIL);
    // With neither method chosen, the focus goes to the FTP radio.
    if (!ftp && !mail) return Warn(L"Please set the upload method with FTP or Email server.", IDC_UPLOAD_FTP);
    // FTP settings count as set when a host is stored, and mail settings count as set when a
    // subject is stored.
    if (ftp && options.FtpConnect.Host.empty())
        return Warn(L"Please set the FTP Setting if you want to upload the backup files to an FTP server.",
                    IDC_FTP_SETTINGS);
    if (mail && options.Email.Subject.empty())
        return Warn(L"Please set the Emai setting if you want to send the backup files to an Email box via SMTP.",
                    IDC_MAIL_SETTINGS);
    return std::nullopt;
}

std::vector<std::wstring> SplitScriptStatements(const std::wstring& script) { return tw::SplitTypedScript(script); }

bool AppendScriptFile(std::wstring& text, const std::wstring& path) {
    std::wstring read;
    // A negative result from the reader means failure, and the box's text is then left unchanged.
    if (ReadTextFile(tw::WideToPath(path), read) < 0) return false;
    text += read.c_str();  // up to the terminator the reader counts
    return true;
}

TCheckResult CheckEnterSqlPage(const CFormView& view) { return RequireText(view, IDC_SQL_BEGIN, L"SQL Script"); }

TCheckResult CheckExecuteSqlPage(const CFormView& view) {
    if (!Checked(view, IDC_USE_SQL)) return std::nullopt;
    if (Checked(view, IDC_SQL_BEGIN_USE)) {
        // The before-script is checked first and its failure is returned at once, so only one
        // warning shows at a time.
        if (auto failed = RequireText(view, IDC_SQL_BEGIN, L"Before starting")) return failed;
    }
    if (Checked(view, IDC_SQL_END_USE)) return RequireText(view, IDC_SQL_END, L"After ending");
    return std::nullopt;
}

TCheckResult CheckSchedulerPage(const CFormView& view, const TSchedulerData& s) {
    if (!Checked(view, IDC_RUN_SCHEDULED)) return std::nullopt;
    // The lambda judges the stored settings of a kind, not the controls. For daily, type 0 needs a
    // day count in range and type 1 needs a non-negative DailyWhatDay.
    const auto kindFails = [&s](int kind) {
        switch (kind) {
            case IDC_MINUTELY:
                return !InRange(s.MinutelyMinutes);
            case IDC_DAILY:
                return (s.DailyType == 0 && !InRange(s.DailyDays)) || (s.DailyType == 1 && s.DailyWhatDay < 0);
            case IDC_WEEKLY:
                // For weekly, a WeekWhatDayOfWeek of zero or less fails whatever the type.
                return (s.WeeklyType == 0 && !InRange(s.WeeklyWeeks)) || s.WeekWhatDayOfWeek <= 0;
            case IDC_MONTHLY:
                return (s.MonthlyType == 1 && !InRange(s.MonthlyEveryMonths)) ||
                       (s.MonthlyType == 0 && (!InRange(s.MonthlyMonths) || s.MonthlyDayOfMonth32 <= 0));
            // Any other kind, such as the hidden once radio, has no settings and passes.
            default:
                return false;
        }
    };
    struct TKind {
        int Radio;
        int Settings;
        const wchar_t* Name;
    };
    // The first checked kind whose settings fail gives the warning, and the focus goes to its
    // settings button.
    for (const TKind& kind :
         {TKind{IDC_MINUTELY, IDC_MINUTELY_SETTINGS, L"Minutely"}, TKind{IDC_DAILY, IDC_DAILY_SETTINGS, L"Daily"},
          TKind{IDC_WEEKLY, IDC_WEEKLY_SETTINGS, L"Weekly"}, TKind{IDC_MONTHLY, IDC_MONTHLY_SETTINGS, L"Monthly"}}) {
        if (Checked(view, kind.Radio) && kindFails(kind.Radio))
            return Warn(L"Please set the " + std::wstring(kind.Name) + L" Settings.", kind.Settings);
    }
    // Occurrences are checked only for "end after". The "end at date" choice has nothing checked
    // here.
    if (Checked(view, IDC_END_AFTER)) return RequireNumberInRange(view, IDC_OCCURRENCES, L"occurrences", 1, 99999);
    return std::nullopt;
}

std::int64_t WithDate(std::int64_t stored, int year, int month, int day) {
    const std::time_t before = static_cast<std::time_t>(stored);
    std::tm local{};
    // The stored time is broken into local fields so that its hour, minute and second survive the
    // date change.
    localtime_r(&before, &local);
    local.tm_year = year - 1900;
    local.tm_mon = month - 1;
    local.tm_mday = day;
    // A value of -1 lets mktime decide daylight saving, so a stored 14:30 stays 14:30 on a day in
    // the other season. mktime also normalises the date: day 31 with month 4 becomes the first of
    // May.
    local.tm_isdst = -1;
    return static_cast<std::int64_t>(std::mktime(&local));
}

// Only the fields of the given kind are overwritten, and the other kinds in `to` stay as they
// were. Any kind outside 1 to 4 copies nothing.
void CopyKindFields(int kind, const TSchedulerData& from, TSchedulerData& to) {
    switch (kind) {
        case 1:
            to.MinutelyMinutes = from.MinutelyMinutes;
            break;
        case 2:
            to.DailyType = from.DailyType;
            to.DailyDays = from.DailyDays;
            to.DailyWhatDay = from.DailyWhatDay;
            to.DailyHMS = from.DailyHMS;
            break;
        case 3:
            to.WeeklyType = from.WeeklyType;
            to.WeeklyWeeks = from.WeeklyWeeks;
            to.WeekWhatNumber = from.WeekWhatNumber;
            to.WeekWhatDayOfWeek = from.WeekWhatDayOfWeek;
            to.WeeklyHMS = from.WeeklyHMS;
            break;
        case 4:
            to.MonthlyType = from.MonthlyType;
            to.MonthlyMonths = from.MonthlyMonths;
            to.MonthlyEveryMonths = from.MonthlyEveryMonths;
            to.MonthlyWhatNumberWeek = from.MonthlyWhatNumberWeek;
            to.MonthlyWhatDayOfWeek = from.MonthlyWhatDayOfWeek;
            to.MonthlyDayOfMonth32 = from.MonthlyDayOfMonth32;
            to.MonthlyHMS = from.MonthlyHMS;
            break;
        default:
            break;
    }
}
