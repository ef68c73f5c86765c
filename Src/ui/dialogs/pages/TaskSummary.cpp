/*
 * Builds the plain-text summary of a task. CSummary collects heading and value entries with CRLF
 * line ends and a four-space indent. BuildTaskSummary writes the name and type, the entries for
 * the task's type, and the SQL scripts for backup and restore tasks. It then adds the schedule
 * and, when the task is scheduled and facts.Now is set, the first run time. Counts of databases
 * and objects come from the task's selection, with objects filled in from facts.Loaded for
 * databases listed by name only.
 */
#include "ui/dialogs/pages/TaskSummary.h"

#include <array>
#include <cstdio>
#include <string>
#include <vector>

#include "core/records/BackupKinds.h"
#include "core/records/TaskType.h"
#include "core/text/TextHelpers.h"
#include "execution/delivery/RemoteTransfer.h"
#include "execution/schedule/NextRunCalculation.h"
#include "ui/dialogs/options/CompressionChoice.h"
#include "ui/dialogs/pages/RestoreReadNotes.h"
#include "ui/dialogs/schedule/ScheduleMasks.h"

namespace {

constexpr wchar_t kEnd[] = L"\r\n";
constexpr wchar_t kIndent[] = L"    ";

class CSummary {
public:
    // A heading, its indented value and an empty line.
    void Entry(const std::wstring& heading, const std::wstring& value) {
        // Entry(L"Task name:", L"Nightly") adds "Task name:\r\n    Nightly\r\n\r\n".
        text_ += heading + kEnd + kIndent + value + kEnd + kEnd;
    }
    // A heading and already indented lines.
    void RawEntry(const std::wstring& heading, const std::wstring& lines) {
        text_ += heading + kEnd + lines + kEnd + kEnd;
    }
    // The text is moved out, so Take is meant to be called once, at the end.
    std::wstring Take() { return std::move(text_); }

private:
    std::wstring text_;
};

// The number of files the run reads, and which of them it reads besides or in place of the
// chosen ones.
std::wstring RestoreFilesLines(const std::vector<TBackupFileItem>& chosen) {
    const TRestoreReadPlan plan = PlanRestoreReads(chosen);
    // A broken plan counts every chosen file; otherwise only the files the plan reads are counted.
    // Each note goes on its own indented line.
    const std::size_t count = plan.Broken ? chosen.size() : plan.Read.size();
    std::wstring lines = kIndent + std::to_wstring(count) + L" file(s)";
    for (const std::wstring& note : RestoreReadNotes(plan)) lines += kEnd + std::wstring(kIndent) + note;
    return lines;
}

std::wstring HostAndPort(const TConnection& connection) {
    // A host "db" with port 3306 gives "db:3306".
    return connection.Host + L":" + std::to_wstring(connection.Port);
}

bool ListsNoObject(const TDatabaseItem& database) {
    return database.arrTableList.empty() && database.arrViewList.empty() && database.arrTriggerList.empty() &&
           database.arrStoredProcedures.empty() && database.arrFunctions.empty() && database.arrEvents.empty();
}

// Objects count only inside databases that are partly or wholly selected, and then every
// object not marked "none".
int CountObjects(const std::vector<TDatabaseObjectItem>& objects) {
    int count = 0;
    // State 1 is skipped and every other state counts: states {0, 1, 2} give 2.
    for (const auto& object : objects) count += object.SelectState != 1 ? 1 : 0;
    return count;
}

// A database the task lists by name only counts with the objects read for it.
const TDatabaseItem& WithObjects(const TDatabaseItem& database, const TSummaryFacts& facts) {
    // Only a state-3 database with no listed objects is replaced, by the first loaded entry of the
    // same name. Without one, it counts zero objects.
    if (database.SelectState != 3 || !ListsNoObject(database)) return database;
    for (const TDatabaseItem& loaded : facts.Loaded) {
        if (loaded.Name == database.Name) return loaded;
    }
    return database;
}

std::wstring CountsLine(const TBackupOptions& options, const TSummaryFacts& facts) {
    std::array<int, 7> counts{};
    for (const auto& listed : options.arrDatabase) {
        // Databases with state 0 or 1 add nothing, neither to the database count in counts[0] nor
        // to the object counts.
        if (listed.SelectState <= 1) continue;
        const TDatabaseItem& database = WithObjects(listed, facts);
        ++counts[0];
        counts[1] += CountObjects(database.arrTableList);
        counts[2] += CountObjects(database.arrViewList);
        counts[3] += CountObjects(database.arrTriggerList);
        counts[4] += CountObjects(database.arrStoredProcedures);
        counts[5] += CountObjects(database.arrFunctions);
        counts[6] += CountObjects(database.arrEvents);
    }
    constexpr std::array<const wchar_t*, 7> kWords{L" database(s), ", L" table(s), ",     L" view(s), ",
                                                   L" trigger(s), ",  L" procedure(s), ", L" function(s), ",
                                                   L" event(s)"};
    std::wstring line = kIndent;
    // Counts {2, 5, 0, ...} give "    2 database(s), 5 table(s), 0 view(s), ..." with no comma
    // after the last word.
    for (std::size_t i = 0; i < counts.size(); ++i) line += std::to_wstring(counts[i]) + kWords[i];
    if (!facts.NotCounted.empty()) {
        line +=
            kEnd + std::wstring(kIndent) + L"The objects of some databases could not be counted: " + facts.NotCounted;
    }
    return line;
}

std::wstring ClockText(std::int64_t hms) {
    // The stored value is split into hour and minute, and the time is shown as "HH:MM" with
    // leading zeros.
    const TClockChoice clock = ClockChoiceOf(hms);
    wchar_t text[8];
    std::swprintf(text, 8, L"%02d:%02d", clock.Hour, clock.Minute);
    return text;
}

std::wstring ScheduleText(const TTask& task) {
    // "Manually" is decided before the type is read, whatever type is stored.
    if (task.UseScheduler == 0) return L"Manually";
    const TSchedulerData& data = task.SchedulerData;
    switch (data.SchedulerType) {
        case 0:
            return L"No Recurrences";
        case 1:
            return L"Minutely, every " + std::to_wstring(data.MinutelyMinutes) + L" minute(s)";
        case 2:
            return L"Daily at " + ClockText(data.DailyHMS);
        case 3:
            return L"Weekly at " + ClockText(data.WeeklyHMS);
        case 4:
            return L"Monthly at " + ClockText(data.MonthlyHMS);
        case 5:
            return L"Yearly at " + ClockText(data.YearlyHMS);
        default:
            return L"Error";
    }
}

std::wstring CompressionText(const TCompress& compress) {
    // Format 1 is GZIP alone, with no level or encryption shown, and every other format is
    // described as ZIP.
    if (compress.CompressFormat == 1) return L"GZIP";
    constexpr std::array<const wchar_t*, 4> kEncryption{L"ZIP password", L"WinZip AES 128", L"WinZip AES 192",
                                                        L"WinZip AES 256"};
    std::wstring text = L"ZIP, level " + std::to_wstring(compress.Level);
    if (compress.UseEncrypt != 0) {
        const int index = EncryptionIndexOf(compress);
        text += L", encrypted with ";
        // An encryption index outside the four names falls back to the first one.
        text += index >= 0 && index < static_cast<int>(kEncryption.size())
                    ? kEncryption[static_cast<std::size_t>(index)]
                    : kEncryption[0];
    } else {
        text += L", not encrypted";
    }
    if (compress.SelfExtracting != 0) text += L", self-extracting";
    return text;
}

// The first line of a script, and a mark that more follows.
std::wstring FirstLine(const std::wstring& script) {
    // Leading blank lines and spaces are skipped. "\n  SELECT 1;\nSELECT 2;" gives "SELECT 1;
    // ...", while "SELECT 1;\n\n" gives "SELECT 1;" with no mark.
    const auto start = script.find_first_not_of(L" \t\r\n");
    if (start == std::wstring::npos) return L"(empty)";
    const auto end = script.find_first_of(L"\r\n", start);
    std::wstring line = script.substr(start, end == std::wstring::npos ? std::wstring::npos : end - start);
    if (end != std::wstring::npos && script.find_first_not_of(L" \t\r\n", end) != std::wstring::npos) line += L" ...";
    return line;
}

std::wstring ScriptsText(const TTask& task) {
    std::wstring lines;
    // A script is shown only when both the master switch and its own switch are on.
    if (task.UseSQLCmd != 0 && task.UseSQLCmdBegin != 0)
        lines += kIndent + (L"Before starting: " + FirstLine(task.SQLCmdBegin));
    if (task.UseSQLCmd != 0 && task.UseSQLCmdEnd != 0) {
        if (!lines.empty()) lines += kEnd;
        lines += kIndent + (L"After ending: " + FirstLine(task.SQLCmdEnd));
    }
    return lines.empty() ? kIndent + std::wstring(L"None") : lines;
}

std::wstring JoinedNames(const std::vector<std::wstring>& names) {
    std::wstring text;
    // For {"a", "b"} the result is "a, b", with no leading separator.
    for (const std::wstring& name : names) text += (text.empty() ? L"" : L", ") + name;
    return text;
}

std::vector<std::wstring> ChosenDatabases(const TBackupOptions& options) {
    std::vector<std::wstring> names;
    for (const TDatabaseItem& database : options.arrDatabase) {
        // States above 1 are the partly or wholly selected databases, the same ones CountsLine
        // counts.
        if (database.SelectState > 1) names.push_back(database.Name);
    }
    return names;
}

// What a copy or restore writes over on its target: a user who picks the wrong server learns
// it here, before Finish.
std::wstring OverwrittenText(const TTask& task) {
    if (IntoOneDatabase(TaskTypeOf(task.Type))) {
        // A new database is named with the note that it may be created, while an existing one is
        // named alone.
        const std::wstring& name = task.ToDestinationNewDB == 1 ? task.DestNewDBName : task.DestCurDBName;
        return name + (task.ToDestinationNewDB == 1 ? L" (created when it does not exist)" : L"");
    }
    if (TaskTypeOf(task.Type) == TaskType::RestoreFromFiles) {
        const std::vector<std::wstring> names = ChosenDatabases(task.BackupOptions);
        // With no database chosen, or with NotUseAllSoureFile at 0, the text names every database
        // in the files instead of a list.
        return names.empty() || task.NotUseAllSoureFile == 0 ? std::wstring(L"Every database the backup files hold")
                                                             : JoinedNames(names);
    }
    return JoinedNames(ChosenDatabases(task.BackupOptions));
}

// Whether each run backs up whole, or a full backup starts a chain of the changes after it.
std::wstring BackupKindText(const TBackupOptions& options) {
    const BackupType type = BackupTypeOf(options.BackupType);
    // Full returns here, and both chain kinds fall through to the shared wording below.
    switch (type) {
        case BackupType::Full:
            return L"Full backup on every run";
        case BackupType::Incremental:
        case BackupType::Differential:
            break;
    }
    const bool incremental = type == BackupType::Incremental;
    const bool onlyFirst =
        (incremental ? options.OnlyFirstFullBackupByIncremental : options.OnlyFirstFullBackupByDifferential) != 0;
    const int times = incremental ? options.FullBackupTimesByIncremental : options.FullBackupTimesByDifferential;
    const std::wstring kind = incremental ? L"Incremental: " : L"Differential: ";
    const std::wstring changes =
        incremental ? L"the changes since the run before" : L"the changes since the full backup";
    if (onlyFirst) return kind + L"a full backup on the first run, then " + changes;
    // Incremental with 3 runs gives "Incremental: a full backup, then 3 run(s) of the changes
    // since the run before, then a full backup again".
    return kind + L"a full backup, then " + std::to_wstring(times) + L" run(s) of " + changes +
           L", then a full backup again";
}

std::wstring FolderText(const TBackupFilesOptions& files) {
    std::wstring text = files.DataToNewPath;
    // The second line carries its own indent, because Entry indents only the first line of a
    // value.
    if (files.SplitFileWith != 0) text += kEnd + std::wstring(kIndent) + L"One file per database";
    return text;
}

std::wstring UploadText(const TBackupFilesOptions& files) {
    const TFTPConnect& ftp = files.FtpConnect;
    const wchar_t* protocol = tw::ProtocolName(tw::ProtocolOf(ftp));
    // The value reads as the protocol name followed by " host:port", with the remote folder
    // appended only when one is set.
    std::wstring text = protocol + (L" " + ftp.Host + L":" + std::to_wstring(ftp.Port));
    if (!ftp.RemoteFloder.empty()) text += L", folder " + ftp.RemoteFloder;
    return text;
}

std::wstring MailText(const TBackupFilesOptions& files) {
    std::vector<std::wstring> addresses;
    // The To, CC and BCC recipients are joined into one list in that order.
    for (const auto* list : {&files.Email.ToList, &files.Email.CCList, &files.Email.BCCList})
        for (const TMailRecipient& recipient : *list) addresses.push_back(recipient.Address);
    return L"To " + JoinedNames(addresses) + L" through " + files.SMTP.Host + L":" + std::to_wstring(files.SMTP.Port);
}

// Where the files go after the run, and whether the local ones stay.
void DeliveryEntries(CSummary& summary, const TBackupFilesOptions& files) {
    // Nothing is shown unless upload is on and at least one method is on, so the
    // delete-after-sending note never appears without a way of sending.
    if (files.UseUpload == 0 || (files.UseFTP == 0 && files.UseSMTP == 0)) return;
    if (files.UseFTP != 0) summary.Entry(L"Upload:", UploadText(files));
    if (files.UseSMTP != 0) summary.Entry(L"Mail:", MailText(files));
    if (files.DeleteFileAfterUploaded != 0)
        summary.Entry(L"After sending:", L"The local backup files are deleted once sent");
}

void ServerToServer(CSummary& summary, const TTask& task, const wchar_t* informationHeading,
                    const TSummaryFacts& facts) {
    summary.Entry(L"Source MySQL server:", HostAndPort(task.SourceServer));
    // The heading varies with the task: backups and restores count the same selection under
    // different words.
    summary.RawEntry(informationHeading, CountsLine(task.BackupOptions, facts));
    summary.Entry(L"Destination MySQL server:", HostAndPort(task.DestinationServer));
    summary.Entry(L"Databases overwritten on the destination server:", OverwrittenText(task));
}

}  // namespace

