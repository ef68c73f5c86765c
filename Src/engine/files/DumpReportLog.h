// The run-log lines of a dump's reports, shared by the receiver that writes a dump to files and
// the receivers that copy it into a server: the same events and failures, told in backup or in
// restore wording.
#pragma once

#include <optional>
#include <string>

#include "core/records/OptionsRecords.h"

namespace tw {

enum class DumpWording { Backup, Restore };

// Where the report lines of one receiver go and how they read.
struct DumpReportLog {
    TLogEntry* Entry = nullptr;
    std::wstring* ErrorText = nullptr;  // error lines are appended here too, when given
    DumpWording Wording = DumpWording::Backup;
    // The line of a failure that has no text of its own (a session setting the server refused).
    const wchar_t* SettingFailure = L"";
};

// The text of a report widened for the log, or nothing when the code is none of the dump's
// events and failures.
std::optional<std::wstring> DumpReportText(int code, const std::string& text);

// Posts the line of a dump event and follows the database and object the event names. The file
// events, and whether the database is forgotten at its end, differ per receiver: they are left
// to the caller.
void LogDumpEvent(const DumpReportLog& log, int code, const std::wstring& text, std::wstring& databaseName,
                  std::wstring& objectName);

// Posts the error line of a dump failure, naming the database or object being dumped, followed
// by the server's reason when one is given.
void LogDumpFailure(const DumpReportLog& log, int code, const std::wstring& text, const std::wstring& databaseName,
                    const std::wstring& objectName, const std::wstring& reason = {});

}  // namespace tw
