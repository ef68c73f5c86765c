// What the dump and restore receivers share: the stop request taken from the thread's queue,
// the pause between statements, the progress of a task, the selection filter of statements
// and the form in which a statement may appear in a log line.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

#include "core/records/OptionsRecords.h"
#include "core/records/SelectionRecords.h"
#include "core/records/TaskRecord.h"

class CSqlScriptParser;

namespace tw {

// Takes the first message of the calling thread's queue; true when it was WM_STOP_THREAD.
// Any other message is dropped: no other message is posted to a thread that runs a dump.
bool TakeStopRequest();
// Whether a receiver has seen a stop: `cancelled` already set, or a stop request taken now
// (which sets it). Once stopped, a receiver takes nothing more, and the failures of the
// statements the stop cut short are no failures of the run.
bool StopSeen(int& cancelled);

// Sleeps `milliseconds` (the run's pause between statements; none when 0). A message arriving
// meanwhile (a stop request) ends the pause early and stays queued for the next stop check.
void PauseBetweenStatements(int milliseconds);

// The terminator the engine appends to each generated statement, as a task's advanced
// settings define it: their LinesTerminated decoded, or carriage return and line feed.
std::wstring TaskLineTerminator(const TAdvancedSettings& settings);

// The percent truncated toward zero; when it differs from lastPercent it goes into the item's
// Progress, the change is signalled and lastPercent keeps it. A percent that is not a number
// (an empty total) changes nothing.
void UpdateTaskPercent(CTaskListItem* item, double percent, int& lastPercent);

// DoneSteps / TotalSteps as a percent, or NaN while the total is not above 0.
double StepPercent(int doneSteps, int totalSteps);

// Follows a dump's progress report: DUMP_PROGRESS_TOTAL sets the total of steps,
// DUMP_PROGRESS_STEP adds the steps done and moves the item's percent.
void FollowDumpProgress(CTaskListItem* item, int kind, int n, int& totalSteps, int& doneSteps, int& lastPercent);

// A statement that changes only the session (SET, transaction control, XA, savepoints).
bool IsSessionStatement(std::string_view statement);
// A command of the script reader, not of the server: a DELIMITER line or the character-set
// command "/*!\C name */".
bool IsScriptReaderCommand(std::string_view statement);

// The selection filter of statements. Classifies the statement with the parser (so that the
// parser's catalogue and current database follow the statements) and answers true when it
// is to be dropped: it cannot be placed, or what it names is not selected. A statement that
// names nothing belongs to the database of the last USE: after a USE of an unselected
// database, a TRUNCATE, RENAME or CALL would otherwise run in the previous database. Session
// statements (SET, transaction control) and the script reader's own commands (DELIMITER, the
// character-set command) are kept wherever they stand.
// A BINLOG statement of row events is dropped only when none of the tables it names is
// selected (one that names none, a format description, is kept). Names are compared as the
// parser's Reading says the server compares them.
bool IsStatementFilteredOut(CSqlScriptParser& parser, const std::string& statement, const TBackupOptions& options,
                            int takeDefaults);
// Whether the rows of a table (names as the server's bytes) are selected, names compared as
// that server does.
bool IsRowTableSelected(const std::string& database, const std::string& table, const TBackupOptions& options,
                        int takeDefaults, NameCase names);

// Every quoted literal after IDENTIFIED or PASSWORD replaced by '***', so that a statement
// that creates an account or sets a password never carries the password into a log line.
std::string MaskQuotedPasswords(std::string_view statement);

// A statement as it appears in a log line: passwords masked, widened by the code page 437
// rule and cut to the log length.
std::wstring StatementForLog(std::string_view statement);
// The error line of a statement the destination refused: the statement as StatementForLog
// gives it, the server's error number and its message.
std::wstring StatementFailureLine(std::string_view statement, unsigned number, const std::string& message);

// Whether a server's error for a BINLOG statement says that the user may not replay row
// events, and the line that tells the user which privilege that takes.
bool IsReplayPrivilegeRefusal(unsigned number);
std::wstring ReplayPrivilegeLine();
// The server's reason as error lines give it: Error NO. n "message".
std::wstring ServerReason(unsigned number, const std::string& message);
// The line followed by "Reason: " and the system's or a peer's own text of what failed; the line
// alone when there is no reason.
std::wstring WithReason(std::wstring line, std::wstring_view reason);
// The system's text of an errno value.
std::wstring SystemErrorText(int error);

// PostTaskLogLine at level 1, its returned line appended to the error text (when given).
void PostErrorLine(TLogEntry* entry, std::wstring* errorText, const std::wstring& text);
// PostTaskLogLine at level 0.
void PostGeneralLine(TLogEntry* entry, const std::wstring& text);

// A printf-like replacement of each "%s" (in order) and of "%d"; enough for the log texts.
std::wstring FormatLogText(std::wstring_view pattern, std::initializer_list<std::wstring> values);

}  // namespace tw
