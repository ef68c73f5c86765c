#include "engine/dump/session/MySQLDumpSession.h"

#include <errmsg.h>

#include "engine/binlog/BinlogValueText.h"
#include "engine/connection/LostConnection.h"
#include "engine/connection/MySQLResult.h"
#include "engine/connection/SqlTextHelpers.h"
#include "engine/dump/session/MySQLCallBackBase.h"

namespace {

// MySQL 5.5.3 is the first server with the 4-byte UTF-8 character set.
constexpr int kFirstUtf8mb4Version = 50503;

std::string QuotedSet(std::string_view variable, std::string_view value) {
    std::string statement = "SET ";
    statement.append(variable).append("='").append(value).append("'");
    return statement;
}

}  // namespace

int CMySQLDumpSession::ExecuteQuery(std::string_view statement) {
    if (!Handle) return -1;
    return mysql_real_query(Handle, statement.data(), static_cast<unsigned long>(statement.size()));
}

int CMySQLDumpSession::ExecuteQueryUtf8(std::string_view utf8Statement) {
    const std::string name = Utf8CharsetName();
    ExecuteQuery("SET @OLD_UTF8_CLIENT=@@CHARACTER_SET_CLIENT");
    ExecuteQuery("SET @OLD_UTF8_CONNECTION=@@CHARACTER_SET_CONNECTION");
    ExecuteQuery(QuotedSet("CHARACTER_SET_CLIENT", name));
    ExecuteQuery(QuotedSet("CHARACTER_SET_CONNECTION", name));
    int result = ExecuteQuery(utf8Statement);
    // The character sets can only be put back once the statement's results are read.
    if (result == 0) result = DrainResults();
    ExecuteQuery("SET CHARACTER_SET_CLIENT=@OLD_UTF8_CLIENT");
    ExecuteQuery("SET CHARACTER_SET_CONNECTION=@OLD_UTF8_CONNECTION");
    return result;
}

int CMySQLDumpSession::DrainResults() {
    if (!Handle) return -1;
    tw::MySqlResult(mysql_use_result(Handle)).reset();
    // Rows that could not be read to their end (a lost connection) are a failure too.
    if (mysql_errno(Handle) != 0) return static_cast<int>(mysql_errno(Handle));
    return DrainFollowingResults();
}

int CMySQLDumpSession::DrainFollowingResults() {
    for (;;) {
        const int next = mysql_next_result(Handle);
        if (next < 0) return 0;
        if (next > 0) return next;
        tw::MySqlResult(mysql_use_result(Handle)).reset();
        if (mysql_errno(Handle) != 0) return static_cast<int>(mysql_errno(Handle));
    }
}

int CMySQLDumpSession::QueryFirstValue(std::string_view statement, FirstValue& value) {
    value = FirstValue{};
    const int result = ExecuteQuery(statement);
    if (result != 0) return result;
    {
        tw::MySqlResult rows(mysql_use_result(Handle));
        if (rows && mysql_num_fields(rows.get()) > 0) {
            if (MYSQL_ROW row = mysql_fetch_row(rows.get())) {
                value.Row = true;
                const unsigned long* lengths = mysql_fetch_lengths(rows.get());
                if (row[0])
                    value.Text.assign(row[0], lengths[0]);
                else
                    value.Null = true;
            }
        }
    }
    DrainFollowingResults();
    return 0;
}

tw::NameCase CMySQLDumpSession::ServerNameCase() {
    if (!KnownNameCase) {
        FirstValue value;
        const bool read = Handle && QueryFirstValue("SELECT @@lower_case_table_names", value) == 0 && value.Row;
        KnownNameCase = read ? tw::NameCaseOfSetting(value.Text) : tw::NameCase::Unknown;
    }
    return *KnownNameCase;
}

