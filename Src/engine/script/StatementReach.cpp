#include "engine/script/StatementReach.h"

#include <initializer_list>
#include <utility>

#include "core/NoCase.h"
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

// A token that the server may read as the name of an object: a bare word, a backquoted name,
// or a double-quoted one, which is a name under the sql_mode ANSI_QUOTES that a file may set.
bool IsObjectName(const SqlToken& token) {
    return token.IsName() || (token.kind == SqlTokenKind::String && token.text.front() == '"');
}

std::string ObjectNameText(const SqlToken& token) {
    if (token.kind != SqlTokenKind::String) return token.text;
    std::string name;
    for (std::size_t i = 1; i < token.text.size(); ++i) {
        if (token.text[i] == '"' && (i + 1 == token.text.size() || token.text[++i] != '"')) break;
        name += token.text[i];
    }
    return name;
}

// A name whose first part is `first`: "name", "db.name", and "name.*" or "db.name.col" as a
// multi-table DELETE or a column may continue it.
ScriptObjectName ReadNameFrom(const SqlToken& first, SqlTokenReader& reader) {
    ScriptObjectName name;
    name.name = ObjectNameText(first);
    if (!reader.Peek().IsPunct('.')) return name;
    reader.Next();
    const SqlToken inner = reader.Next();
    if (!IsObjectName(inner)) return name;
    name.qualified = true;
    name.database = std::move(name.name);
    name.name = ObjectNameText(inner);
    if (reader.Peek().IsPunct('.')) {
        reader.Next();
        reader.Next();
    }
    return name;
}

