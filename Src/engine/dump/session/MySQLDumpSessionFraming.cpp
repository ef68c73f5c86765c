// The one road of every generated statement out of the dump engine, and the fixed blocks that
// frame a script so that it, or any object section of it, replays with the right session.
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>

#include "engine/connection/SqlQuoting.h"
#include "engine/dump/session/MySQLCallBackBase.h"
#include "engine/dump/session/MySQLDumpSession.h"
#include "engine/text/SqlComments.h"

namespace {

constexpr int kVersion40101 = 40101;
constexpr int kVersion40103 = 40103;

// One statement of a block: its text and the version comment it gets.
struct BlockStatement {
    // A Version of 0 means no version comment: FormatStatement wraps a statement only when the
    // version is non-zero.
    std::string Text;
    int Version = 0;
};

// Builds "SET variable=" followed by the name as a quoted string literal, so a character-set or
// collation name goes into the script as a value rather than as bare SQL text.
std::string SetToName(std::string_view variable, const std::string& name) {
    std::string statement = "SET ";
    statement.append(variable).append("=").append(tw::QuoteStringLiteral(name));
    return statement;
}

std::string SetNames(const std::string& name) { return "SET NAMES " + tw::QuoteStringLiteral(name); }

}  // namespace

std::string CMySQLDumpSession::FormatStatement(std::string_view statement, int version,
                                               std::string_view terminator) const {
    std::string text;
    // A version comment is written only when both the statement has a version and the settings ask
    // for such comments.
    const bool versioned = version != 0 && Settings.StatementsWithComments;
    // What follows a statement that ends in a "-- " or "#" comment (a body or a logged statement
    // may) goes on a line of its own: on the same line the comment would swallow it, and every
    // script reader would run the statement together with the next one.
    const std::string_view lineEnd = (versioned || ScriptOutput == 1) && tw::MayEndInLineComment(statement) ? "\n" : "";
    if (versioned) {
        text.reserve(statement.size() + 20);
        text.append("/*!").append(std::to_string(version)).append(" ").append(statement).append(lineEnd).append(" */");
    } else {
        text.assign(statement).append(lineEnd);
    }
    // Only script output gets a terminator; other receivers are handed the bare statement.
    if (ScriptOutput == 1) text.append(terminator);
    return text;
}

int CMySQLDumpSession::EmitVersioned(std::string_view statement, int version) {
    return EmitStatement(FormatStatement(statement, version, ";"));
}

// The line terminator, CRLF unless the settings name another one, is added here for every
// statement. The receiver's answer is passed back unchanged, and 0 from it means stop.
int CMySQLDumpSession::EmitStatement(std::string formatted) {
    if (!Receiver) return 1;
    formatted.append(LineTerminator);
    return Receiver->OnSqlText(std::move(formatted));
}

// The same as EmitStatement, but the text goes to the receiver's log-statement entry together with
// the default database given for it.
int CMySQLDumpSession::EmitLogStatement(std::string formatted, const std::string* defaultDatabase) {
    if (!Receiver) return 1;
    formatted.append(LineTerminator);
    return Receiver->OnLogStatementText(std::move(formatted), defaultDatabase);
}

int CMySQLDumpSession::EmitPlainStatement(std::string statement) { return EmitPlainStatementInPlace(statement); }

// Changes the caller's string: the ";" for script output and the line terminator stay on it after
// the call.
int CMySQLDumpSession::EmitPlainStatementInPlace(std::string& statement) {
    if (!Receiver) return 1;
    if (ScriptOutput == 1) statement += ';';
    statement.append(LineTerminator);
    return Receiver->OnSqlTextInPlace(statement);
}

namespace {

// Formats and emits each statement with ";": 0 when all went out, 2 when the receiver stopped.
int EmitBlock(CMySQLDumpSession& session, std::initializer_list<BlockStatement> statements) {
    // Stops at the first statement the receiver refuses; the rest of the block is not sent.
    for (const BlockStatement& statement : statements) {
        if (session.EmitVersioned(statement.Text, statement.Version) == 0) return 2;
    }
    return 0;
}

}  // namespace

// An empty name emits nothing. The three SETs are written bare, and only SET NAMES gets a version
// comment.
int CMySQLDumpSession::EmitCharsetBlock(const std::string& charset) {
    if (charset.empty()) return 0;
    return EmitBlock(*this, {{SetToName("CHARACTER_SET_CLIENT", charset)},
                             {SetToName("CHARACTER_SET_RESULTS", charset)},
                             {SetToName("CHARACTER_SET_CONNECTION", charset)},
                             {SetNames(charset), kVersion40101}});
}