std::optional<std::string> CMySQLDumpSession::FoldServerName(std::string_view name) {
    // The bytes go as a hexadecimal literal and come back as one: no character set of the
    // session's stands between the server's folding and the caller.
    std::string statement = "SELECT HEX(LOWER(CONVERT(";
    tw::AppendHexLiteral(statement, name);
    statement += " USING utf8mb3) COLLATE utf8mb3_general_ci))";
    FirstValue value;
    if (!Handle || QueryFirstValue(statement, value) != 0 || !value.Row || value.Null) return std::nullopt;
    std::string folded;
    const auto digit = [](char c) { return c <= '9' ? c - '0' : (c & ~0x20) - 'A' + 10; };
    for (std::size_t at = 0; at + 1 < value.Text.size(); at += 2)
        folded += static_cast<char>(digit(value.Text[at]) * 16 + digit(value.Text[at + 1]));
    return folded;
}

int CMySQLDumpSession::GetConnectionCharset(std::string& name) {
    FirstValue value;
    const int result = QueryFirstValue("SELECT @@CHARACTER_SET_CONNECTION", value);
    name = value.Text;
    return result;
}

int CMySQLDumpSession::GetConnectionCollation(std::string& name) {
    FirstValue value;
    const int result = QueryFirstValue("SELECT @@COLLATION_CONNECTION", value);
    name = value.Text;
    return result;
}

int CMySQLDumpSession::GetServerCharset(std::string& name) {
    FirstValue value;
    const int result = QueryFirstValue("SELECT @@CHARACTER_SET_SERVER", value);
    name = value.Text;
    return result;
}

int CMySQLDumpSession::GetDatabaseCharset(std::string& name) {
    FirstValue value;
    QueryFirstValue("SELECT @@CHARACTER_SET_DATABASE", value);
    name = value.Text;
    return 0;
}

int CMySQLDumpSession::GetServerVersion(std::wstring& text) {
    if (!Handle) {
        text.clear();
        return 0;
    }
    text = WideFromCodePage437(mysql_get_server_info(Handle));
    return static_cast<int>(mysql_get_server_version(Handle));
}

int CMySQLDumpSession::GetServerVersionText(std::wstring& text) {
    text = Handle ? WideFromCodePage437(mysql_get_server_info(Handle)) : std::wstring();
    return 0;
}

int CMySQLDumpSession::SelectDatabase(const std::string& name) {
    if (!Handle) return 1;
    if (mysql_select_db(Handle, name.c_str()) != 0) return 1;
    Database = name;
    return 0;
}

int CMySQLDumpSession::UnlockTables() {
    const int result = ExecuteQuery("UNLOCK TABLES");
    if (result != 0) Report(DUMP_FAIL_UNLOCK_TABLES, "unlock tables");
    return result;
}

int CMySQLDumpSession::Report(int code, std::string text) {
    if (code < 0 && !ConnectionAborted && !ConnectionLost && Handle && tw::IsLostConnection(mysql_errno(Handle))) {
        ConnectionLost = LostConnection{mysql_errno(Handle), mysql_error(Handle)};
        // Nothing more can be read: every step after this one ends the dump.
        ContinueOnError = 0;
    }
    if (!Receiver) return 1;
    // The connection was ended here, after the failure that made the dump give up was reported:
    // "server has gone away" for every statement after it would blame a server that is up.
    if (code < 0 && ConnectionAborted) return 0;
    // The caller says once that the connection was lost, and why.
    if (code < 0 && ConnectionLost) return 0;
    if (code < 0 && Handle && mysql_errno(Handle) != 0)
        Receiver->OnFailureReason(mysql_errno(Handle), mysql_error(Handle));
    return Receiver->OnReport(code, std::move(text));
}

void CMySQLDumpSession::AbortConnection() {
    if (!Stopper) return;
    Stopper->Stop();
    ConnectionAborted = true;
}

const char* CMySQLDumpSession::Utf8CharsetName() const {
    return ServerVersion >= kFirstUtf8mb4Version ? "utf8mb4" : "UTF8";
}
