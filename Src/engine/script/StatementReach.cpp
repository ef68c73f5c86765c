#include "engine/script/StatementReach.h"

#include <algorithm>
#include <initializer_list>
#include <optional>
#include <utility>

#include "core/text/NoCase.h"
#include "engine/script/ExpressionReach.h"
#include "engine/script/ReachAllowlists.h"
#include "engine/script/SqlScriptParser.h"

namespace tw {
namespace {

using Kind = StatementReach::Kind;

bool IsAnyWord(const SqlToken& token, std::initializer_list<std::string_view> words) {
    for (const std::string_view word : words)
        if (token.IsWord(word)) return true;
    return false;
}

StatementReach Reach(Kind kind) {
    StatementReach reach;
    reach.kind = kind;
    return reach;
}

StatementReach ObjectsReach(std::vector<ReachedObject> objects) {
    StatementReach reach = Reach(Kind::Objects);
    reach.objects = std::move(objects);
    return reach;
}

std::string LowerAscii(std::string text) {
    for (char& c : text)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return text;
}

// A byte above 0x7F right before a backslash: in the character sets whose characters may end
// in that byte (big5, cp932, gbk, sjis, gb18030), which a file may set for its session, the
// server reads the two as one character where this reader sees an escape, and the two would
// disagree on where a literal ends.
bool HasCharsetDependentEscape(std::string_view statement) {
    for (std::size_t at = statement.find('\\'); at != std::string_view::npos; at = statement.find('\\', at + 1))
        if (at > 0 && static_cast<unsigned char>(statement[at - 1]) > 0x7F) return true;
    return false;
}

// The names of a list: "a, b" (DROP TABLE, LOCK TABLES, ANALYZE TABLE) or "a TO b, c TO d"
// (RENAME TABLE), each possibly followed by words of its own (READ, WAIT 5, AS alias).
std::vector<ReachedObject> ReadNameList(SqlTokenReader& reader, int kind) {
    std::vector<ReachedObject> objects;
    bool atName = true;
    int depth = 0;
    for (SqlToken token = reader.Next(); token.kind != SqlTokenKind::End; token = reader.Next()) {
        if (token.IsPunct('(')) ++depth;
        if (token.IsPunct(')') && depth > 0) --depth;
        if (depth > 0) continue;
        if (token.IsPunct(',') || token.IsWord("TO")) {
            atName = true;
        } else if (atName && IsObjectName(token) && !IsAnyWord(token, {"IF", "NOT", "EXISTS"})) {
            objects.push_back({kind, ReadNameFrom(token, reader)});
            atName = false;
        }
    }
    return objects;
}

// What the rest of a statement reaches, added to `reach` (Outside when it reaches past every
// object); `reads` says whether the tables it reads count.
StatementReach WithRest(StatementReach reach, ExpressionReach& rest, bool reads) {
    if (rest.outside) return Reach(Kind::Outside);
    for (ReachedObject& object : rest.objects) reach.objects.push_back(std::move(object));
    if (reads) reach.reads = rest.Reads();
    reach.references = std::move(rest.references);
    if (reach.kind == Kind::Session && !(reach.objects.empty() && reach.reads.empty())) reach.kind = Kind::Objects;
    return reach;
}

// A read of the server's metadata (information_schema) held to one database by the query's
// condition, as the rows of old fragments read a column's type: a condition of nothing but
// "name = 'literal'" joined by AND, one of them a *_SCHEMA column, after the query's one read.
// The database, or its table when TABLE_NAME is held too; nothing when it is not so held.
std::optional<ReachedObject> HeldMetadataRead(std::string_view statement, const SqlReading& reading) {
    SqlTokenReader reader(statement, reading);
    int depth = 0;
    SqlToken token = reader.Next();
    for (; token.kind != SqlTokenKind::End && !(depth == 0 && token.IsWord("WHERE")); token = reader.Next()) {
        // A condition after the statement's end holds nothing of what the statement reads.
        if (token.IsPunct(';')) return std::nullopt;
        if (token.IsPunct('(')) ++depth;
        if (token.IsPunct(')')) --depth;
    }
    if (token.kind == SqlTokenKind::End) return std::nullopt;
    ScriptObjectName held;
    held.qualified = true;
    for (;;) {
        const SqlToken column = reader.Next();
        if (!IsObjectName(column)) return std::nullopt;
        std::string name = KeepNameCharacters(column);
        while (reader.Peek().IsPunct('.')) {
            reader.Next();
            const SqlToken part = reader.Next();
            if (!IsObjectName(part)) return std::nullopt;
            name = KeepNameCharacters(part);
        }
        if (!reader.Next().IsPunct('=')) return std::nullopt;
        const SqlToken value = reader.Next();
        const bool quoted = value.kind == SqlTokenKind::String && value.text.front() == '\'';
        if (!quoted && value.kind != SqlTokenKind::Word) return std::nullopt;
        const std::string text = quoted ? StringLiteralValue(value.text, reading.backslashEscapes) : value.text;
        const std::string lower = LowerAscii(name);
        if (lower.ends_with("_schema")) {
            if (!held.database.empty() && held.database != text) return std::nullopt;
            held.database = text;
        } else if (lower == "table_name") {
            held.name = text;
        }
        const SqlToken next = reader.Next();
        if (next.kind == SqlTokenKind::End) break;
        if (!next.IsWord("AND")) return std::nullopt;
    }
    if (held.database.empty()) return std::nullopt;
    if (held.name.empty()) return ReachedObject{SQL_KIND_DATABASE, {false, {}, held.database}, true};
    return ReachedObject{OBJECT_KIND_TABLE, held, true};
}

// SELECT and DO read what they name: a read of tables not chosen belongs to them, since what
// is read may be kept (in a variable, a sequence's value) and its rows may stay locked (FOR
// UPDATE, or any read under SERIALIZABLE) until the transaction ends. They may also write a
// file on the server, move a sequence or call a stored function.
StatementReach ReadQuery(SqlTokenReader& reader, std::string_view statement) {
    ExpressionReach rest(reader);
    rest.judgeCalls = true;
    rest.TakeRest();
    StatementReach reach = WithRest(Reach(Kind::Session), rest, true);
    if (rest.locks)
        for (ReachedObject& read : reach.reads) read.call = true;
    if (reach.reads.size() == 1 && reach.reads.front().name.qualified &&
        EqualsNoCaseNarrow(reach.reads.front().name.database, "information_schema"))
        if (std::optional<ReachedObject> held = HeldMetadataRead(statement, reader.Reading())) {
            reach.reads.clear();
            (held->kind == SQL_KIND_DATABASE ? reach.objects : reach.reads).push_back(std::move(*held));
        }
    return reach;
}

// Whether the item of SET that starts with `token` assigns to the session alone: a user
// variable, a session setting that a dump or a fragment writes, or SET's own words for the
// session's character set and its next transaction. Any other setting, and a global one,
// reaches beyond the session.
bool IsSessionItem(SqlToken token, SqlTokenReader& reader) {
    if (IsAnyWord(token, {"SESSION", "LOCAL"})) token = reader.Next();
    if (token.IsPunct('@')) {
        if (!reader.Peek().IsPunct('@')) return true;
        reader.Next();
        token = reader.Next();
        if (reader.Peek().IsPunct('.')) {
            if (!IsAnyWord(token, {"SESSION", "LOCAL"})) return false;
            reader.Next();
            token = reader.Next();
        }
    } else if (IsAnyWord(token, {"NAMES", "CHARSET", "TRANSACTION"}) ||
               (token.IsWord("CHARACTER") && reader.Peek().IsWord("SET"))) {
        return true;
    }
    return token.IsName() && IsRestorableSessionSetting(KeepNameCharacters(token));
}

// SET of user variables and of the session settings a dump writes (character sets, modes,
// the next transaction's level) changes the session; any other setting, a global or
// persisted one, a password or a role does not stay in it.
StatementReach ReadSet(SqlTokenReader& reader) {
    if (IsAnyWord(reader.Peek(), {"PASSWORD", "ROLE", "DEFAULT", "STATEMENT"})) return Reach(Kind::Outside);
    ExpressionReach rest(reader);
    rest.judgeCalls = true;
    bool atItem = true;
    int depth = 0;
    for (SqlToken token = reader.Next(); token.kind != SqlTokenKind::End; token = reader.Next()) {
        if (atItem) {
            atItem = false;
            if (!IsSessionItem(token, reader)) return Reach(Kind::Outside);
            continue;
        }
        if (token.IsPunct('(')) ++depth;
        if (token.IsPunct(')') && depth > 0) --depth;
        if (token.IsPunct(',') && depth == 0) atItem = true;
        rest.Take(token);
    }
    StatementReach reach = WithRest(Reach(Kind::Session), rest, true);
    reach.changesSession = true;
    return reach;
}

// The tables of UPDATE or DELETE, single or multi-table, up to the first of `stops`: every
// name where a table reference stands, without the aliases that the target list of a
// multi-table DELETE names. A name stands for another table's alias only when the server takes
// the two for one, and never for its own alias ("t AS t" is still the table t).
std::vector<ReachedObject> ReadTableReferences(SqlTokenReader& reader, std::initializer_list<std::string_view> stops,
                                               ExpressionReach& inner) {
    std::vector<ScriptObjectName> names;
    struct Alias {
        std::string name;
        std::size_t of = 0;  // the index of its table in `names`
    };
    std::vector<Alias> aliases;
    bool atTable = true;      // the next name is a table
    bool afterTable = false;  // a table name just ended: a bare word now is its alias
    int depth = 0;
    for (SqlToken token = reader.Next(); token.kind != SqlTokenKind::End; token = reader.Next()) {
        // What stands in parentheses (a derived table, a join's condition) is read as any
        // expression is.
        if (token.IsPunct('(')) {
            ++depth;
            atTable = afterTable = false;
            inner.Take(token);
            continue;
        }
        if (token.IsPunct(')')) {
            if (depth > 0) --depth;
            inner.Take(token);
            continue;
        }
        if (depth > 0) {
            inner.Take(token);
            continue;
        }
        if (IsAnyWord(token, stops)) break;
        if (token.IsPunct(',') || IsAnyWord(token, {"JOIN", "STRAIGHT_JOIN", "FROM", "USING"})) {
            atTable = true;
            afterTable = false;
        } else if (atTable && IsAnyWord(token, {"LOW_PRIORITY", "QUICK", "IGNORE"})) {
            continue;
        } else if (atTable && IsObjectName(token)) {
            names.push_back(ReadNameFrom(token, reader));
            atTable = false;
            afterTable = true;
        } else if (afterTable) {
            afterTable = false;
            SqlToken alias = token;
            if (token.IsWord("AS")) alias = reader.Next();
            const bool keyword = IsAnyWord(alias, {"ON", "LEFT", "RIGHT", "INNER", "CROSS", "NATURAL", "OUTER", "FULL",
                                                   "PARTITION", "USE", "FORCE", "IGNORE", "FOR"});
            if (IsObjectName(alias) && !keyword) aliases.push_back({KeepNameCharacters(alias), names.size() - 1});
            if (keyword) inner.Take(alias);
        } else {
            // A join's condition is read as any expression is: the functions it calls run.
            atTable = false;
            inner.Take(token);
        }
    }
    const NameCase rule = reader.Reading().names;
    std::vector<ReachedObject> objects;
    for (std::size_t at = 0; at < names.size(); ++at) {
        bool isAlias = false;
        for (const Alias& alias : aliases)
            isAlias = isAlias || (alias.of != at && !names[at].qualified &&
                                  SameServerName(alias.name, names[at].name, NameKind::Alias, rule));
        if (!isAlias) objects.push_back({OBJECT_KIND_TABLE, std::move(names[at])});
    }
    return objects;
}

// Passes over the words that may stand before the kind word of CREATE, ALTER and DROP
// (OR REPLACE, DEFINER = ..., ALGORITHM = ..., SQL SECURITY ..., TEMPORARY, ONLINE, ...) and
// returns the kind word, or an empty token when "(" or the end comes first.
SqlToken KindWord(SqlTokenReader& reader) {
    for (SqlToken token = reader.Next(); token.kind != SqlTokenKind::End; token = reader.Next()) {
        if (token.IsPunct('(')) break;
        if (SkipDefinerClause(token, reader)) continue;
        if (token.IsWord("ALGORITHM") && reader.Peek().IsPunct('=')) {
            reader.Next();
            reader.Next();
            continue;
        }
        if (token.IsWord("SECURITY")) {
            reader.Next();
            continue;
        }
        if (token.kind == SqlTokenKind::Word &&
            !IsAnyWord(token, {"OR", "REPLACE", "TEMPORARY", "ONLINE", "OFFLINE", "IGNORE", "UNIQUE", "FULLTEXT",
                               "SPATIAL", "AGGREGATE", "SQL", "NONBLOCKING"}))
            return token;
    }
    return {};
}

// The name after IF [NOT] EXISTS, when there is one.
ScriptObjectName ReadNameAfterIfExists(SqlTokenReader& reader) {
    SqlToken token = reader.Next();
    while (IsAnyWord(token, {"IF", "NOT", "EXISTS"})) token = reader.Next();
    return IsObjectName(token) ? ReadNameFrom(token, reader) : ScriptObjectName{};
}

// The table after ON, for CREATE INDEX and DROP INDEX.
StatementReach ReadIndexTable(SqlTokenReader& reader) {
    for (SqlToken token = reader.Next(); token.kind != SqlTokenKind::End; token = reader.Next())
        if (token.IsWord("ON")) return ObjectsReach({{OBJECT_KIND_TABLE, ReadName(reader)}});
    return Reach(Kind::Outside);
}

// The query of a view, up to the statement's end: what it computes runs whenever the view is
// read.
void ReadViewQuery(SqlTokenReader& reader, StatementReach& reach) {
    ExpressionReach query(reader);
    query.judgeCalls = true;
    query.TakeRest();
    reach.viewDefinition = true;
    reach.viewSources = query.Reads();
    reach.viewRuns = std::move(query.objects);
    reach.viewOutside = query.outside;
}

// One object of a kind, named after IF [NOT] EXISTS; nothing it can read is Outside.
StatementReach ReadKindAndName(const SqlToken& kindWord, SqlTokenReader& reader) {
    const bool database = IsAnyWord(kindWord, {"DATABASE", "SCHEMA"});
    const int kind = database ? SQL_KIND_DATABASE : ObjectKindFromWord(kindWord);
    if (!database && kind < 0) return Reach(Kind::Outside);
    ScriptObjectName name = ReadNameAfterIfExists(reader);
    if (name.name.empty()) return Reach(Kind::Outside);
    return ObjectsReach({{kind, std::move(name)}});
}

// CREATE names its object; a table also reaches what it is made from (LIKE, AS SELECT, the
// tables of a MERGE table) and a view what its query reads, which is kept apart. The body of
// a routine, a trigger or an event is marked for the body reader.
StatementReach ReadCreate(SqlTokenReader& reader) {
    const SqlToken kind = KindWord(reader);
    if (kind.IsWord("INDEX")) return ReadIndexTable(reader);
    StatementReach reach = ReadKindAndName(kind, reader);
    if (reach.kind == Kind::Outside) return reach;
    // A function from a shared library belongs to the whole server.
    if (kind.IsWord("FUNCTION"))
        for (SqlToken token = reader.Next(); token.kind != SqlTokenKind::End; token = reader.Next())
            if (token.IsWord("SONAME")) return Reach(Kind::Outside);
    reach.body = IsAnyWord(kind, {"TRIGGER", "PROCEDURE", "FUNCTION", "EVENT"});
    if (reach.objects.front().kind == OBJECT_KIND_VIEW) {
        ReadViewQuery(reader, reach);
        // A view that reads a file of the host, or takes a lock every session sees, does so
        // for whoever reads it, with its definer's rights.
        if (reach.viewOutside) return Reach(Kind::Outside);
        return reach;
    }
    if (!IsAnyWord(kind, {"TABLE", "SEQUENCE"})) return reach;
    ExpressionReach rest(reader);
    rest.tableOptions = true;
    std::optional<ScriptObjectName> like;
    if (reader.Peek().IsPunct('(')) rest.Take(reader.Next());
    if (reader.Peek().IsWord("LIKE")) {
        reader.Next();
        like = ReadName(reader);
    }
    rest.TakeRest();
    reach = WithRest(std::move(reach), rest, true);
    if (like && reach.kind != Kind::Outside) reach.reads.push_back({OBJECT_KIND_TABLE, std::move(*like)});
    return reach;
}

StatementReach ReadDrop(SqlTokenReader& reader) {
    const SqlToken kind = KindWord(reader);
    if (IsAnyWord(kind, {"TABLE", "TABLES", "SEQUENCE"})) return ObjectsReach(ReadNameList(reader, OBJECT_KIND_TABLE));
    if (kind.IsWord("VIEW")) return ObjectsReach(ReadNameList(reader, OBJECT_KIND_VIEW));
    if (kind.IsWord("INDEX")) return ReadIndexTable(reader);
    if (kind.IsWord("PREPARE")) {
        StatementReach reach = Reach(Kind::Deallocate);
        reach.prepared = LowerAscii(ReadName(reader).name);
        return reach;
    }
    return ReadKindAndName(kind, reader);
}

// Whether the rest of an INSERT updates the rows its new ones meet (ON DUPLICATE KEY UPDATE):
// the word DUPLICATE anywhere, a column of that name too.
bool UpdatesDuplicates(SqlTokenReader reader) {
    for (SqlToken token = reader.Next(); token.kind != SqlTokenKind::End; token = reader.Next())
        if (token.IsWord("DUPLICATE")) return true;
    return false;
}

// The table INSERT or REPLACE writes, after its modifiers and INTO, and what its values and
// its query reach.
StatementReach ReadInsert(SqlTokenReader& reader, bool replace) {
    SqlToken token = reader.Next();
    while (IsAnyWord(token, {"LOW_PRIORITY", "DELAYED", "HIGH_PRIORITY", "IGNORE", "INTO"})) token = reader.Next();
    if (!IsObjectName(token)) return Reach(Kind::Outside);
    StatementReach reach = ObjectsReach({{OBJECT_KIND_TABLE, ReadNameFrom(token, reader)}});
    reach.writesRows = true;
    reach.rowChanges = kRowsAdded | (replace ? kRowsDeleted : 0u) | (UpdatesDuplicates(reader) ? kRowsUpdated : 0u);
    ExpressionReach rest(reader);
    rest.judgeCalls = true;
    rest.TakeRest();
    return WithRest(std::move(reach), rest, true);
}

// UPDATE and DELETE: the tables they name, and what their conditions and values reach.
StatementReach ReadRowChange(SqlTokenReader& reader, std::initializer_list<std::string_view> stops,
                             RowChange change) {
    ExpressionReach rest(reader);
    rest.judgeCalls = true;
    StatementReach reach = ObjectsReach(ReadTableReferences(reader, stops, rest));
    reach.writesRows = true;
    reach.rowChanges = change;
    rest.TakeRest();
    return WithRest(std::move(reach), rest, true);
}

// ALTER of a table, a view, an event or a routine names it and whatever it is renamed to or
// exchanges rows with; ALTER DATABASE names the database, the current one when none is named.
StatementReach ReadAlter(SqlTokenReader& reader) {
    const SqlToken kindWord = KindWord(reader);
    if (IsAnyWord(kindWord, {"DATABASE", "SCHEMA"})) {
        ScriptObjectName database;
        const SqlToken next = reader.Peek();
        if (IsObjectName(next) &&
            !IsAnyWord(next, {"CHARACTER", "CHARSET", "DEFAULT", "COLLATE", "COMMENT", "UPGRADE", "READ"}))
            database = ReadName(reader);
        return ObjectsReach({{SQL_KIND_DATABASE, database}});
    }
    const int kind = ObjectKindFromWord(kindWord);
    if (kind < 0 || kind == OBJECT_KIND_TRIGGER) return Reach(Kind::Outside);
    std::vector<ReachedObject> objects{{kind, ReadNameAfterIfExists(reader)}};
    ExpressionReach rest(reader);
    rest.tableOptions = kind == OBJECT_KIND_TABLE;
    StatementReach view = Reach(Kind::Objects);
    view.body = kind == OBJECT_KIND_EVENT;
    int depth = 0;
    for (SqlToken token = reader.Next(); token.kind != SqlTokenKind::End; token = reader.Next()) {
        if (token.IsPunct('(')) ++depth;
        if (token.IsPunct(')') && depth > 0) --depth;
        if (depth > 0 || token.IsPunct(')')) {
            rest.Take(token);
            continue;
        }
        // The query of a view and the body of an event are their own definitions.
        if (kind == OBJECT_KIND_VIEW && token.IsWord("AS")) {
            ReadViewQuery(reader, view);
            if (view.viewOutside) return Reach(Kind::Outside);
            break;
        }
        if (kind == OBJECT_KIND_EVENT && token.IsWord("DO")) break;
        if (token.IsWord("RENAME")) {
            SqlToken next = reader.Next();
            if (IsAnyWord(next, {"COLUMN", "INDEX", "KEY", "CONSTRAINT", "PARTITION"})) continue;
            if (IsAnyWord(next, {"TO", "AS"})) next = reader.Next();
            if (IsObjectName(next)) objects.push_back({kind, ReadNameFrom(next, reader)});
        } else if (token.IsWord("TABLE")) {
            objects.push_back({OBJECT_KIND_TABLE, ReadName(reader)});
        } else {
            rest.Take(token);
        }
    }
    if (objects.front().name.name.empty()) return Reach(Kind::Outside);
    view.objects = std::move(objects);
    view.worksOnStorage = kind == OBJECT_KIND_TABLE;
    return WithRest(std::move(view), rest, false);
}

// A user variable after "@": its name, or empty when none follows.
std::string ReadVariable(SqlTokenReader& reader) {
    const SqlToken name = reader.Next();
    if (name.IsName()) return name.text;
    if (name.kind == SqlTokenKind::String) return StringLiteralValue(name.text, reader.Reading().backslashEscapes);
    return {};
}

// PREPARE name FROM 'text' | @variable.
StatementReach ReadPrepare(SqlTokenReader& reader) {
    StatementReach reach = Reach(Kind::Prepare);
    const SqlToken name = reader.Next();
    if (!name.IsName() || !reader.Next().IsWord("FROM")) return Reach(Kind::Outside);
    reach.prepared = LowerAscii(name.text);
    const SqlToken source = reader.Next();
    if (source.kind == SqlTokenKind::String) {
        reach.text = StringLiteralValue(source.text, reader.Reading().backslashEscapes);
    } else if (source.IsPunct('@') && !reader.Peek().IsPunct('@')) {
        reach.variables.push_back(ReadVariable(reader));
    } else {
        return Reach(Kind::Outside);
    }
    if (reader.Next().kind != SqlTokenKind::End || (reach.variables.size() == 1 && reach.variables[0].empty()))
        return Reach(Kind::Outside);
    return reach;
}

// BINLOG 'base64' | @a [, @b ...].
StatementReach ReadBinlog(SqlTokenReader& reader) {
    StatementReach reach = Reach(Kind::Binlog);
    SqlToken token = reader.Next();
    if (token.kind == SqlTokenKind::String) {
        reach.text = StringLiteralValue(token.text, reader.Reading().backslashEscapes);
        return reader.Next().kind == SqlTokenKind::End ? reach : Reach(Kind::Outside);
    }
    for (;;) {
        if (!token.IsPunct('@')) return Reach(Kind::Outside);
        std::string variable = ReadVariable(reader);
        if (variable.empty()) return Reach(Kind::Outside);
        reach.variables.push_back(std::move(variable));
        token = reader.Next();
        if (token.kind == SqlTokenKind::End) return reach;
        if (!token.IsPunct(',')) return Reach(Kind::Outside);
        token = reader.Next();
    }
}

// The bytes of a hexadecimal literal's digits; an odd count is read with a leading zero.
std::string HexBytes(std::string_view digits) {
    const auto value = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return 0;
    };
    std::string bytes;
    std::size_t at = digits.size() % 2;
    if (at == 1) bytes += static_cast<char>(value(digits[0]));
    for (; at + 1 < digits.size(); at += 2) bytes += static_cast<char>(value(digits[at]) * 16 + value(digits[at + 1]));
    return bytes;
}

// An XA transaction's identifier, gtrid [, bqual [, formatID]], in one form whatever way it is
// written ('ab', X'6162', 0x6162; the bqual '' and the format 1 when not given); empty when it
// cannot be read.
std::string ReadXid(SqlTokenReader& reader) {
    std::vector<std::string> parts(1);
    for (SqlToken token = reader.Next(); token.kind != SqlTokenKind::End; token = reader.Next()) {
        if (IsAnyWord(token, {"ONE", "JOIN", "RESUME", "SUSPEND"})) break;
        std::string& part = parts.back();
        if (token.IsPunct(',')) {
            parts.emplace_back();
        } else if (!part.empty()) {
            return {};
        } else if ((token.IsWord("X") || token.IsWord("x")) && reader.Peek().kind == SqlTokenKind::String) {
            part = "s" + HexBytes(StringLiteralValue(reader.Next().text, false));
        } else if (token.kind == SqlTokenKind::Word && (token.text.starts_with("0x") || token.text.starts_with("0X"))) {
            part = "s" + HexBytes(std::string_view(token.text).substr(2));
        } else if (token.kind == SqlTokenKind::String) {
            part = "s" + StringLiteralValue(token.text, reader.Reading().backslashEscapes);
        } else if (token.kind == SqlTokenKind::Word &&
                   token.text.find_first_not_of("0123456789") == std::string::npos) {
            part = "n" + token.text.substr(std::min(token.text.find_first_not_of('0'), token.text.size() - 1));
        } else {
            return {};
        }
    }
    if (parts.size() > 3 || parts[0].empty()) return {};
    if (parts.size() < 2) parts.emplace_back("s");
    if (parts.size() < 3) parts.emplace_back("n1");
    return parts[0] + '\x1f' + parts[1] + '\x1f' + parts[2];
}

// XA statements change the session's transaction; XA COMMIT and XA ROLLBACK name the one they
// end, which may be another session's prepared transaction.
StatementReach ReadXa(SqlTokenReader& reader) {
    StatementReach reach = Reach(Kind::Session);
    const SqlToken step = reader.Next();
    if (IsAnyWord(step, {"START", "BEGIN"})) {
        reach.xa = StatementReach::Xa::Start;
    } else if (IsAnyWord(step, {"COMMIT", "ROLLBACK"})) {
        reach.xa = StatementReach::Xa::Finish;
    } else {
        return reach;
    }
    reach.xid = ReadXid(reader);
    return reach.xid.empty() ? Reach(Kind::Outside) : reach;
}

// CREATE or ALTER of a routine, a trigger or an event, whose body holds statements of its own,
// each ended by a ";". `reader` stands after the first word.
bool TakesBody(const SqlToken& first, SqlTokenReader reader) {
    if (!IsAnyWord(first, {"CREATE", "ALTER"})) return false;
    return IsAnyWord(KindWord(reader), {"PROCEDURE", "FUNCTION", "TRIGGER", "EVENT", "PACKAGE"});
}

StatementReach ReadStatementFrom(const SqlToken& first, SqlTokenReader& reader, std::string_view statement,
                                 const SqlReading& reading) {
    // Nothing but comments and blanks: nothing runs.
    if (first.kind == SqlTokenKind::End) return Reach(Kind::Session);
    if (first.kind != SqlTokenKind::Word) return Reach(Kind::Outside);
    // Only a name is read of these, never a literal.
    if (reading.backslashInCharacters && !IsAnyWord(first, {"BINLOG", "USE"}) && HasCharsetDependentEscape(statement))
        return Reach(Kind::Outside);

    if (first.IsWord("SET")) return ReadSet(reader);
    if (first.IsWord("XA")) return ReadXa(reader);
    if (IsAnyWord(first, {"COMMIT", "ROLLBACK", "SAVEPOINT", "RELEASE", "UNLOCK", "SHOW"})) return Reach(Kind::Session);
    if (first.IsWord("BEGIN")) {
        // BEGIN alone opens a transaction; BEGIN NOT ATOMIC opens a block of any statements.
        SqlToken next = reader.Next();
        if (next.IsWord("WORK")) next = reader.Next();
        return Reach(next.kind == SqlTokenKind::End ? Kind::Session : Kind::Outside);
    }
    if (first.IsWord("START")) return Reach(reader.Next().IsWord("TRANSACTION") ? Kind::Session : Kind::Outside);
    if (IsAnyWord(first, {"SELECT", "DO"})) return ReadQuery(reader, statement);
    if (first.IsWord("USE")) {
        ScriptObjectName database = ReadName(reader);
        if (database.name.empty()) return Reach(Kind::Outside);
        return ObjectsReach({{SQL_KIND_DATABASE, std::move(database)}});
    }
    if (IsAnyWord(first, {"INSERT", "REPLACE"})) return ReadInsert(reader, first.IsWord("REPLACE"));
    if (first.IsWord("CREATE")) return ReadCreate(reader);
    if (first.IsWord("DROP")) return ReadDrop(reader);
    if (first.IsWord("ALTER")) return ReadAlter(reader);
    if (first.IsWord("UPDATE")) return ReadRowChange(reader, {"SET"}, kRowsUpdated);
    if (first.IsWord("DELETE")) return ReadRowChange(reader, {"WHERE", "ORDER", "LIMIT", "RETURNING"}, kRowsDeleted);
    if (first.IsWord("TRUNCATE")) {
        if (reader.Peek().IsWord("TABLE")) reader.Next();
        StatementReach reach = ObjectsReach(ReadNameList(reader, OBJECT_KIND_TABLE));
        reach.writesRows = true;
        return reach;
    }
    if (IsAnyWord(first, {"RENAME", "LOCK", "ANALYZE", "OPTIMIZE", "REPAIR", "CHECK"})) {
        SqlToken next = reader.Next();
        if (IsAnyWord(next, {"NO_WRITE_TO_BINLOG", "LOCAL"})) next = reader.Next();
        if (!IsAnyWord(next, {"TABLE", "TABLES"})) return Reach(Kind::Outside);
        StatementReach reach = ObjectsReach(ReadNameList(reader, OBJECT_KIND_TABLE));
        reach.renamesPairs = first.IsWord("RENAME");
        reach.locksRows = first.IsWord("LOCK");
        reach.worksOnStorage = IsAnyWord(first, {"ANALYZE", "OPTIMIZE", "REPAIR", "CHECK"});
        return reach;
    }
    if (first.IsWord("PREPARE")) return ReadPrepare(reader);
    if (first.IsWord("EXECUTE")) {
        const SqlToken name = reader.Next();
        if (!name.IsName() || name.IsWord("IMMEDIATE")) return Reach(Kind::Outside);
        StatementReach reach = Reach(Kind::Execute);
        reach.prepared = LowerAscii(name.text);
        return reach;
    }
    if (first.IsWord("DEALLOCATE")) {
        if (!reader.Next().IsWord("PREPARE")) return Reach(Kind::Outside);
        StatementReach reach = Reach(Kind::Deallocate);
        reach.prepared = LowerAscii(ReadName(reader).name);
        return reach;
    }
    if (first.IsWord("BINLOG")) return ReadBinlog(reader);
    return Reach(Kind::Outside);
}

}  // namespace