// Each @OLD_ variable saved here is read back by EmitFooterSettings under the same setting. A
// block is written only when its setting is on, except the SQL-mode block, which is always
// written. The first refused statement makes the result 2.
int CMySQLDumpSession::EmitHeaderSettings(const std::string& charset, const std::string& collation) {
    if (Settings.AddSetNamesCharacter &&
        EmitBlock(*this, {{"SET @OLD_CHARACTER_SET_CLIENT=@@CHARACTER_SET_CLIENT"},
                          {"SET @OLD_CHARACTER_SET_RESULTS=@@CHARACTER_SET_RESULTS"},
                          {"SET @OLD_CHARACTER_SET_CONNECTION=@@CHARACTER_SET_CONNECTION"},
                          {"SET @OLD_COLLATION_CONNECTION=@@COLLATION_CONNECTION"},
                          {SetToName("CHARACTER_SET_CLIENT", charset)},
                          {SetToName("CHARACTER_SET_RESULTS", charset)},
                          {SetToName("CHARACTER_SET_CONNECTION", charset)},
                          {SetToName("COLLATION_CONNECTION", collation)},
                          {SetNames(charset), kVersion40101}}) != 0)
        return 2;
    if (Settings.AddSetUNIQUEChecks &&
        EmitBlock(*this, {{"SET @OLD_UNIQUE_CHECKS=@@UNIQUE_CHECKS, UNIQUE_CHECKS=0", kVersion40101}}) != 0)
        return 2;
    if (Settings.AddSetForeignKeyChecks &&
        EmitBlock(*this, {{"SET @OLD_FOREIGN_KEY_CHECKS=@@FOREIGN_KEY_CHECKS, FOREIGN_KEY_CHECKS=0", kVersion40101}}) !=
            0)
        return 2;
    if (Settings.SetTimeZoneAsUTC && EmitBlock(*this, {{"SET @OLD_TIME_ZONE=@@TIME_ZONE", kVersion40103},
                                                       {"SET TIME_ZONE='+00:00'", kVersion40103}}) != 0)
        return 2;
    // Written unconditionally, which matches the unconditional restore in the footer.
    if (EmitBlock(*this, {{"SET @OLD_SQL_MODE=@@SQL_MODE, SQL_MODE='NO_AUTO_VALUE_ON_ZERO'", kVersion40101}}) != 0)
        return 2;
    // SQL_NOTES is saved in the script only when this session itself saved it.
    if (SqlNotesSaved && EmitBlock(*this, {{"SET @OLD_SQL_NOTES=@@SQL_NOTES, SQL_NOTES=0", kVersion40101}}) != 0)
        return 2;
    return 0;
}

// Mirrors the header block by block, so an @OLD_ variable is read only where the header set it.
// This holds only if Settings and SqlNotesSaved do not change between the header and the footer.
int CMySQLDumpSession::EmitFooterSettings() {
    if (Settings.AddSetNamesCharacter &&
        EmitBlock(*this, {{"SET NAMES DEFAULT", kVersion40101},
                          {"SET CHARACTER_SET_RESULTS=@OLD_CHARACTER_SET_RESULTS"},
                          {"SET CHARACTER_SET_CONNECTION=@OLD_CHARACTER_SET_CONNECTION"},
                          {"SET COLLATION_CONNECTION=@OLD_COLLATION_CONNECTION"},
                          {"SET CHARACTER_SET_CLIENT=@OLD_CHARACTER_SET_CLIENT"}}) != 0)
        return 2;
    if (Settings.AddSetUNIQUEChecks && EmitBlock(*this, {{"SET UNIQUE_CHECKS=@OLD_UNIQUE_CHECKS", kVersion40101}}) != 0)
        return 2;
    if (Settings.AddSetForeignKeyChecks &&
        EmitBlock(*this, {{"SET FOREIGN_KEY_CHECKS=@OLD_FOREIGN_KEY_CHECKS", kVersion40101}}) != 0)
        return 2;
    if (Settings.SetTimeZoneAsUTC && EmitBlock(*this, {{"SET TIME_ZONE=@OLD_TIME_ZONE", kVersion40103}}) != 0) return 2;
    if (EmitBlock(*this, {{"SET SQL_MODE=@OLD_SQL_MODE", kVersion40101}}) != 0) return 2;
    if (SqlNotesSaved && EmitBlock(*this, {{"SET SQL_NOTES=@OLD_SQL_NOTES", kVersion40101}}) != 0) return 2;
    return 0;
}

// Returns -1 for an empty name or no connection. Charset changes only when the client library
// accepts the set, so later headers name the set that is really in use.
int CMySQLDumpSession::SetClientCharset(const std::string& name) {
    if (name.empty()) return -1;
    if (!Handle) return -1;
    const int result = mysql_set_character_set(Handle, name.c_str());
    if (result == 0) Charset = name;
    return result;
}
