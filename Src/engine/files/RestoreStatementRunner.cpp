#include "engine/files/RestoreStatementRunner.h"

#include <errmsg.h>
#include <mysql.h>
#include <mysqld_error.h>

#include <algorithm>
#include <cstdlib>
#include <utility>

#include "engine/connection/LostConnection.h"
#include "engine/connection/SqlQuoting.h"
#include "engine/dump/MySQLEngine.h"
#include "engine/files/RowStatementText.h"

namespace tw {
namespace {

// A transaction of rows is committed once its statements reach this size, so that neither
// the server's undo log nor the rows lost to a late failure grow without bound.
constexpr std::size_t kRowBytesPerCommit = 4 * 1024 * 1024;

// A joined statement stays below the smallest max_allowed_packet a server is likely to have
// (1 MiB on old servers), as the statements of a dump do.
constexpr std::size_t kMaxJoinedBytes = 1000000;

// The statement without the blanks and ";" that may end it.
std::string_view Trimmed(std::string_view text) {
    while (!text.empty() && (text.back() == ';' || text.back() == ' ' || text.back() == '\t' || text.back() == '\r' ||
                             text.back() == '\n'))
        text.remove_suffix(1);
    return text;
}

}  // namespace

bool RestoreStatementRunner::EndsTheRestore(unsigned number) {
    if (IsLostConnection(number)) return true;
    switch (number) {
        case CR_CONNECTION_ERROR:
        case CR_CONN_HOST_ERROR:
        case CR_COMMANDS_OUT_OF_SYNC:
        case ER_NET_PACKET_TOO_LARGE:
        case ER_NET_READ_ERROR:
        case ER_NET_READ_INTERRUPTED:
        case ER_NET_ERROR_ON_WRITE:
        case ER_NET_WRITE_INTERRUPTED:
        // Both may roll the whole transaction back, rows already reported as restored included.
        case ER_LOCK_DEADLOCK:
        case ER_LOCK_WAIT_TIMEOUT:
            return true;
        default:
            return false;
    }
}

std::vector<RestoreStatementRunner::Failure> RestoreStatementRunner::TakeFailures() {
    return std::exchange(failures_, {});
}

bool RestoreStatementRunner::Run(std::string_view statement) {
    if (engine_.Execute(statement, 1, 0) == 0) return true;
    RecordFailure(statement);
    return false;
}

XaStep RestoreStatementRunner::UnknownXaEnding(unsigned number, std::string_view statement) {
    return number == ER_XAER_NOTA ? ReadXaStep(statement) : XaStep{};
}

void RestoreStatementRunner::RecordFailure(std::string_view statement) {
    MYSQL* handle = engine_.GetHandle();
    Failure failure;
    failure.Number = mysql_errno(handle);
    failure.Message = mysql_error(handle);
    failure.Statement.assign(statement);
    if (const XaStep unknown = UnknownXaEnding(failure.Number, statement); unknown.Ends()) {
        failure.UnknownXa = unknown.How == XaStep::Kind::Rollback ? XaStep::Kind::Rollback : XaStep::Kind::Commit;
        failure.Xid = unknown.Xid;
        if (failure.UnknownXa == XaStep::Kind::Rollback) {
            failures_.push_back(std::move(failure));
            return;
        }
    }
    ++FailedStatements;
    if (EndsTheRestore(failure.Number)) broken_ = true;
    if (StopAtFailure || broken_) stopped_ = true;
    failures_.push_back(std::move(failure));
}

std::optional<unsigned> RestoreStatementRunner::RunAlone(std::string_view statement) {
    if (stopped_) return std::nullopt;
    if (!Run(statement)) return mysql_errno(engine_.GetHandle());
    ++ExecutedStatements;
    if (!statement.empty() && (statement.front() == 'X' || statement.front() == 'x')) PreparedXa.Follow(statement);
    return 0u;
}

bool RestoreStatementRunner::BeginRows() {
    // The session's own autocommit, as the server's last answer states it, is kept and put
    // back, so that a script that set it off itself keeps it so.
    autocommitOn_ = AutocommitOn();
    if (autocommitOn_ && !Run("SET AUTOCOMMIT=0")) return false;
    inRows_ = true;
    rowBytes_ = 0;
    return true;
}

bool RestoreStatementRunner::EndRows() {
    if (!inRows_) return true;
    inRows_ = false;
    rowsHead_.clear();
    // Turning autocommit on again commits the rows as well.
    if (!Run(autocommitOn_ ? "SET AUTOCOMMIT=1" : "COMMIT")) {
        // The rows of the transaction are lost: nothing after them may pass for restored.
        broken_ = stopped_ = true;
        return false;
    }
    return true;
}

bool RestoreStatementRunner::MayJoin(const std::string& head) {
    // Only a table whose engine rolls a failed statement back whole may take joined rows: in
    // any other, the rows before a failing one would stay, and sending them again would
    // write them twice.
    const std::optional<RowTable> table = RowTableOf(head);
    if (!table) return false;
    const std::string schema = table->Database.empty() ? "DATABASE()" : QuoteStringLiteral(table->Database);
    CMySQLDumpSession& session = engine_.GetDumpSession();
    CMySQLDumpSession::FirstValue value;
    if (session.QueryFirstValue(
            "SELECT e.TRANSACTIONS FROM information_schema.TABLES t JOIN information_schema.ENGINES e"
            " ON e.ENGINE = t.ENGINE WHERE t.TABLE_SCHEMA = " +
                schema + " AND t.TABLE_NAME = " + QuoteStringLiteral(table->Name),
            value) != 0 ||
        !value.Row || value.Text != "YES")
        return false;
    // A joined statement must fit the server's packet limit with room to spare.
    if (joinLimit_ == 0) {
        CMySQLDumpSession::FirstValue packet;
        const bool read = session.QueryFirstValue("SELECT @@max_allowed_packet", packet) == 0 && packet.Row;
        const std::size_t limit = read ? static_cast<std::size_t>(std::strtoull(packet.Text.c_str(), nullptr, 10)) : 0;
        joinLimit_ = std::min(kMaxJoinedBytes, limit / 2);
    }
    return joinLimit_ > 0;
}

void RestoreStatementRunner::SendWaiting() {
    std::vector<std::string> waiting = std::exchange(waiting_, {});
    std::string joined = std::exchange(joined_, {});
    waitingHead_.clear();
    if (waiting.empty() || stopped_) return;
    if (waiting.size() == 1) {
        RunAlone(waiting.front());
        return;
    }
    if (engine_.Execute(std::string_view(joined), 1, 0) == 0) {
        ExecutedStatements += static_cast<std::int64_t>(waiting.size());
        return;
    }
    // A lost connection or a rolled-back transaction leaves nothing to send again: the
    // failure is the first statement's.
    if (EndsTheRestore(mysql_errno(engine_.GetHandle()))) {
        RecordFailure(waiting.front());
        return;
    }
    for (const std::string& statement : waiting) RunAlone(statement);
}

void RestoreStatementRunner::SendHeld() {
    if (held_.empty()) return;
    const std::string statement = std::exchange(held_, {});
    heldHead_.clear();
    RunAlone(statement);
}

int RestoreStatementRunner::Commit() {
    const std::size_t before = failures_.size();
    SendHeld();
    SendWaiting();
    // What follows may drop or change the table: what was learnt of it is forgotten.
    joinHead_.clear();
    // After a failure that stopped the statements, what ran before it is still committed.
    if (!broken_) EndRows();
    return static_cast<int>(failures_.size() - before);
}

int RestoreStatementRunner::Execute(std::string_view statement) {
    const std::size_t before = failures_.size();
    const auto found = [&]() { return static_cast<int>(failures_.size() - before); };
    outcome_.reset();
    if (stopped_) return found();
    if (!Batching) {
        Commit();
        outcome_ = RunAlone(statement);
        return found();
    }
    const bool backslashEscapes = BackslashEscapes();
    const std::optional<std::string_view> head = RowListHead(statement, backslashEscapes);
    if (!head) {
        // Any other statement ends the rows before it.
        Commit();
        outcome_ = RunAlone(statement);
        return found();
    }
    if (inRows_ && *head != rowsHead_) {
        SendWaiting();
        if (!stopped_) EndRows();
    }
    if (stopped_) return found();
    // The first row statement of a table waits: alone it runs as it is, committed on its own
    // under autocommit, with no transaction around it (a small table's one INSERT); a second
    // one of the same table begins the transaction of rows, with the first one in it. Without
    // autocommit the rows go into the transaction at once, which commits them.
    if (!inRows_ && (held_.empty() || *head != heldHead_) && AutocommitOn()) {
        SendHeld();
        if (stopped_) return found();
        held_.assign(statement);
        heldHead_.assign(*head);
        return found();
    }
    if (!held_.empty()) {
        const std::string first = std::exchange(held_, {});
        heldHead_.clear();
        AddRows(first, *RowListHead(first, backslashEscapes));
    }
    AddRows(statement, *head);
    return found();
}

bool RestoreStatementRunner::AutocommitOn() {
    return (engine_.GetHandle()->server_status & SERVER_STATUS_AUTOCOMMIT) != 0;
}

bool RestoreStatementRunner::BackslashEscapes() {
    return (engine_.GetHandle()->server_status & SERVER_STATUS_NO_BACKSLASH_ESCAPES) == 0;
}

void RestoreStatementRunner::AddRows(std::string_view statement, std::string_view head) {
    if (stopped_) return;
    // The statement from its head on, and its row list after the head.
    const std::string_view text = Trimmed(statement).substr(static_cast<std::size_t>(head.data() - statement.data()));
    const std::string_view rows = text.substr(head.size());
    if (!waiting_.empty() && (head != waitingHead_ || joined_.size() + 1 + rows.size() > joinLimit_)) SendWaiting();
    if (inRows_ && (head != rowsHead_ || rowBytes_ >= kRowBytesPerCommit)) {
        SendWaiting();
        if (!stopped_) EndRows();
    }
    if (stopped_) return;
    if (!inRows_) {
        if (!BeginRows()) return;
        rowsHead_.assign(head);
    }
    if (head != joinHead_) {
        joinHead_.assign(head);
        joinStatements_ = 0;
        joinable_ = false;
    }
    rowBytes_ += text.size();
    // The server is asked whether the rows may be joined once a table has shown a third row
    // statement: a small table's rows go as they come, without the question.
    if (++joinStatements_ == 3) joinable_ = MayJoin(joinHead_);
    if (!joinable_ || text.size() >= joinLimit_) {
        RunAlone(statement);
        return;
    }
    if (waiting_.empty()) {
        waitingHead_.assign(head);
        joined_.assign(text);
    } else {
        joined_ += ',';
        joined_.append(rows);
    }
    waiting_.emplace_back(statement);
}

}  // namespace tw
