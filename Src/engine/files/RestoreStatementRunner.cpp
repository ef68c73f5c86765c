#include "engine/files/RestoreStatementRunner.h"

#include <errmsg.h>
#include <mysql.h>
#include <mysqld_error.h>

#include <algorithm>
#include <cctype>

#include "engine/connection/MySQLEngine.h"

namespace tw {
namespace {

// A transaction of rows is committed once its statements reach this size, so that neither
// the server's undo log nor the rows lost to a late failure grow without bound.
constexpr std::size_t kRowBytesPerCommit = 4 * 1024 * 1024;

// How much of a row statement's head names its table: "INSERT INTO `t` VALUES (" or with a
// column list, up to the first parenthesis.
constexpr std::size_t kRowsHeadLimit = 1024;

bool StartsWithWord(std::string_view text, std::string_view upperWord) {
    if (text.size() <= upperWord.size()) return false;
    for (std::size_t i = 0; i < upperWord.size(); ++i)
        if (std::toupper(static_cast<unsigned char>(text[i])) != upperWord[i]) return false;
    const unsigned char next = static_cast<unsigned char>(text[upperWord.size()]);
    return std::isspace(next) != 0;
}

std::string_view TrimmedFront(std::string_view text) {
    std::size_t start = 0;
    while (start < text.size() && std::isspace(static_cast<unsigned char>(text[start])) != 0) ++start;
    return text.substr(start);
}

bool IsRowStatement(std::string_view text) {
    return StartsWithWord(text, "INSERT") || StartsWithWord(text, "REPLACE");
}

std::string_view RowsHead(std::string_view text) {
    const std::size_t end = std::min(text.find('('), std::min(text.size(), kRowsHeadLimit));
    return text.substr(0, end);
}

}  // namespace

bool RestoreStatementRunner::EndsTheRestore(unsigned number) {
    switch (number) {
        case CR_SERVER_GONE_ERROR:
        case CR_SERVER_LOST:
        case CR_SERVER_LOST_EXTENDED:
        case CR_CONNECTION_ERROR:
        case CR_CONN_HOST_ERROR:
        case CR_COMMANDS_OUT_OF_SYNC:
        case ER_NET_PACKET_TOO_LARGE:
        case ER_NET_READ_ERROR:
        case ER_NET_READ_INTERRUPTED:
        case ER_NET_ERROR_ON_WRITE:
        case ER_NET_WRITE_INTERRUPTED:
        case ER_CONNECTION_KILLED:
        case ER_SERVER_SHUTDOWN:
        // A deadlock rolls the whole transaction back, rows already reported as restored included.
        case ER_LOCK_DEADLOCK:
            return true;
        default:
            return false;
    }
}

int RestoreStatementRunner::Run(std::string_view statement) {
    if (engine_.Execute(statement, 1, 0) == 0) return 0;
    MYSQL* handle = engine_.GetHandle();
    failure_.Number = mysql_errno(handle);
    failure_.Message = mysql_error(handle);
    failure_.Statement.assign(statement);
    ++FailedStatements;
    return 1;
}

int RestoreStatementRunner::BeginRows() {
    // The session's own autocommit is kept and put back, so that a script that set it off
    // itself keeps it so.
    if (Run("SET @TW_RESTORE_AUTOCOMMIT=@@AUTOCOMMIT, AUTOCOMMIT=0") != 0) return 1;
    inRows_ = true;
    rowBytes_ = 0;
    return 0;
}

int RestoreStatementRunner::Commit() {
    if (!inRows_) return 0;
    inRows_ = false;
    rowsHead_.clear();
    if (Run("COMMIT") != 0) return 1;
    return Run("SET AUTOCOMMIT=@TW_RESTORE_AUTOCOMMIT");
}

int RestoreStatementRunner::Execute(std::string_view statement) {
    const std::string_view text = TrimmedFront(statement);
    if (!IsRowStatement(text)) {
        if (Commit() != 0 || Run(statement) != 0) return 1;
        ++ExecutedStatements;
        return 0;
    }
    const std::string_view head = RowsHead(text);
    if (inRows_ && (head != rowsHead_ || rowBytes_ >= kRowBytesPerCommit) && Commit() != 0) return 1;
    if (!inRows_) {
        if (BeginRows() != 0) return 1;
        rowsHead_.assign(head);
    }
    rowBytes_ += statement.size();
    if (Run(statement) != 0) return 1;
    ++ExecutedStatements;
    return 0;
}

}  // namespace tw
