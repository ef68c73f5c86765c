/*
 * Builds the wizard's closing summary as text. CSummary collects entries, each made of a heading
 * line, an indented value and a blank line. The task's type picks which server, count and target
 * entries follow the name and type. A schedule line without a trailing blank line ends the text.
 * Counts come from walking the backup options' databases and their object lists.
 */
#include "ui/dialogs/TaskSummary.h"

#include <array>
#include <string>
#include <vector>

namespace {

constexpr wchar_t kEnd[] = L"\r\n";
constexpr wchar_t kIndent[] = L"    ";

class CSummary {
public:
    // A heading, its indented value and an empty line.
    void Entry(const std::wstring& heading, const std::wstring& value) {
        text_ += heading + kEnd + kIndent + value + kEnd + kEnd;
    }
    // A heading and an already indented line.
    void RawEntry(const std::wstring& heading, const std::wstring& line) { text_ += heading + kEnd + line + kEnd + kEnd; }
    // Moves the collected text out rather than copying it.
    std::wstring Take() { return std::move(text_); }

private:
    std::wstring text_;
};

std::wstring HostAndPort(const TConnection& connection) {
    return connection.Host + L":" + std::to_wstring(connection.Port);
}

// Objects count only inside databases that are partly or wholly selected, and then every
// object not marked "none".
int CountObjects(const std::vector<TDatabaseObjectItem>& objects) {
    int count = 0;
    for (const auto& object : objects) count += object.SelectState != 1 ? 1 : 0;
    return count;
}

std::wstring CountsLine(const TBackupOptions& options) {
    // Slot 0 counts databases, and slots 1 to 6 count each kind of object, in the same order as
    // kWords below.
    std::array<int, 7> counts{};
    for (const auto& database : options.arrDatabase) {
        // States 0 and 1 skip the database and all its objects. For example, a state-2 database
        // with three tables, one of them in state 1, adds 1 database and 2 tables.
        if (database.SelectState <= 1) continue;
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
    // Every kind is listed even at zero, e.g. "    2 database(s), 5 table(s), 0 view(s), " and so
    // on, and the last entry, events, has no trailing comma.
    for (std::size_t i = 0; i < counts.size(); ++i) line += std::to_wstring(counts[i]) + kWords[i];
    return line;
}

std::wstring ScheduleWord(const TTask& task) {
    if (task.UseScheduler == 0) return L"Manually";
    constexpr std::array<const wchar_t*, 6> kWords{L"No Recurrences", L"Minutely", L"Daily",
                                                   L"Weekly",         L"Monthly",  L"Yearly"};
    const int type = task.SchedulerData.SchedulerType;
    // Any type outside 0 to 5 gives "Error" instead of indexing past the table.
    return type >= 0 && type < static_cast<int>(kWords.size()) ? kWords[static_cast<std::size_t>(type)] : L"Error";
}

// Shared by the four server-to-server types, which differ only in the heading of the counts entry.
void ServerToServer(CSummary& summary, const TTask& task, const wchar_t* informationHeading) {
    summary.Entry(L"Source MySQL server:", HostAndPort(task.SourceServer));
    summary.RawEntry(informationHeading, CountsLine(task.BackupOptions));
    summary.Entry(L"Destination MySQL server:", HostAndPort(task.DestinationServer));
}

}  // namespace

std::wstring BuildTaskSummary(const TTask& task, const std::wstring& typeName) {
    CSummary summary;
    summary.Entry(L"Task name:", task.Name);
    summary.Entry(L"Task type:", typeName);
    switch (task.Type) {
    case 0:
        summary.Entry(L"Source MySQL server:", HostAndPort(task.SourceServer));
        summary.RawEntry(L"Backup information:", CountsLine(task.BackupOptions));
        // A DataToNew of 1 shows the single-file path; any other value shows the folder path.
        if (task.BackupFilesOptions.DataToNew == 1) {
            summary.Entry(L"To file:", task.BackupFilesOptions.DataToSameFilePath);
        } else {
            summary.Entry(L"To folder:", task.BackupFilesOptions.DataToNewPath);
        }
        break;
    case 1:
    case 2: ServerToServer(summary, task, L"Backup information:"); break;
    case 3:
        // Only the number of listed backup files is shown, not their names.
        summary.RawEntry(L"Backup Files:",
                         kIndent + std::to_wstring(task.SoureBackupList.size()) + L" file(s)");
        summary.Entry(L"MySQL server:", HostAndPort(task.DestinationServer));
        break;
    case 4:
    case 5: ServerToServer(summary, task, L"Restore information:"); break;
    case 6:
        summary.Entry(L"MySQL server:", HostAndPort(task.SourceServer));
        summary.RawEntry(L"SQL script:", kIndent + std::to_wstring(task.SQLStatements.size()) + L" statement(s)");
        break;
    // Other types get only the name and type entries before the schedule.
    default: break;
    }
    std::wstring text = summary.Take();
    // Appended directly rather than through Entry, so the text ends with a single "\r\n" and no
    // blank line.
    text += std::wstring(L"Task schedule:") + kEnd + kIndent + ScheduleWord(task) + kEnd;
    return text;
}