// These are the databases whose objects WithObjects looks up in facts.Loaded by name: state 3 with
// every object list empty.
std::vector<std::wstring> DatabasesListedByNameOnly(const TBackupOptions& options) {
    std::vector<std::wstring> names;
    for (const TDatabaseItem& database : options.arrDatabase) {
        if (database.SelectState == 3 && ListsNoObject(database)) names.push_back(database.Name);
    }
    return names;
}

namespace {

// The entries of the task's type.
void TypeEntries(CSummary& summary, TaskType type, const TTask& task, const TSummaryFacts& facts) {
    switch (type) {
        case TaskType::BackupToFiles:
            summary.Entry(L"Source MySQL server:", HostAndPort(task.SourceServer));
            summary.RawEntry(L"Backup information:", CountsLine(task.BackupOptions, facts));
            summary.Entry(L"Backup kind:", BackupKindText(task.BackupOptions));
            // DataToNew 1 is the one fixed file; any other value writes new files into a folder.
            if (task.BackupFilesOptions.DataToNew == 1) {
                summary.Entry(L"To file:", task.BackupFilesOptions.DataToSameFilePath);
            } else {
                summary.Entry(L"To folder:", FolderText(task.BackupFilesOptions));
            }
            summary.Entry(L"Compression:", task.BackupFilesOptions.UseCompress != 0
                                               ? CompressionText(task.BackupFilesOptions.Compress)
                                               : std::wstring(L"None"));
            DeliveryEntries(summary, task.BackupFilesOptions);
            break;
        case TaskType::BackupToServer:
            ServerToServer(summary, task, L"Backup information:", facts);
            summary.Entry(L"Backup kind:", BackupKindText(task.BackupOptions));
            break;
        case TaskType::BackupToDatabase:
            ServerToServer(summary, task, L"Backup information:", facts);
            break;
        case TaskType::RestoreFromFiles:
            // A restore from files has no source server, so its source entry is the list of files
            // it reads.
            summary.RawEntry(L"Backup Files:", RestoreFilesLines(task.SoureBackupList));
            summary.Entry(L"MySQL server:", HostAndPort(task.DestinationServer));
            summary.Entry(L"Databases overwritten on the MySQL server:", OverwrittenText(task));
            break;
        case TaskType::RestoreFromServer:
        case TaskType::RestoreFromDatabase:
            ServerToServer(summary, task, L"Restore information:", facts);
            break;
        case TaskType::SqlScript:
            summary.Entry(L"MySQL server:", HostAndPort(task.SourceServer));
            // The count is of the statements already stored in SQLStatements.
            summary.RawEntry(L"SQL script:", kIndent + std::to_wstring(task.SQLStatements.size()) + L" statement(s)");
            break;
    }
}

}  // namespace

