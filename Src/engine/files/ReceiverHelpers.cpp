/*
 * Helpers shared by the dump and restore receivers. Stop checks take the thread's next message.
 * Progress turns step counts or percents into a whole-number Progress that is signalled only when
 * it changes. The statement filter classifies each statement through the parser, so the parser's
 * current database and catalogue keep following the script. Log lines are shaped here: a statement
 * is cut to its head, its quoted passwords are masked, and it is widened by the code page 437 rule
 * before TruncateForLog. The line builders substitute their values with FormatLogText.
 */
#include "engine/files/ReceiverHelpers.h"

#include <errmsg.h>

#include <cctype>
#include <cmath>
#include <limits>
#include <system_error>

#include "core/program/LogQueue.h"
#include "core/text/TextHelpers.h"
#include "engine/binlog/BinlogRowStatement.h"
#include "engine/connection/ReadSilence.h"
#include "engine/dump/session/MySQLCallBackBase.h"
#include "engine/script/ScriptReaderCommands.h"
#include "engine/script/SqlScriptParser.h"
#include "engine/text/SqlTokenReader.h"
#include "platform/TextCodec.h"
#include "platform/ThreadRegistry.h"
#include "platform/Wait.h"

namespace tw {

bool TakeStopRequest() {
    ThreadMessage message;
    return PeekThreadMessage(message, true) && message.message == WM_STOP_THREAD;
}

bool StopSeen(int& cancelled) {
    // cancelled latches. Once it is nonzero, the queue is not read again, so any later message
    // stays queued.
    if (cancelled == 0 && TakeStopRequest()) cancelled = 1;
    return cancelled != 0;
}

void PauseBetweenStatements(int milliseconds) {
    // Zero and negative delays return at once, so a negative value never reaches the unsigned
    // sleep.
    if (milliseconds > 0) SleepInterruptible(static_cast<unsigned>(milliseconds));
}

std::wstring TaskLineTerminator(const TAdvancedSettings& settings) {
    // When UseLinesTerminated is off, CR LF is used whatever LinesTerminated holds.
    return settings.UseLinesTerminated ? UnescapeText(settings.LinesTerminated) : std::wstring(L"\r\n");
}

double StepPercent(int doneSteps, int totalSteps) {
    // Returning NaN here, instead of dividing by zero, lets UpdateTaskPercent ignore steps
    // reported before DUMP_PROGRESS_TOTAL.
    if (totalSteps <= 0) return std::numeric_limits<double>::quiet_NaN();
    // For example, 3 of 8 steps gives 37.5. Nothing clamps the result, so steps past the total
    // give more than 100.
    return static_cast<double>(doneSteps) / static_cast<double>(totalSteps) * 100.0;
}

void FollowDumpProgress(CTaskListItem* item, int kind, int n, int& totalSteps, int& doneSteps, int& lastPercent) {
    // Kinds other than these two are ignored. A second TOTAL replaces the total but leaves
    // doneSteps as it is.
    if (kind == DUMP_PROGRESS_TOTAL) {
        totalSteps = n;
    } else if (kind == DUMP_PROGRESS_STEP) {
        doneSteps += n;
        UpdateTaskPercent(item, StepPercent(doneSteps, totalSteps), lastPercent);
    }
}

void UpdateTaskPercent(CTaskListItem* item, double percent, int& lastPercent) {
    // NaN and infinities are both dropped, because isfinite rejects them.
    if (!std::isfinite(percent)) return;
    // For example, 37.9 becomes 37, so the item moves and a status signal goes out only when a new
    // whole percent is reached.
    const int whole = static_cast<int>(std::trunc(percent));
    if (whole == lastPercent) return;
    // With a null item the change is still signalled and lastPercent still updated.
    if (item) item->Progress = whole;
    SignalTaskStatusChanged();
    lastPercent = whole;
}

// Statements that change only the session and are needed wherever they stand in a script:
// transaction boundaries (XA and savepoints too) must stay paired whatever is chosen.
bool IsSessionStatement(std::string_view statement) {
    SqlTokenReader reader(statement);
    // Only the first token is compared with the list; the words after it are not looked at.
    const SqlToken first = reader.Next();
    for (const std::string_view word :
         {"SET", "BEGIN", "START", "COMMIT", "ROLLBACK", "UNLOCK", "XA", "SAVEPOINT", "RELEASE"})
        if (first.IsWord(word)) return true;
    return false;
}

bool IsScriptReaderCommand(std::string_view statement) {
    // Leading blanks are skipped so that the DELIMITER and charset checks see the command at
    // offset 0. A blank or empty statement is no reader command.
    const size_t start = statement.find_first_not_of(" \t\r\n");
    if (start == std::string_view::npos) return false;
    statement.remove_prefix(start);
    return IsDelimiterCommand(statement) || IsCharsetCommand(statement);
}

bool IsRowTableSelected(const std::string& database, const std::string& table, const TBackupOptions& options,
                        int takeDefaults, NameCase names) {
    // Any nonzero result of IsObjectSelected counts as selected.
    return IsObjectSelected(Cp437ToWide(table), Cp437ToWide(database), OBJECT_KIND_TABLE, options, takeDefaults,
                            names) != 0;
}

bool IsStatementFilteredOut(CSqlScriptParser& parser, const std::string& statement, const TBackupOptions& options,
                            int takeDefaults) {
    const NameCase names = parser.Reading.names;
    // Row events name their own tables; the default database has nothing to do with them.
    if (IsBinlogStatement(statement)) {
        BinlogStatementParts parts;
        // A BINLOG statement that cannot be read, or that names no table, is kept.
        if (!ReadBinlogStatement(statement, parts) || !parts.HasNames) return false;
        for (const BinlogTableName& table : parts.Tables)
            if (IsRowTableSelected(table.Database, table.Table, options, takeDefaults, names)) return false;
        // One selected table is enough to keep the whole statement; only when every named table is
        // unselected is it dropped.
        return true;
    }
    // They frame or read the statements after them, whatever those belong to: judged by the
    // database of the last USE, a frame's opening DELIMITER could be kept and its closing one
    // dropped (a framed USE of an unchosen database between them), and all that followed
    // would run as one statement.
    if (IsScriptReaderCommand(statement)) return false;
    int kind = 0;
    std::string objectName;
    std::string databaseName;
    // Every statement that gets this far is classified first, even one that ends up kept, so the
    // parser's USE tracking and catalogue follow the script. A result of 1 drops the statement
    // before any name is looked at.
    if (parser.ClassifyStatement(kind, objectName, statement, databaseName) == 1) return true;
    if (objectName.empty() && databaseName.empty()) {
        const std::string* current = parser.CurrentDatabaseName();
        // With no USE seen yet there is no database to judge by, so the statement is kept.
        if (!current || IsSessionStatement(statement)) return false;
        // The current database's name is passed as both object and database, with
        // SQL_KIND_DATABASE.
        return IsObjectSelected(Cp437ToWide(*current), Cp437ToWide(*current), SQL_KIND_DATABASE, options, takeDefaults,
                                names) == 0;
    }
    return IsObjectSelected(Cp437ToWide(objectName), Cp437ToWide(databaseName), kind, options, takeDefaults, names) ==
           0;
}

namespace {

// Bytes of 0x80 and above count as word bytes, so a keyword is never matched inside a multibyte
// identifier.
bool IsWordByte(unsigned char c) { return std::isalnum(c) || c == '_' || c == '$' || c >= 0x80; }

bool SameWord(std::string_view word, std::string_view upper) {
    // upper must already be in upper case; only word is folded. Words of a different length never
    // match, so PASSWORD_LOCK_TIME is not PASSWORD.
    if (word.size() != upper.size()) return false;
    for (size_t i = 0; i < word.size(); ++i)
        if (std::toupper(static_cast<unsigned char>(word[i])) != upper[i]) return false;
    return true;
}

// The end of the literal that opens at `from` (one past its closing quote, or the text's end
// when it is not closed), with doubled quotes and backslash escapes inside it.
size_t LiteralEnd(std::string_view text, size_t from) {
    const char quote = text[from];
    size_t i = from + 1;
    while (i < text.size()) {
        // Inside a backtick identifier a backslash is plain text. Elsewhere it skips the next
        // byte, and a skip past the end makes the function return the text's size.
        if (text[i] == '\\' && quote != '`') {
            i += 2;
            continue;
        }
        if (text[i] == quote) {
            // A doubled quote stays inside the literal, so 'it''s' is one literal.
            if (i + 1 < text.size() && text[i + 1] == quote) {
                i += 2;
                continue;
            }
            return i + 1;
        }
        ++i;
    }
    return text.size();
}

}  // namespace

std::string MaskQuotedPasswords(std::string_view statement) {
    std::string out;
    out.reserve(statement.size());
    // Once set, masking stays on for the rest of the statement. Every later quoted literal is
    // masked, not only the first.
    bool masking = false;
    size_t i = 0;
    while (i < statement.size()) {
        const char c = statement[i];
        if (c == '\'' || c == '"' || c == '`') {
            const size_t end = LiteralEnd(statement, i);
            // Backtick identifiers are copied as they are, even while masking.
            if (masking && c != '`') {
                out += c;
                out += "***";
                // The closing quote is written only when the literal was closed. So 'abc' becomes
                // '***', while an unclosed 'abc becomes '***.
                if (end <= statement.size() && end > i + 1 && statement[end - 1] == c) out += c;
            } else {
                out.append(statement.substr(i, end - i));
            }
            i = end;
            continue;
        }
        if (IsWordByte(static_cast<unsigned char>(c))) {
            size_t end = i;
            while (end < statement.size() && IsWordByte(static_cast<unsigned char>(statement[end]))) ++end;
            const std::string_view word = statement.substr(i, end - i);
            // Each word is compared whole, so the check sees identifiers and keywords alike.
            if (SameWord(word, "IDENTIFIED") || SameWord(word, "PASSWORD") || SameWord(word, "OLD_PASSWORD"))
                masking = true;
            out.append(word);
            i = end;
            continue;
        }
        out += c;
        ++i;
    }
    return out;
}

std::wstring StatementForLog(std::string_view statement) {
    // Only the head of a statement reaches the log; a literal cut here is masked to its end.
    constexpr size_t kHead = 4096;
    // The head is cut before masking, which keeps masking work within kHead bytes whatever the
    // statement's length.
    const std::string masked = MaskQuotedPasswords(statement.substr(0, std::min(statement.size(), kHead)));
    return TruncateForLog(Cp437ToWide(masked));
}

std::wstring StatementFailureLine(std::string_view statement, unsigned number, const std::string& message) {
    return FormatLogText(L"Failed to execute the SQL statement : \"%s\". %s",
                         {StatementForLog(statement), ServerReason(number, message)});
}

bool IsReplayPrivilegeRefusal(unsigned number) {
    // ER_SPECIFIC_ACCESS_DENIED_ERROR: the server names the privileges it wants.
    return number == 1227;
}

std::wstring ReplayPrivilegeLine() {
    return L"The destination server refused to replay the row changes of the backup: the user needs the BINLOG "
           L"REPLAY privilege (MariaDB 10.5.2 and later; SUPER on older servers, BINLOG_ADMIN or SUPER on MySQL).";
}

std::wstring ServerReason(unsigned number, const std::string& message) {
    std::wstring reason = FormatLogText(L"Error NO. %d \"%s\".", {std::to_wstring(number), Cp437ToWide(message)});
    // The library says "lost connection" also when it stopped waiting for a silent server, and
    // "gone away" for every statement sent after that.
    if ((number == CR_SERVER_LOST || number == CR_SERVER_GONE_ERROR) && ReadSilenceSeconds() != 0)
        reason += L" " + ReadSilenceText();
    return reason;
}

std::wstring WithReason(std::wstring line, std::wstring_view reason) {
    // Trailing CR, LF and spaces are trimmed so the period check sees the last real character. For
    // example, "denied\r\n" gives " Reason: denied.".
    while (!reason.empty() && (reason.back() == L'\n' || reason.back() == L'\r' || reason.back() == L' '))
        reason.remove_suffix(1);
    if (reason.empty()) return line;
    line += L" Reason: ";
    line += reason;
    if (reason.back() != L'.' && reason.back() != L'!') line += L'.';
    return line;
}

std::wstring SystemErrorText(int error) { return Utf8ToWide(std::generic_category().message(error)); }

void PostErrorLine(TLogEntry* entry, std::wstring* errorText, const std::wstring& text) {
    TLogEntry scratch;
    // With no entry, a local scratch entry takes the post, so callers may pass null.
    const std::wstring line = PostTaskLogLine(entry ? *entry : scratch, 1, text);
    if (errorText) errorText->append(line);
}

void PostGeneralLine(TLogEntry* entry, const std::wstring& text) {
    TLogEntry scratch;
    PostTaskLogLine(entry ? *entry : scratch, 0, text);
}

std::wstring FormatLogText(std::wstring_view pattern, std::initializer_list<std::wstring> values) {
    std::wstring out;
    auto next = values.begin();
    // %s and %d are treated alike. Once the values run out, the remaining markers are copied
    // literally, and extra values are ignored. "%%" is not special.
    for (size_t i = 0; i < pattern.size(); ++i) {
        if (pattern[i] == L'%' && i + 1 < pattern.size() && (pattern[i + 1] == L's' || pattern[i + 1] == L'd') &&
            next != values.end()) {
            out += *next++;
            ++i;
            continue;
        }
        out += pattern[i];
    }
    return out;
}

}  // namespace tw
