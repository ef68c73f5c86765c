#include "execution/runners/SqlScriptRunner.h"

#include "core/program/LogQueue.h"
#include "engine/dump/MySQLEngine.h"
#include "engine/files/ReceiverHelpers.h"
#include "engine/script/TypedScript.h"
#include "execution/runners/RunnerSupport.h"
#include "execution/runners/ScriptsBeforeAfter.h"
#include "execution/runners/TaskThreadParam.h"
#include "platform/TextCodec.h"

namespace {

// The statement as a log line shows it: passwords masked, cut to the log length.
std::wstring StatementForLog(const std::wstring& statement) {
    return TruncateForLog(tw::Utf8ToWide(tw::MaskQuotedPasswords(tw::WideToUtf8(statement))));
}

}  // namespace

int RunExecuteSqlTask(std::wstring& errorText, CTaskManager& /*manager*/, CTaskListItem& item) {
    errorText.clear();
    tw::RunTask run = tw::CopyRunTask(item);
    const TConnection& source = run.Task.SourceServer;
    TLogEntry& target = run.Target;
    tw::RunStop stop;
    tw::PostGeneralLine(&target, tw::FormatLogText(L"Connecting to the source MySQL server (%s:%d)... ",
                                                   {source.Host, std::to_wstring(source.Port)}));
    if (stop.Requested()) return tw::CancelRun(target);

    CMySQLEngine engine;
    const tw::TaskStopScope stopScope(item, engine.GetStopper());
    if (const int connected = tw::ConnectForRun(engine, source, target, errorText, stop); connected != 0)
        return connected == 2 ? tw::CancelRun(target) : -1;
    const auto cancel = [&engine, &target] {
        engine.Disconnect();
        return tw::CancelRun(target);
    };
    if (stop.Requested()) return cancel();

    // The script as typed is split again where it runs, each statement to be sent alone, with
    // the session's own reading of literals: a task saved by an earlier version holds a list that
    // was split only at line ends, where two statements on one line stayed one.
    const std::vector<std::wstring> statements =
        run.Task.SQLCmdMid.empty()
            ? run.Task.SQLStatements
            : tw::SplitTypedScript(run.Task.SQLCmdMid, tw::QuotingOfServerStatus(engine.GetHandle()->server_status));
    const int count = static_cast<int>(statements.size());
    item.StepCount = count;
    item.Progress = 0;
    SignalTaskStatusChanged();
    tw::PostGeneralLine(&target,
                        tw::FormatLogText(L"Executing the MySQL script: %d statements...", {std::to_wstring(count)}));
    const int delay = tw::OptionStatementDelay();
    int executed = 0;
    for (; executed < count; ++executed) {
        if (stop.Requested()) return cancel();
        item.Progress = static_cast<int>(static_cast<long long>(executed) * 100 / count);
        SignalTaskStatusChanged();
        const std::wstring& statement = statements[static_cast<std::size_t>(executed)];
        if (engine.Execute(statement, 1, 1) != 0) {
            // A stop ends the connection under a running statement: that is a cancel.
            if (stop.Requested()) return cancel();
            tw::PostErrorLine(&target, &errorText, tw::FailedStatementLine(executed + 1, StatementForLog(statement)));
            break;
        }
        tw::PauseBetweenStatements(delay);
    }
    engine.Disconnect();
    tw::PostGeneralLine(&target,
                        tw::FormatLogText(L"Successfully executed: %d statement(s).", {std::to_wstring(executed)}));
    return 0;
}