std::wstring BuildTaskSummary(const TTask& task, const std::wstring& typeName, const TSummaryFacts& facts) {
    CSummary summary;
    summary.Entry(L"Task name:", task.Name);
    summary.Entry(L"Task type:", typeName);
    const std::optional<TaskType> type = TaskTypeOf(task.Type);
    // A type that cannot be resolved gets only the name and type entries.
    if (type) TypeEntries(summary, *type, task, facts);
    if (IsBackupTask(type) || IsRestoreTask(type)) summary.RawEntry(L"SQL scripts:", ScriptsText(task));
    std::wstring text = summary.Take();
    // The schedule is appended after Take without the trailing blank line, so the text ends
    // without one when no first run follows.
    text += std::wstring(L"Task schedule:") + kEnd + kIndent + ScheduleText(task) + kEnd;
    // The first run appears only for a scheduled task with a positive Now, and a next run time of
    // zero or less is shown as "None".
    if (task.UseScheduler != 0 && facts.Now > 0) {
        const std::int64_t first = CScheduleCalculator::NextRunTime(facts.Now, task.SchedulerData);
        std::wstring when;
        if (first > 0) FormatDisplayTime(when, first);
        text += kEnd + std::wstring(L"First run:") + kEnd + kIndent + (first > 0 ? when : L"None") + kEnd;
    }
    return text;
}
