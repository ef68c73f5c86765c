/*
 * Runs a task's SQL script before or after its main work: the script is split into terminated
 * statements, their count is logged, and each statement is executed in turn with the configured
 * pause. A failed statement becomes an error line and the loop goes on. A stop request, checked
 * before each statement and again after a failure, returns 2. StatementOrdinal and
 * FailedStatementLine word the failure line, which the script task's runner uses too.
 */
#include "execution/runners/ScriptsBeforeAfter.h"

#include <string>
#include <vector>

#include "engine/dump/MySQLEngine.h"
#include "engine/files/ReceiverHelpers.h"
#include "engine/script/SqlScriptParser.h"
#include "execution/runners/RunnerSupport.h"
#include "platform/TextCodec.h"

namespace {

// The terminated statements of the script, split as the stock client splits it with the
// session's reading of literals; text after the last delimiter is not one.
std::vector<std::string> SplitScript(const std::wstring& script, CMySQLEngine& engine) {
    CSqlScriptParser parser;
    parser.Reset();
    // Without a handle the parser keeps its default reading of quoted literals.
    if (MYSQL* handle = engine.GetHandle()) parser.Quoting = tw::QuotingOfServerStatus(handle->server_status);
    parser.SplitText(nullptr, tw::WideToCp437(script) + "\n");
    std::vector<std::string> statements;
    parser.TakeStatements(statements);
    parser.Reset();
    return statements;
}

int RunScript(const wchar_t* firstLine, CMySQLEngine& engine, const std::wstring& script, std::wstring& errorText,
              TLogEntry& target) {
    const std::vector<std::string> statements = SplitScript(script, engine);
    tw::PostGeneralLine(&target, tw::FormatLogText(firstLine, {std::to_wstring(statements.size())}));
    const int delay = tw::OptionStatementDelay();
    int succeeded = 0;
    for (std::size_t i = 0; i < statements.size(); ++i) {
        // A cancel returns without the closing success line and leaves the engine connected;
        // disconnecting is the caller's part.
        if (tw::TakeStopRequest()) return 2;
        // Execute returns 0 on success; any other value counts as a failure.
        if (engine.Execute(std::string_view(statements[i]), 1, 0) == 0) {
            ++succeeded;
        } else {
            // A stop ends the connection under a running statement: that is a cancel.
            if (tw::TakeStopRequest()) return 2;
            tw::PostErrorLine(&target, &errorText,
                              tw::FailedStatementLine(static_cast<int>(i) + 1, tw::StatementForLog(statements[i])));
        }
        // The pause follows every statement, failed ones and the last one included.
        tw::PauseBetweenStatements(delay);
    }
    tw::PostGeneralLine(&target,
                        tw::FormatLogText(L"Successfully executed: %d statement(s).", {std::to_wstring(succeeded)}));
    // Failed statements still give 0; they show only as error lines and in errorText. For example,
    // 5 statements with 2 failing log "Successfully executed: 3 statement(s)."
    return 0;
}

}  // namespace

int RunBeforeScript(CMySQLEngine& engine, const std::wstring& script, std::wstring& errorText, TLogEntry& target) {
    return RunScript(L"Executing the MySQL script before running: %d statements...", engine, script, errorText, target);
}

int RunAfterScript(CMySQLEngine& engine, const std::wstring& script, std::wstring& errorText, TLogEntry& target) {
    return RunScript(L"Executing the MySQL script after running: %d statements...", engine, script, errorText, target);
}

namespace tw {

std::wstring StatementOrdinal(int number) {
    // Only exactly 1, 2 and 3 get their own suffix; any other number, 0 and negatives included,
    // takes "th".
    const wchar_t* suffix = number == 1 ? L"st" : number == 2 ? L"nd" : number == 3 ? L"rd" : L"th";
    return std::to_wstring(number) + suffix;
}

std::wstring FailedStatementLine(int number, const std::wstring& statementForLog) {
    return FormatLogText(L"Failed to execute the SQL statement (%s): \"%s\".",
                         {StatementOrdinal(number), statementForLog});
}

}  // namespace tw
