// The SQL statements a task runs on its server before its main work and after it.
#pragma once

#include <string>

#include "core/records/OptionsRecords.h"

class CMySQLEngine;

// Execute every terminated statement of the script on the connected engine, in order; a
// failed statement becomes an error line (appended to errorText) and the next one runs.
// 0 when every statement was tried, 2 when a stop request cancelled the run.
int RunBeforeScript(CMySQLEngine& engine, const std::wstring& script, std::wstring& errorText, TLogEntry& target);
int RunAfterScript(CMySQLEngine& engine, const std::wstring& script, std::wstring& errorText, TLogEntry& target);

namespace tw {

// How the log names statement `number` (counted from 1): "1st", "2nd", "3rd", then "4th",
// "11th", "21th", "22th": the log lines have always numbered them so.
std::wstring StatementOrdinal(int number);

// The log line of a statement that failed: its ordinal and its text cut for the log.
std::wstring FailedStatementLine(int number, const std::wstring& statementForLog);

}  // namespace tw
