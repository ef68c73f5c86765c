#include "engine/script/BodyReach.h"

#include <initializer_list>
#include <utility>

#include "core/text/NoCase.h"
#include "engine/script/ReachAllowlists.h"

namespace tw {
namespace {

bool IsAnyWord(const SqlToken& token, std::initializer_list<std::string_view> words) {
    for (const std::string_view word : words)
        if (token.IsWord(word)) return true;
    return false;
}

// Compound statements nested deeper than this are not followed.
constexpr int kDepth = 64;

// Reads the body out of the tokens of the whole statement, so that executable comments count
// as the server counts them wherever the body lies (a dump puts it inside one), and hands on
// what the body runs as text that the statement reader reads to the same tokens: names in
// backquotes, literals as written, a blank between two tokens (which never makes a comment or
// an operator of two).
class BodyReader {
public:
    BodyReader(std::string_view statement, const SqlReading& reading) {
        SqlTokenReader reader(statement, reading);
        for (SqlToken token = reader.Next(); token.kind != SqlTokenKind::End; token = reader.Next())
            tokens_.push_back(std::move(token));
    }

    BodyReach Read() {
        body_.readable = ReadHeaderAndBody();
        return std::move(body_);
    }

private:
    const SqlToken& Peek(std::size_t ahead = 0) const {
        return at_ + ahead < tokens_.size() ? tokens_[at_ + ahead] : end_;
    }
    bool AtEnd() const { return at_ >= tokens_.size(); }
    bool Take(std::string_view word) {
        if (!Peek().IsWord(word)) return false;
        ++at_;
        return true;
    }
    bool TakePunct(char c) {
        if (!Peek().IsPunct(c)) return false;
        ++at_;
        return true;
    }

    bool ReadHeaderAndBody();
    bool SkipDefiner();
    bool ReadName(ScriptObjectName* name);
    bool SkipParenthesized();
    bool ReadRoutine(bool function);
    bool ReadParameters();
    bool SkipReturnType();
    void SkipCharacteristics();
    bool ReadTrigger();
    bool ReadEventClauses(bool create);
    bool ReadSchedule();
    bool ScheduleExpression();

    bool ReadBody();
    bool ReadStatement(int depth);
    bool ReadStatementList(int depth);
    bool ReadBlock(bool labelled, int depth);
    bool ReadIf(int depth);
    bool ReadCase(int depth);
    bool ReadLoop(bool labelled, int depth);
    bool ReadWhile(bool labelled, int depth);
    bool ReadRepeat(bool labelled, int depth);
    bool ReadEndLabel(bool labelled);
    bool ReadDeclare(int depth);
    bool ReadHandlerConditions();
    bool ReadSet();
    bool ReadFetch();
    bool ReadOneName();
    bool ReadExpressionToStatementEnd();
    bool ReadSimpleStatement();

    // Where the expression from here ends: at the first of `stops` outside parentheses and
    // CASE ... END, at ";" or at the end.
    std::size_t ExpressionEnd(std::initializer_list<std::string_view> stops) const;
    // The next ";" or the end.
    std::size_t StatementEnd() const;
    // An expression up to `stop`, which it takes too.
    bool Condition(std::string_view stop);
    bool AddExpression(std::size_t from, std::size_t to, std::vector<std::string>& into) const;
    bool AddStatement(std::size_t from, std::size_t to, std::string text = {});
    bool IsLocal(const SqlToken& name) const;
    bool IsLocalTarget(std::size_t from, std::size_t to) const;