std::string StringLiteralValue(std::string_view literal, bool backslashEscapes) {
    if (literal.empty()) return {};
    const char quote = literal.front();
    std::string value;
    for (std::size_t i = 1; i < literal.size(); ++i) {
        const char c = literal[i];
        if (c == quote) {
            if (i + 1 < literal.size() && literal[i + 1] == quote) {
                value += quote;
                ++i;
                continue;
            }
            break;
        }
        if (c != '\\' || !backslashEscapes || i + 1 >= literal.size()) {
            value += c;
            continue;
        }
        const char escaped = literal[++i];
        switch (escaped) {
            case '0':
                value += '\0';
                break;
            case 'b':
                value += '\b';
                break;
            case 'n':
                value += '\n';
                break;
            case 'r':
                value += '\r';
                break;
            case 't':
                value += '\t';
                break;
            case 'Z':
                value += '\x1a';
                break;
            // Kept with their backslash: they mean themselves only in a LIKE pattern.
            case '%':
            case '_':
                value += '\\';
                value += escaped;
                break;
            default:
                value += escaped;
                break;
        }
    }
    return value;
}

StatementReach ReadStatementReach(std::string_view statement, const SqlReading& reading) {
    SqlTokenReader reader(statement, reading);
    const SqlToken first = reader.Next();
    const SqlTokenReader afterFirst = reader;
    StatementReach reach = ReadStatementFrom(first, reader, statement, reading);
    // The server is sent one statement at a time and refuses text after its ";", but in a body:
    // what was read there is no part of the statement, and may have hidden what it reaches.
    if (reader.ReadPastSemicolon() && !TakesBody(first, afterFirst)) return Reach(Kind::Outside);
    return reach;
}

}  // namespace tw
