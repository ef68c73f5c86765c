// Feeds the readers of what a statement reaches (StatementReach, and the token and expression
// readers under it) with statements made of the fuzzer's bytes, read as a server below version
// 99.99.99 reads them:
// - the text of an executable comment for version 99.99.99 ("/*!999999 ... */", or "/*M!999999")
//   reaches nothing: alone, before a statement, or between two of its tokens, where a plain
//   comment in its place leaves the tokens as they were;
// - two statements joined ("X;Y", where X ends outside literals and comments) never reach less
//   than the first alone.
//
// Input: a mode byte (the server, the comment's form, the session's reading), two bytes that
// choose where the comment goes inside X, then X, Y and the comment's text, each ended by the
// byte 0x1E. The comment's text loses its '*' and '/' bytes (which would end it or open one
// inside it), and its backslashes where a backslash may end a character of the session's set.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/script/SqlScriptParser.h"
#include "engine/script/StatementReach.h"
#include "engine/text/SqlTokenReader.h"

namespace {

using tw::ReachedObject;
using tw::StatementReach;

struct Server {
    unsigned long version;
    bool mariaDb;
};
constexpr Server kServers[] = {{100611, true}, {110402, true}, {999998, true},
                               {50744, false}, {80036, false}, {90100, false}};

tw::SqlReading ReadingOf(uint8_t mode) {
    tw::SqlReading reading;
    const Server& server = kServers[(mode & 7) % 6];
    reading.version = server.version;
    reading.mariaDb = server.mariaDb;
    reading.backslashEscapes = (mode & 16) == 0;
    reading.ansiQuotes = (mode & 32) != 0;
    reading.oracle = (mode & 64) != 0;
    reading.backslashInCharacters = (mode & 128) != 0;
    return reading;
}

bool Same(const ReachedObject& a, const ReachedObject& b) {
    return a.kind == b.kind && a.call == b.call && a.name.qualified == b.name.qualified &&
           a.name.database == b.name.database && a.name.name == b.name.name;
}

bool SameList(const std::vector<ReachedObject>& a, const std::vector<ReachedObject>& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (!Same(a[i], b[i])) return false;
    return true;
}

bool ReadsMetadata(const std::vector<ReachedObject>& reads) {
    for (const ReachedObject& read : reads) {
        std::string database = read.name.database;
        for (char& c : database) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
        if (read.name.qualified && database == "information_schema") return true;
    }
    return false;
}

// Every object of `part` is in `whole`. A read of the server's metadata that a condition holds to
// one database or table (a read that must be chosen: `call`) is within a read of the metadata
// that nothing holds, which shows every database.
bool Holds(const std::vector<ReachedObject>& whole, const std::vector<ReachedObject>& part, bool metadata = false) {
    for (const ReachedObject& object : part) {
        bool found = metadata && object.call && (object.kind == SQL_KIND_DATABASE || object.kind == OBJECT_KIND_TABLE);
        for (const ReachedObject& other : whole) found = found || Same(object, other);
        if (!found) return false;
    }
    return true;
}

bool SameReach(const StatementReach& a, const StatementReach& b) {
    return a.kind == b.kind && SameList(a.objects, b.objects) && a.prepared == b.prepared && a.text == b.text &&
           a.variables == b.variables && SameList(a.reads, b.reads) && SameList(a.references, b.references) &&
           a.writesRows == b.writesRows && a.rowChanges == b.rowChanges && a.renamesPairs == b.renamesPairs &&
           a.changesSession == b.changesSession &&
           a.viewDefinition == b.viewDefinition && SameList(a.viewSources, b.viewSources) &&
           SameList(a.viewRuns, b.viewRuns) && a.viewOutside == b.viewOutside && a.locksRows == b.locksRows &&
           a.xa == b.xa && a.xid == b.xid;
}

bool ReachesNothing(const StatementReach& reach) {
    return reach.kind == StatementReach::Kind::Session && SameReach(reach, StatementReach{reach.kind});
}

// Whether `more` reaches at least what `less` reaches.
bool Covers(const StatementReach& more, const StatementReach& less) {
    using Kind = StatementReach::Kind;
    if (more.kind == Kind::Outside) return true;
    if (less.kind == Kind::Outside) return false;
    const bool kindCovers =
        more.kind == less.kind || (less.kind == Kind::Session && more.kind == Kind::Objects);
    const bool metadata = ReadsMetadata(more.reads);
    return kindCovers && Holds(more.objects, less.objects, metadata) && Holds(more.reads, less.reads, metadata) &&
           Holds(more.references, less.references) && Holds(more.viewSources, less.viewSources) &&
           Holds(more.viewRuns, less.viewRuns) && more.prepared == less.prepared && more.text == less.text &&
           more.variables == less.variables && (more.writesRows || !less.writesRows) &&
           (more.rowChanges & less.rowChanges) == less.rowChanges &&
           (more.changesSession || !less.changesSession) && (more.viewDefinition || !less.viewDefinition) &&
           (more.viewOutside || !less.viewOutside) && (more.locksRows || !less.locksRows) &&
           more.renamesPairs == less.renamesPairs && more.xa == less.xa && more.xid == less.xid;
}

std::vector<tw::SqlToken> Tokens(std::string_view text, const tw::SqlReading& reading) {
    tw::SqlTokenReader reader(text, reading);
    std::vector<tw::SqlToken> tokens;
    for (tw::SqlToken token = reader.Next(); token.kind != tw::SqlTokenKind::End; token = reader.Next())
        tokens.push_back(std::move(token));
    return tokens;
}

bool SameTokens(const std::vector<tw::SqlToken>& a, const std::vector<tw::SqlToken>& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (a[i].kind != b[i].kind || a[i].text != b[i].text) return false;
    return true;
}

// The next part of the input, up to the byte 0x1E or the end.
std::string TakePart(std::string_view& rest) {
    const std::size_t end = rest.find('\x1e');
    std::string part(rest.substr(0, end));
    rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
    return part;
}

std::string CommentText(std::string text, const tw::SqlReading& reading) {
    for (char& c : text) {
        if (c == '*' || c == '/') c = '+';
        if (c == '\\' && reading.backslashInCharacters) c = '+';
    }
    return text;
}

// `comment` holds `text`.
void CheckComment(const std::string& statement, const std::string& comment, const std::string& text, std::size_t at,
                  const tw::SqlReading& reading) {
    if (!ReachesNothing(tw::ReadStatementReach(comment, reading))) __builtin_trap();
    if (!SameReach(tw::ReadStatementReach(comment + statement, reading),
                   tw::ReadStatementReach(statement, reading)))
        __builtin_trap();
    // Between two tokens: where a plain comment of the same text (with a line end after it, so
    // that no comment of the statement to the line's end can hold it, nor one the text's own
    // line ends would end) leaves the tokens as they were.
    const std::string before = statement.substr(0, at);
    const std::string after = statement.substr(at);
    const std::string spaced = before + " " + after;
    const std::vector<tw::SqlToken> tokens = Tokens(spaced, reading);
    if (!SameTokens(Tokens(before + " /*" + text + "\n*/ " + after, reading), tokens)) return;
    const std::string inside = before + " " + comment + " " + after;
    if (!SameTokens(Tokens(inside, reading), tokens)) __builtin_trap();
    if (!SameReach(tw::ReadStatementReach(inside, reading), tw::ReadStatementReach(spaced, reading)))
        __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 3) return 0;
    const uint8_t mode = data[0];
    const std::size_t place = static_cast<std::size_t>(data[1]) | (static_cast<std::size_t>(data[2]) << 8);
    std::string_view rest(reinterpret_cast<const char*>(data + 3), size - 3);
    const std::string first = TakePart(rest);
    const std::string second = TakePart(rest);
    const std::string text = TakePart(rest);
    const tw::SqlReading reading = ReadingOf(mode);

    // Two statements only where the first ends before the ";": not inside a literal, a quoted
    // name or a comment, which would take the second in.
    const std::string joined = first + ";" + second;
    const std::vector<tw::SqlToken> tokens = Tokens(first, reading);
    std::vector<tw::SqlToken> joinedTokens = Tokens(joined, reading);
    if (joinedTokens.size() > tokens.size() && joinedTokens[tokens.size()].IsPunct(';')) {
        joinedTokens.resize(tokens.size());
        if (SameTokens(joinedTokens, tokens) &&
            !Covers(tw::ReadStatementReach(joined, reading), tw::ReadStatementReach(first, reading)))
            __builtin_trap();
    }
    const std::string inComment = CommentText(text, reading);
    const std::string comment = std::string((mode & 8) != 0 ? "/*M!" : "/*!") + "999999" + inComment + "*/";
    CheckComment(first, comment, inComment, place % (first.size() + 1), reading);
    return 0;
}