    std::vector<SqlToken> tokens_;
    const SqlToken end_;
    std::size_t at_ = 0;
    bool trigger_ = false;
    // The names of the routine's parameters, then of the variables each open block declared.
    std::vector<std::vector<std::string>> scopes_;
    BodyReach body_;
};

void AppendToken(std::string& text, const SqlToken& token) {
    if (!text.empty()) text += ' ';
    if (token.kind != SqlTokenKind::QuotedName) {
        text += token.text;
        return;
    }
    text += '`';
    for (const char c : token.text) {
        if (c == '`') text += '`';
        text += c;
    }
    text += '`';
}

bool BodyReader::ReadHeaderAndBody() {
    const bool alter = Peek().IsWord("ALTER");
    if (!alter && !Take("CREATE")) return false;
    if (alter) ++at_;
    for (;;) {
        if (IsAnyWord(Peek(), {"OR", "REPLACE", "AGGREGATE"})) {
            ++at_;
        } else if (Peek().IsWord("DEFINER")) {
            if (!SkipDefiner()) return false;
        } else {
            break;
        }
    }
    const SqlToken kind = Peek();
    if (!IsAnyWord(kind, {"TRIGGER", "PROCEDURE", "FUNCTION", "EVENT"}) || (alter && !kind.IsWord("EVENT")))
        return false;
    ++at_;
    if (Take("IF")) {
        Take("NOT");
        if (!Take("EXISTS")) return false;
    }
    if (!ReadName(nullptr)) return false;
    scopes_.emplace_back();
    if (kind.IsWord("TRIGGER")) return ReadTrigger();
    if (kind.IsWord("EVENT")) return ReadEventClauses(!alter);
    return ReadRoutine(kind.IsWord("FUNCTION"));
}

// DEFINER = user [@ host], CURRENT_USER [()] for the user.
bool BodyReader::SkipDefiner() {
    ++at_;
    if (!TakePunct('=') || AtEnd()) return false;
    ++at_;
    if (Peek().IsPunct('(') && Peek(1).IsPunct(')')) at_ += 2;
    if (TakePunct('@')) {
        if (AtEnd()) return false;
        ++at_;
    }
    return true;
}

bool BodyReader::ReadName(ScriptObjectName* name) {
    if (!Peek().IsName()) return false;
    ScriptObjectName read;
    read.name = tokens_[at_++].text;
    if (TakePunct('.')) {
        if (!Peek().IsName()) return false;
        read.qualified = true;
        read.database = std::move(read.name);
        read.name = tokens_[at_++].text;
    }
    if (name) *name = std::move(read);
    return true;
}

bool BodyReader::SkipParenthesized() {
    if (!TakePunct('(')) return false;
    for (int depth = 1; depth > 0; ++at_) {
        if (AtEnd()) return false;
        if (Peek().IsPunct('(')) ++depth;
        if (Peek().IsPunct(')')) --depth;
    }
    return true;
}

// (parameters) [RETURNS type] characteristics body.
bool BodyReader::ReadRoutine(bool function) {
    if (!ReadParameters()) return false;
    if (function && (!Take("RETURNS") || !SkipReturnType())) return false;
    SkipCharacteristics();
    return ReadBody();
}

// [IN | OUT | INOUT] name type, ...: the names are the body's variables. A default value is a
// form this reader does not follow.
bool BodyReader::ReadParameters() {
    if (!TakePunct('(')) return false;
    if (TakePunct(')')) return true;
    for (;;) {
        if (IsAnyWord(Peek(), {"IN", "OUT", "INOUT"})) ++at_;
        if (!Peek().IsName()) return false;
        scopes_.back().push_back(tokens_[at_++].text);
        int depth = 0;
        for (; !AtEnd() && (depth > 0 || !(Peek().IsPunct(',') || Peek().IsPunct(')'))); ++at_) {
            if (depth == 0 && Peek().IsWord("DEFAULT")) return false;
            if (Peek().IsPunct('(')) ++depth;
            if (Peek().IsPunct(')')) --depth;
        }
        if (TakePunct(')')) return true;
        if (!TakePunct(',')) return false;
    }
}

// A data type and its attributes (length, sign, character set, collation). What stands after
// a type word it does not know is read as the body, where it cannot pass for a statement.
bool BodyReader::SkipReturnType() {
    if (Peek().kind != SqlTokenKind::Word) return false;
    ++at_;
    for (;;) {
        if (Peek().IsPunct('(')) {
            if (!SkipParenthesized()) return false;
        } else if (IsAnyWord(Peek(), {"CHARSET", "COLLATE"})) {
            at_ += 2;
        } else if (Peek().IsWord("CHARACTER") && Peek(1).IsWord("SET")) {
            at_ += 3;
        } else if (IsAnyWord(Peek(), {"UNSIGNED", "SIGNED", "ZEROFILL", "BINARY", "ASCII", "UNICODE", "BYTE",
                                      "PRECISION", "VARYING"}) ||
                   (Peek().kind == SqlTokenKind::Word && IsTypeWord(Peek().text))) {
            ++at_;
        } else {
            return true;
        }
    }
}

void BodyReader::SkipCharacteristics() {
    for (;;) {
        if (Peek().IsWord("COMMENT") && Peek(1).kind == SqlTokenKind::String) {
            at_ += 2;
        } else if (Peek().IsWord("LANGUAGE") && Peek(1).IsWord("SQL")) {
            at_ += 2;
        } else if (Take("DETERMINISTIC")) {
        } else if (Peek().IsWord("NOT") && Peek(1).IsWord("DETERMINISTIC")) {
            at_ += 2;
        } else if ((Peek().IsWord("CONTAINS") || Peek().IsWord("NO")) && Peek(1).IsWord("SQL")) {
            at_ += 2;
        } else if ((Peek().IsWord("READS") || Peek().IsWord("MODIFIES")) && Peek(1).IsWord("SQL") &&
                   Peek(2).IsWord("DATA")) {
            at_ += 3;
        } else if (Peek().IsWord("SQL") && Peek(1).IsWord("SECURITY") && IsAnyWord(Peek(2), {"DEFINER", "INVOKER"})) {
            at_ += 3;
        } else {
            return;
        }
    }
}

// {BEFORE | AFTER} event [OR event] ON table FOR EACH ROW [{FOLLOWS | PRECEDES} trigger] body.
bool BodyReader::ReadTrigger() {
    trigger_ = true;
    if (!Take("BEFORE") && !Take("AFTER")) return false;
    do {
        if (!IsAnyWord(Peek(), {"INSERT", "UPDATE", "DELETE"})) return false;
        ++at_;
    } while (Take("OR"));
    if (!Take("ON") || !ReadName(&body_.table)) return false;
    if (!Take("FOR") || !Take("EACH") || !Take("ROW")) return false;
    if ((Take("FOLLOWS") || Take("PRECEDES")) && !ReadName(nullptr)) return false;
    return ReadBody();
}

// The clauses of CREATE EVENT and ALTER EVENT, in any order, then DO body. An ALTER EVENT that
// leaves the body out but enables or schedules the event wakes the body the target holds, which
// this reading does not see.
bool BodyReader::ReadEventClauses(bool create) {
    bool wakes = false;
    for (;;) {
        if (Take("DO")) return ReadBody();
        if (AtEnd()) return !create && !wakes;
        if (Peek().IsWord("ON") && Peek(1).IsWord("SCHEDULE")) {
            at_ += 2;
            wakes = true;
            if (!ReadSchedule()) return false;
        } else if (Peek().IsWord("ON") && Peek(1).IsWord("COMPLETION")) {
            at_ += 2;
            Take("NOT");
            if (!Take("PRESERVE")) return false;
        } else if (Take("RENAME")) {
            if (!Take("TO") || !ReadName(nullptr)) return false;
        } else if (Take("DISABLE")) {
            if (Peek().IsWord("ON") && IsAnyWord(Peek(1), {"SLAVE", "REPLICA"})) at_ += 2;
        } else if (Take("ENABLE")) {
            wakes = true;
        } else if (Peek().IsWord("COMMENT") && Peek(1).kind == SqlTokenKind::String) {
            at_ += 2;
        } else {
            return false;
        }
    }
}

// AT time | EVERY interval [STARTS time] [ENDS time].
bool BodyReader::ReadSchedule() {
    if (Take("AT")) return ScheduleExpression();
    if (!Take("EVERY") || !ScheduleExpression()) return false;
    if (Take("STARTS") && !ScheduleExpression()) return false;
    if (Take("ENDS") && !ScheduleExpression()) return false;
    return true;
}

bool BodyReader::ScheduleExpression() {
    const std::size_t end = ExpressionEnd({"STARTS", "ENDS", "ON", "ENABLE", "DISABLE", "COMMENT", "DO", "RENAME"});
    if (!AddExpression(at_, end, body_.schedule)) return false;
    at_ = end;
    return true;
}

// One statement, simple or compound, and nothing after it but delimiters.
bool BodyReader::ReadBody() {
    if (!ReadStatement(0)) return false;
    while (TakePunct(';')) {}
    return AtEnd();
}

bool BodyReader::ReadStatement(int depth) {
    if (depth > kDepth || AtEnd()) return false;
    // A label: "name:" before a block or a loop.
    const bool labelled = Peek().IsName() && Peek(1).IsPunct(':') && !Peek(2).IsPunct('=');
    if (labelled) at_ += 2;
    const SqlToken& first = Peek();
    if (first.IsWord("BEGIN")) return ReadBlock(labelled, depth + 1);
    if (first.IsWord("LOOP")) return ReadLoop(labelled, depth + 1);
    if (first.IsWord("WHILE")) return ReadWhile(labelled, depth + 1);
    if (first.IsWord("REPEAT")) return ReadRepeat(labelled, depth + 1);
    // A label stands only before those; FOR loops are not followed.
    if (labelled || first.IsWord("FOR")) return false;
    if (first.IsWord("IF")) return ReadIf(depth + 1);
    if (first.IsWord("CASE")) return ReadCase(depth + 1);
    if (first.IsWord("DECLARE")) return ReadDeclare(depth + 1);
    if (first.IsWord("SET")) return ReadSet();
    if (first.IsWord("FETCH")) return ReadFetch();
    if (IsAnyWord(first, {"LEAVE", "ITERATE", "CLOSE"})) {
        ++at_;
        return ReadOneName();
    }
    if (first.IsWord("OPEN")) {
        ++at_;
        if (!Peek().IsName()) return false;
        ++at_;
        // The cursor's arguments, when it takes any.
        return StatementEnd() == at_ || (Peek().IsPunct('(') && ReadExpressionToStatementEnd());
    }
    if (first.IsWord("RETURN")) {
        ++at_;
        return ReadExpressionToStatementEnd();
    }
    if (IsAnyWord(first, {"SIGNAL", "RESIGNAL"})) {
        // The condition and the values of its items; RESIGNAL may have neither.
        ++at_;
        return StatementEnd() == at_ || ReadExpressionToStatementEnd();
    }
    if (first.IsWord("GET")) {
        ++at_;
        if (!Take("CURRENT")) Take("STACKED");
        return Take("DIAGNOSTICS") && ReadExpressionToStatementEnd();
    }
    // What compound statements end with never starts one. What SHOW shows (grants with their
    // password hashes, other databases' definitions) goes to whoever calls the procedure, read
    // with its definer's rights.
    if (IsAnyWord(first, {"END", "ELSE", "ELSEIF", "WHEN", "UNTIL", "THEN", "DO", "SHOW"})) return false;
    return ReadSimpleStatement();
}

bool BodyReader::ReadStatementList(int depth) {
    for (;;) {
        if (AtEnd()) return false;
        if (IsAnyWord(Peek(), {"END", "ELSE", "ELSEIF", "WHEN", "UNTIL"})) return true;
        if (!ReadStatement(depth) || !TakePunct(';')) return false;
    }
}

// [label:] BEGIN [NOT ATOMIC] statements END [label]: its variables are its own.
bool BodyReader::ReadBlock(bool labelled, int depth) {
    ++at_;
    if (Peek().IsWord("NOT") && Peek(1).IsWord("ATOMIC")) at_ += 2;
    scopes_.emplace_back();
    const bool read = ReadStatementList(depth) && Take("END");
    scopes_.pop_back();
    return read && ReadEndLabel(labelled);
}

bool BodyReader::ReadEndLabel(bool labelled) {
    if (labelled && Peek().IsName()) ++at_;
    return true;
}

// IF condition THEN statements [ELSEIF condition THEN statements ...] [ELSE statements] END IF.
bool BodyReader::ReadIf(int depth) {
    ++at_;
    if (!Condition("THEN") || !ReadStatementList(depth)) return false;
    while (Take("ELSEIF"))
        if (!Condition("THEN") || !ReadStatementList(depth)) return false;
    if (Take("ELSE") && !ReadStatementList(depth)) return false;
    return Take("END") && Take("IF");
}

// CASE [value] WHEN value THEN statements ... [ELSE statements] END CASE.
bool BodyReader::ReadCase(int depth) {
    ++at_;
    if (!Peek().IsWord("WHEN")) {
        const std::size_t end = ExpressionEnd({"WHEN"});
        if (!AddExpression(at_, end, body_.statements)) return false;
        at_ = end;
    }
    if (!Peek().IsWord("WHEN")) return false;
    while (Take("WHEN"))
        if (!Condition("THEN") || !ReadStatementList(depth)) return false;
    if (Take("ELSE") && !ReadStatementList(depth)) return false;
    return Take("END") && Take("CASE");
}

bool BodyReader::ReadLoop(bool labelled, int depth) {
    ++at_;
    return ReadStatementList(depth) && Take("END") && Take("LOOP") && ReadEndLabel(labelled);
}

bool BodyReader::ReadWhile(bool labelled, int depth) {
    ++at_;
    return Condition("DO") && ReadStatementList(depth) && Take("END") && Take("WHILE") && ReadEndLabel(labelled);
}

bool BodyReader::ReadRepeat(bool labelled, int depth) {
    ++at_;
    return ReadStatementList(depth) && Take("UNTIL") && Condition("END") && Take("REPEAT") && ReadEndLabel(labelled);
}

// DECLARE of variables (with their DEFAULT), of a condition, of a cursor (whose query is a
// read), or of a handler (whose statement runs).
bool BodyReader::ReadDeclare(int depth) {
    ++at_;
    if (IsAnyWord(Peek(), {"CONTINUE", "EXIT", "UNDO"}) && Peek(1).IsWord("HANDLER")) {
        at_ += 2;
        return Take("FOR") && ReadHandlerConditions() && ReadStatement(depth);
    }
    if (!Peek().IsName()) return false;
    std::vector<std::string> names{tokens_[at_++].text};
    if (Take("CONDITION")) {
        // FOR SQLSTATE 'value' or an error number: nothing is computed.
        at_ = StatementEnd();
        return true;
    }
    if (Take("CURSOR")) {
        if (Peek().IsPunct('(') && !SkipParenthesized()) return false;
        return Take("FOR") && ReadSimpleStatement();
    }
    while (TakePunct(',')) {
        if (!Peek().IsName()) return false;
        names.push_back(tokens_[at_++].text);
    }
    const std::size_t end = ExpressionEnd({"DEFAULT"});
    at_ = end;
    if (Take("DEFAULT") && !ReadExpressionToStatementEnd()) return false;
    // Known from the next statement on.
    for (std::string& name : names) scopes_.back().push_back(std::move(name));
    return true;
}

// SQLSTATE [VALUE] 'value', an error number, a condition's name, SQLWARNING, NOT FOUND,
// SQLEXCEPTION, separated by commas.
bool BodyReader::ReadHandlerConditions() {
    do {
        if (Take("SQLSTATE")) {
            Take("VALUE");
            if (Peek().kind != SqlTokenKind::String) return false;
            ++at_;
        } else if (Take("NOT")) {
            if (!Take("FOUND")) return false;
        } else if (Peek().IsName()) {
            ++at_;
        } else {
            return false;
        }
    } while (TakePunct(','));
    return true;
}

// SET of local variables, parameters and a trigger's NEW columns: their values are computed.
// A SET of anything else (user variables, the session's settings) is read as any SET; so is
// a SET that names a scope (GLOBAL, SESSION, @@...), which then holds for the items after it,
// or that sets the character set, a password, a role, the next transaction or a statement.
bool BodyReader::ReadSet() {
    const std::size_t start = at_++;
    const std::size_t end = StatementEnd();
    if (end == at_) return false;
    std::vector<std::pair<std::size_t, std::size_t>> items;
    bool whole =
        IsAnyWord(Peek(), {"NAMES", "CHARACTER", "CHARSET", "TRANSACTION", "PASSWORD", "ROLE", "DEFAULT", "STATEMENT"});
    std::size_t from = at_;
    int parens = 0;
    int cases = 0;
    for (std::size_t i = at_; i <= end; ++i) {
        const SqlToken& token = i < end ? tokens_[i] : end_;
        const bool afterDot = i > 0 && tokens_[i - 1].IsPunct('.');
        if (i == end || (token.IsPunct(',') && parens == 0 && cases == 0)) {
            if (from == i) return false;
            const SqlToken& target = tokens_[from];
            whole = whole || IsAnyWord(target, {"GLOBAL", "SESSION", "LOCAL", "PERSIST", "PERSIST_ONLY"}) ||
                    (target.IsPunct('@') && from + 1 < i && tokens_[from + 1].IsPunct('@'));
            items.emplace_back(from, i);
            from = i + 1;
        } else if (token.IsPunct('(')) {
            ++parens;
        } else if (token.IsPunct(')') && parens > 0) {
            --parens;
        } else if (!afterDot && token.IsWord("CASE")) {
            ++cases;
        } else if (!afterDot && token.IsWord("END") && cases > 0) {
            --cases;
        }
    }
    at_ = end;
    if (whole) return AddStatement(start, end);
    for (const auto& [first, last] : items) {
        std::size_t equals = first;
        while (equals < last && !tokens_[equals].IsPunct('=')) ++equals;
        if (equals == last) return false;
        // "name := value" is "name = value".
        const std::size_t targetEnd = equals > first && tokens_[equals - 1].IsPunct(':') ? equals - 1 : equals;
        const bool read = IsLocalTarget(first, targetEnd) ? AddExpression(equals + 1, last, body_.statements)
                                                          : AddStatement(first, last, "SET");
        if (!read) return false;
    }
    return true;
}

// FETCH [[NEXT] FROM] cursor INTO variables, or an aggregate function's FETCH GROUP NEXT ROW:
// names only, nothing computed.
bool BodyReader::ReadFetch() {
    const std::size_t end = StatementEnd();
    for (++at_; at_ < end; ++at_)
        if (!Peek().IsName() && !Peek().IsPunct(',') && !Peek().IsPunct('.')) return false;
    return true;
}

bool BodyReader::ReadOneName() {
    if (!Peek().IsName()) return false;
    ++at_;
    return StatementEnd() == at_;
}

bool BodyReader::ReadExpressionToStatementEnd() {
    const std::size_t end = StatementEnd();
    if (!AddExpression(at_, end, body_.statements)) return false;
    at_ = end;
    return true;
}

bool BodyReader::ReadSimpleStatement() {
    const std::size_t end = StatementEnd();
    if (!AddStatement(at_, end)) return false;
    at_ = end;
    return true;
}

std::size_t BodyReader::ExpressionEnd(std::initializer_list<std::string_view> stops) const {
    int parens = 0;
    int cases = 0;
    for (std::size_t i = at_; i < tokens_.size(); ++i) {
        const SqlToken& token = tokens_[i];
        if (token.IsPunct(';')) return i;
        // After a dot a word is a name, whatever it spells.
        const bool afterDot = i > 0 && tokens_[i - 1].IsPunct('.');
        if (parens == 0 && cases == 0 && !afterDot && IsAnyWord(token, stops)) return i;
        if (token.IsPunct('(')) {
            ++parens;
        } else if (token.IsPunct(')') && parens > 0) {
            --parens;
        } else if (!afterDot && token.IsWord("CASE")) {
            ++cases;
        } else if (!afterDot && token.IsWord("END") && cases > 0) {
            --cases;
        }
    }
    return tokens_.size();
}

std::size_t BodyReader::StatementEnd() const {
    // A ";" ends a statement of a body wherever it stands: the server reads no further.
    std::size_t end = at_;
    while (end < tokens_.size() && !tokens_[end].IsPunct(';')) ++end;
    return end;
}

bool BodyReader::Condition(std::string_view stop) {
    const std::size_t end = ExpressionEnd({stop});
    if (end >= tokens_.size() || !tokens_[end].IsWord(stop) || !AddExpression(at_, end, body_.statements)) return false;
    at_ = end + 1;
    return true;
}

bool BodyReader::AddExpression(std::size_t from, std::size_t to, std::vector<std::string>& into) const {
    if (from >= to) return false;
    std::string text = "DO";
    for (std::size_t i = from; i < to; ++i) AppendToken(text, tokens_[i]);
    into.push_back(std::move(text));
    return true;
}

bool BodyReader::AddStatement(std::size_t from, std::size_t to, std::string text) {
    if (from >= to) return false;
    for (std::size_t i = from; i < to; ++i) AppendToken(text, tokens_[i]);
    body_.statements.push_back(std::move(text));
    return true;
}

bool BodyReader::IsLocal(const SqlToken& name) const {
    if (!name.IsName()) return false;
    // The server finds a routine's variables without case.
    for (const std::vector<std::string>& scope : scopes_)
        for (const std::string& local : scope)
            if (EqualsNoCaseNarrow(local, name.text)) return true;
    return false;
}

// A variable of the routine, a field of one (a ROW variable), or a trigger's NEW or OLD column.
bool BodyReader::IsLocalTarget(std::size_t from, std::size_t to) const {
    if (to - from == 1) return IsLocal(tokens_[from]);
    if (to - from != 3 || !tokens_[from + 1].IsPunct('.') || !tokens_[from + 2].IsName()) return false;
    return IsLocal(tokens_[from]) || (trigger_ && IsAnyWord(tokens_[from], {"NEW", "OLD"}));
}

}  // namespace

BodyReach ReadBodyReach(std::string_view statement, const SqlReading& reading) {
    // A body of the ORACLE mode is another language.
    if (reading.oracle) return {};
    return BodyReader(statement, reading).Read();
}

}  // namespace tw