// The next token, when it is a name, as a name; an empty name otherwise.
ScriptObjectName ReadName(SqlTokenReader& reader) {
    const SqlToken token = reader.Next();
    return IsObjectName(token) ? ReadNameFrom(token, reader) : ScriptObjectName{};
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

// A write to a sequence inside an expression: SETVAL(seq, ...), NEXTVAL(seq), NEXT VALUE FOR
// seq. True when `token` opened one; the sequence goes into `objects`.
bool ReadSequenceWrite(const SqlToken& token, SqlTokenReader& reader, std::vector<ReachedObject>& objects) {
    if (IsAnyWord(token, {"SETVAL", "NEXTVAL"}) && reader.Peek().IsPunct('(')) {
        reader.Next();
    } else if (token.IsWord("NEXT") && reader.Peek().IsWord("VALUE")) {
        reader.Next();
        if (!reader.Next().IsWord("FOR")) return false;
    } else {
        return false;
    }
    objects.push_back({OBJECT_KIND_TABLE, ReadName(reader)});
    return true;
}

// SELECT and DO read, unless they write a file on the server or move a sequence.
StatementReach ReadQuery(SqlTokenReader& reader) {
    std::vector<ReachedObject> sequences;
    for (SqlToken token = reader.Next(); token.kind != SqlTokenKind::End; token = reader.Next()) {
        if (token.IsWord("INTO") && IsAnyWord(reader.Peek(), {"OUTFILE", "DUMPFILE"})) return Reach(Kind::Outside);
        ReadSequenceWrite(token, reader, sequences);
    }
    return sequences.empty() ? Reach(Kind::Session) : ObjectsReach(std::move(sequences));
}

// SET of session and user variables (character sets, modes, the next transaction's level)
// changes the session; a global or persisted variable, a password or a role does not.
StatementReach ReadSet(SqlTokenReader& reader) {
    if (IsAnyWord(reader.Peek(), {"PASSWORD", "ROLE", "DEFAULT", "STATEMENT"})) return Reach(Kind::Outside);
    std::vector<ReachedObject> sequences;
    bool atItem = true;
    int depth = 0;
    for (SqlToken token = reader.Next(); token.kind != SqlTokenKind::End; token = reader.Next()) {
        if (atItem) {
            atItem = false;
            // A scope word holds for the assignments after it too: any global one is enough.
            if (IsAnyWord(token, {"GLOBAL", "PERSIST", "PERSIST_ONLY", "PASSWORD"})) return Reach(Kind::Outside);
            if (token.IsPunct('@') && reader.Peek().IsPunct('@')) {
                reader.Next();
                const SqlToken scope = reader.Next();
                if (IsAnyWord(scope, {"GLOBAL", "PERSIST", "PERSIST_ONLY"}) && reader.Peek().IsPunct('.'))
                    return Reach(Kind::Outside);
                continue;
            }
        }
        if (token.IsPunct('(')) ++depth;
        if (token.IsPunct(')') && depth > 0) --depth;
        if (token.IsPunct(',') && depth == 0) atItem = true;
        ReadSequenceWrite(token, reader, sequences);
    }
    return sequences.empty() ? Reach(Kind::Session) : ObjectsReach(std::move(sequences));
}

// The tables of UPDATE or DELETE, single or multi-table, up to the first of `stops`: every
// name where a table reference stands, without the aliases that the target list of a
// multi-table DELETE names.
std::vector<ReachedObject> ReadTableReferences(SqlTokenReader& reader, std::initializer_list<std::string_view> stops) {
    std::vector<ScriptObjectName> names;
    std::vector<std::string> aliases;
    bool atTable = true;      // the next name is a table
    bool afterTable = false;  // a table name just ended: a bare word now is its alias
    int depth = 0;
    for (SqlToken token = reader.Next(); token.kind != SqlTokenKind::End; token = reader.Next()) {
        if (token.IsPunct('(')) {
            ++depth;
            atTable = afterTable = false;
            continue;
        }
        if (token.IsPunct(')')) {
            if (depth > 0) --depth;
            continue;
        }
        if (depth > 0) continue;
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
            if (IsObjectName(alias) && !keyword) aliases.push_back(ObjectNameText(alias));
        } else {
            atTable = false;
        }
    }
    std::vector<ReachedObject> objects;
    for (ScriptObjectName& name : names) {
        bool isAlias = false;
        for (const std::string& alias : aliases)
            isAlias = isAlias || (!name.qualified && tw::EqualsNoCaseNarrow(alias, name.name));
        if (!isAlias) objects.push_back({OBJECT_KIND_TABLE, std::move(name)});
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

// One object of a kind, named after IF [NOT] EXISTS; nothing it can read is Outside.
StatementReach ReadKindAndName(const SqlToken& kindWord, SqlTokenReader& reader) {
    const bool database = IsAnyWord(kindWord, {"DATABASE", "SCHEMA"});
    const int kind = database ? SQL_KIND_DATABASE : ObjectKindFromWord(kindWord);
    if (!database && kind < 0) return Reach(Kind::Outside);
    ScriptObjectName name = ReadNameAfterIfExists(reader);
    if (name.name.empty()) return Reach(Kind::Outside);
    return ObjectsReach({{kind, std::move(name)}});
}

// Only the kind and name of CREATE are read, before any literal, but where it looks further
// (the table of an index, a function's library) an escape that depends on the character set
// makes it Outside.
StatementReach ReadCreate(SqlTokenReader& reader, bool charsetDependentEscape) {
    const SqlToken kind = KindWord(reader);
    if (charsetDependentEscape && IsAnyWord(kind, {"INDEX", "FUNCTION"})) return Reach(Kind::Outside);
    if (kind.IsWord("INDEX")) return ReadIndexTable(reader);
    StatementReach reach = ReadKindAndName(kind, reader);
    // A function from a shared library belongs to the whole server.
    if (kind.IsWord("FUNCTION"))
        for (SqlToken token = reader.Next(); token.kind != SqlTokenKind::End; token = reader.Next())
            if (token.IsWord("SONAME")) return Reach(Kind::Outside);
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

// The table INSERT or REPLACE writes, after its modifiers and INTO.
StatementReach ReadInsert(SqlTokenReader& reader) {
    SqlToken token = reader.Next();
    while (IsAnyWord(token, {"LOW_PRIORITY", "DELAYED", "HIGH_PRIORITY", "IGNORE", "INTO"})) token = reader.Next();
    if (!IsObjectName(token)) return Reach(Kind::Outside);
    return ObjectsReach({{OBJECT_KIND_TABLE, ReadNameFrom(token, reader)}});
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
    int depth = 0;
    for (SqlToken token = reader.Next(); token.kind != SqlTokenKind::End; token = reader.Next()) {
        if (token.IsPunct('(')) ++depth;
        if (token.IsPunct(')') && depth > 0) --depth;
        if (depth > 0) continue;
        // The query of a view and the body of an event are their own definitions.
        if ((kind == OBJECT_KIND_VIEW && token.IsWord("AS")) || (kind == OBJECT_KIND_EVENT && token.IsWord("DO")))
            break;
        if (token.IsWord("RENAME")) {
            SqlToken next = reader.Next();
            if (IsAnyWord(next, {"COLUMN", "INDEX", "KEY", "CONSTRAINT", "PARTITION"})) continue;
            if (IsAnyWord(next, {"TO", "AS"})) next = reader.Next();
            if (IsObjectName(next)) objects.push_back({kind, ReadNameFrom(next, reader)});
        } else if (token.IsWord("TABLE")) {
            objects.push_back({OBJECT_KIND_TABLE, ReadName(reader)});
        }
    }
    return objects.front().name.name.empty() ? Reach(Kind::Outside) : ObjectsReach(std::move(objects));
}

// A user variable after "@": its name, or empty when none follows.
std::string ReadVariable(SqlTokenReader& reader) {
    const SqlToken name = reader.Next();
    if (name.IsName()) return name.text;
    if (name.kind == SqlTokenKind::String) return StringLiteralValue(name.text);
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
        reach.text = StringLiteralValue(source.text);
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
        reach.text = StringLiteralValue(token.text);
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

}  // namespace

std::string StringLiteralValue(std::string_view literal) {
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
        if (c != '\\' || i + 1 >= literal.size()) {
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

StatementReach ReadStatementReach(std::string_view statement) {
    SqlTokenReader reader(statement);
    const SqlToken first = reader.Next();
    // Nothing but comments and blanks: nothing runs.
    if (first.kind == SqlTokenKind::End) return Reach(Kind::Session);
    if (first.kind != SqlTokenKind::Word) return Reach(Kind::Outside);
    // Only the head of these is read, before any literal; the others are read past literals.
    if (!IsAnyWord(first, {"INSERT", "REPLACE", "BINLOG", "USE", "CREATE"}) && HasCharsetDependentEscape(statement))
        return Reach(Kind::Outside);

    if (first.IsWord("SET")) return ReadSet(reader);
    if (IsAnyWord(first, {"COMMIT", "ROLLBACK", "SAVEPOINT", "RELEASE", "XA", "UNLOCK", "SHOW"}))
        return Reach(Kind::Session);
    if (first.IsWord("BEGIN")) {
        // BEGIN alone opens a transaction; BEGIN NOT ATOMIC opens a block of any statements.
        SqlToken next = reader.Next();
        if (next.IsWord("WORK")) next = reader.Next();
        return Reach(next.kind == SqlTokenKind::End ? Kind::Session : Kind::Outside);
    }
    if (first.IsWord("START")) return Reach(reader.Next().IsWord("TRANSACTION") ? Kind::Session : Kind::Outside);
    if (IsAnyWord(first, {"SELECT", "DO"})) return ReadQuery(reader);
    if (first.IsWord("USE")) {
        ScriptObjectName database = ReadName(reader);
        if (database.name.empty()) return Reach(Kind::Outside);
        return ObjectsReach({{SQL_KIND_DATABASE, std::move(database)}});
    }
    if (IsAnyWord(first, {"INSERT", "REPLACE"})) return ReadInsert(reader);
    if (first.IsWord("CREATE")) return ReadCreate(reader, HasCharsetDependentEscape(statement));
    if (first.IsWord("DROP")) return ReadDrop(reader);
    if (first.IsWord("ALTER")) return ReadAlter(reader);
    if (first.IsWord("UPDATE")) return ObjectsReach(ReadTableReferences(reader, {"SET"}));
    if (first.IsWord("DELETE"))
        return ObjectsReach(ReadTableReferences(reader, {"WHERE", "ORDER", "LIMIT", "RETURNING"}));
    if (first.IsWord("TRUNCATE")) {
        if (reader.Peek().IsWord("TABLE")) reader.Next();
        return ObjectsReach(ReadNameList(reader, OBJECT_KIND_TABLE));
    }
    if (IsAnyWord(first, {"RENAME", "LOCK", "ANALYZE", "OPTIMIZE", "REPAIR", "CHECK"})) {
        SqlToken next = reader.Next();
        if (IsAnyWord(next, {"NO_WRITE_TO_BINLOG", "LOCAL"})) next = reader.Next();
        if (!IsAnyWord(next, {"TABLE", "TABLES"})) return Reach(Kind::Outside);
        return ObjectsReach(ReadNameList(reader, OBJECT_KIND_TABLE));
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

}  // namespace tw
