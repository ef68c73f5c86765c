#include "engine/script/ExpressionReach.h"

#include <initializer_list>
#include <utility>

#include "core/text/NoCase.h"
#include "engine/script/ReachAllowlists.h"
#include "engine/script/SqlScriptParser.h"

namespace tw {
namespace {

bool IsAnyWord(const SqlToken& token, std::initializer_list<std::string_view> words) {
    for (const std::string_view word : words)
        if (token.IsWord(word)) return true;
    return false;
}

// Words after which no more tables of a FROM's list come.
bool EndsTableList(const SqlToken& token) {
    return IsAnyWord(token, {"WHERE", "GROUP", "HAVING", "ORDER", "LIMIT", "WINDOW", "UNION", "EXCEPT", "INTERSECT",
                             "RETURNING", "FOR", "LOCK", "INTO", "SET", "VALUES", "SELECT", "PROCEDURE"});
}

// Words that start the statement a WITH clause is put before.
bool EndsWithClause(const SqlToken& token) {
    return IsAnyWord(token, {"SELECT", "INSERT", "REPLACE", "UPDATE", "DELETE", "TABLE", "VALUES"});
}

// Whether a table reference names a common table expression of the statement. MariaDB takes
// their names without case whatever its lower_case_table_names; another server, or one not
// known, is taken to compare them as it compares table aliases.
bool NamesCommonTable(std::string_view with, std::string_view name, const SqlReading& reading) {
    if (reading.version != 0 && reading.mariaDb) return EqualsNoCaseNarrow(with, name);
    return SameServerName(with, name, NameKind::Alias, reading.names);
}

}  // namespace

bool IsObjectName(const SqlToken& token) {
    return token.IsName() || (token.kind == SqlTokenKind::String && token.text.front() == '"');
}

ScriptObjectName ReadNameFrom(const SqlToken& first, SqlTokenReader& reader) {
    ScriptObjectName name;
    name.name = KeepNameCharacters(first);
    if (!reader.Peek().IsPunct('.')) return name;
    reader.Next();
    const SqlToken inner = reader.Next();
    if (!IsObjectName(inner)) return name;
    name.qualified = true;
    name.database = std::move(name.name);
    name.name = KeepNameCharacters(inner);
    if (reader.Peek().IsPunct('.')) {
        reader.Next();
        reader.Next();
    }
    return name;
}

ScriptObjectName ReadName(SqlTokenReader& reader) {
    const SqlToken token = reader.Next();
    return IsObjectName(token) ? ReadNameFrom(token, reader) : ScriptObjectName{};
}

void ExpressionReach::TakeRest() {
    for (SqlToken token = reader_.Next(); token.kind != SqlTokenKind::End; token = reader_.Next()) Take(token);
}

void ExpressionReach::OpenParenthesis(bool tableList, bool fromIsWord) {
    levels_.push_back({tableList, fromIsWord});
    atTable_ = tableList;
}

void ExpressionReach::CloseParenthesis() {
    if (levels_.size() > 1) levels_.pop_back();
    atTable_ = false;
}

void ExpressionReach::Take(const SqlToken& token) {
    const int depth = static_cast<int>(levels_.size()) - 1;
    if (token.IsPunct('(')) return OpenParenthesis(atTable_);
    if (token.IsPunct(')')) return CloseParenthesis();
    if (token.IsPunct(',')) {
        atTable_ = levels_.back().fromOpen;
        withNameNext_ = withDepth_ == depth;
        return;
    }
    if (token.IsPunct(':') && reader_.Peek().IsPunct('=')) {
        assigns = true;
        return;
    }
    if (token.kind != SqlTokenKind::Word && !IsObjectName(token)) return;
    if (withDepth_ == depth && EndsWithClause(token)) {
        withDepth_ = -1;
        withNameNext_ = false;
    }
    if (token.IsWord("FROM") && levels_.back().fromIsWord) return;
    if (IsAnyWord(token, {"FROM", "JOIN", "STRAIGHT_JOIN"})) {
        levels_.back().fromOpen = true;
        atTable_ = true;
        return;
    }
    if (token.IsWord("INTO")) {
        const SqlToken next = reader_.Peek();
        if (IsAnyWord(next, {"OUTFILE", "DUMPFILE"})) outside = true;
        if (next.IsPunct('@')) assigns = true;
    }
    if ((token.IsWord("FOR") && IsAnyWord(reader_.Peek(), {"UPDATE", "SHARE"})) ||
        (token.IsWord("LOCK") && reader_.Peek().IsWord("IN")))
        locks = true;
    if (token.IsWord("SELECT") && tableOptions) {
        // What a query of CREATE TABLE selects is computed as it runs.
        tableOptions = false;
        judgeCalls = true;
    }
    if (EndsTableList(token)) {
        levels_.back().fromOpen = false;
        atTable_ = false;
        if (token.IsWord("UNION")) TakeUnion();
        return;
    }
    if (IsAnyWord(token, {"ON", "USING"})) {
        atTable_ = false;
        return;
    }
    if (token.IsWord("WITH")) return TakeWith(token);
    if (IsAnyWord(token, {"DATA", "INDEX"}) && reader_.Peek().IsWord("DIRECTORY")) {
        outside = true;  // files of the server's own choosing
        return;
    }
    if (token.IsWord("CONNECTION")) {
        // A table whose rows live on another server.
        if (reader_.Peek().IsPunct('=')) reader_.Next();
        if (reader_.Peek().kind == SqlTokenKind::String) outside = true;
        return;
    }
    if (token.IsWord("REFERENCES")) {
        // Rows of the parent table can no longer be deleted or changed freely.
        references.push_back({OBJECT_KIND_TABLE, ReadName(reader_)});
        return;
    }
    if (tableOptions && token.IsWord("ENGINE")) return TakeEngine();
    if (token.IsWord("TABLE") && IsObjectName(reader_.Peek())) {
        atTable_ = true;  // "TABLE t" reads all of t
        return;
    }
    if (TakeSequence(token)) return;
    if (atTable_) return TakeTable(token);
    if (withNameNext_) {
        withNameNext_ = false;
        withNames_.push_back(KeepNameCharacters(token));
        return;
    }
    TakeName(token);
}

void ExpressionReach::TakeWith(const SqlToken&) {
    withDepth_ = static_cast<int>(levels_.size()) - 1;
    withNameNext_ = true;
    if (reader_.Peek().IsWord("RECURSIVE")) reader_.Next();
}

void ExpressionReach::TakeEngine() {
    // ENGINE [=] name, an option of the table or of a partition; a column named engine is
    // followed by its type, a punctuation or an operator instead.
    if (reader_.Peek().IsPunct('=')) {
        reader_.Next();
    } else {
        const SqlToken next = reader_.Peek();
        if (!IsObjectName(next) || IsTypeWord(KeepNameCharacters(next)) ||
            IsAnyWord(next, {"ASC", "DESC", "IN", "IS", "NOT", "LIKE", "BETWEEN", "AND", "OR", "XOR", "REGEXP", "RLIKE",
                             "DIV", "MOD", "COLLATE", "SOUNDS", "MEMBER"}))
            return;
    }
    const SqlToken engine = reader_.Next();
    if (!IsObjectName(engine) || !IsSelfContainedEngine(KeepNameCharacters(engine))) outside = true;
}

void ExpressionReach::TakeTable(const SqlToken& token) {
    atTable_ = false;
    if (token.IsWord("LATERAL")) {
        atTable_ = true;
        return;
    }
    if (token.IsWord("DUAL")) return;
    ScriptObjectName name = ReadNameFrom(token, reader_);
    if (reader_.Peek().IsPunct('(')) {
        // A table function (JSON_TABLE): one of a named database is a stored function.
        if (name.qualified) objects.push_back({OBJECT_KIND_FUNCTION, std::move(name), true});
        return;
    }
    reads_.push_back({OBJECT_KIND_TABLE, std::move(name)});
}

void ExpressionReach::TakeUnion() {
    // The table option UNION [=] (t1, t2) of a MERGE table, or the set operation of a query.
    if (reader_.Peek().IsPunct('=')) reader_.Next();
    if (!reader_.Peek().IsPunct('(')) return;
    reader_.Next();
    const SqlToken first = reader_.Peek();
    if (!IsObjectName(first) || IsAnyWord(first, {"SELECT", "WITH", "VALUES", "TABLE"})) return OpenParenthesis(false);
    for (SqlToken token = reader_.Next(); token.kind != SqlTokenKind::End && !token.IsPunct(')');
         token = reader_.Next())
        if (IsObjectName(token)) objects.push_back({OBJECT_KIND_TABLE, ReadNameFrom(token, reader_)});
}

bool ExpressionReach::TakeSequence(const SqlToken& token) {
    if (IsAnyWord(token, {"SETVAL", "NEXTVAL"}) && reader_.Peek().IsPunct('(')) {
        reader_.Next();
        OpenParenthesis(false);
    } else if (token.IsWord("NEXT") && reader_.Peek().IsWord("VALUE")) {
        reader_.Next();
        if (!reader_.Next().IsWord("FOR")) return true;
    } else {
        return false;
    }
    objects.push_back({OBJECT_KIND_TABLE, ReadName(reader_)});
    return true;
}

void ExpressionReach::TakeName(const SqlToken& token) {
    std::vector<std::string> parts{KeepNameCharacters(token)};
    while (reader_.Peek().IsPunct('.')) {
        reader_.Next();
        const SqlToken next = reader_.Peek();
        if (!IsObjectName(next)) break;
        parts.push_back(KeepNameCharacters(reader_.Next()));
    }
    const std::size_t count = parts.size();
    if (count == 1 && reader_.Peek().IsPunct('(')) {
        // A function of the server's own that reads a file of its host or holds what every
        // session sees, or a stored function of the current database, which must be chosen.
        const CallReach call = ReachOfCall(parts[0]);
        if (call == CallReach::Outside) {
            outside = true;
            return;
        }
        if (call == CallReach::Stored && judgeCalls) {
            objects.push_back({OBJECT_KIND_FUNCTION, {false, {}, std::move(parts[0])}, true});
            return;
        }
    }
    if (count == 1 && reader_.Peek().IsPunct('(') &&
        IsAnyWord(token, {"EXTRACT", "TRIM", "SUBSTRING", "SUBSTR", "POSITION", "OVERLAY"})) {
        reader_.Next();
        OpenParenthesis(false, true);
        return;
    }
    // A stored function of a named database: it runs with its definer's rights.
    if (count == 2 && reader_.Peek().IsPunct('(')) {
        objects.push_back({OBJECT_KIND_FUNCTION, {true, std::move(parts[0]), std::move(parts[1])}, true});
        return;
    }
    // Under ORACLE, "seq.NEXTVAL" and "db.seq.NEXTVAL" move the sequence.
    if (reader_.Reading().oracle && count >= 2 && EqualsNoCaseNarrow(parts.back(), "NEXTVAL")) {
        ScriptObjectName name;
        name.name = parts[count - 2];
        if (count >= 3) {
            name.qualified = true;
            name.database = parts[count - 3];
        }
        objects.push_back({OBJECT_KIND_TABLE, std::move(name)});
    }
}

std::vector<ReachedObject> ExpressionReach::Reads() const {
    std::vector<ReachedObject> reads;
    for (const ReachedObject& read : reads_) {
        bool common = false;
        for (const std::string& with : withNames_)
            common = common || (!read.name.qualified && NamesCommonTable(with, read.name.name, reader_.Reading()));
        if (common) continue;
        reads.push_back(read);
        // The server's metadata shows every database: what is read of it must be shown to
        // stay inside the chosen ones.
        if (read.name.qualified && EqualsNoCaseNarrow(read.name.database, "information_schema"))
            reads.back().call = true;
    }
    return reads;
}

}  // namespace tw
