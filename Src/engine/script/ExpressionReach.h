// The reading of names inside a statement for StatementReach: names as the server reads them
// in a table position, and what the rest of a statement reaches through the names in it.
#pragma once

#include <string>
#include <vector>

#include "engine/script/StatementReach.h"

namespace tw {

// A token that the server may read as the name of an object: a bare word, a quoted name, or
// a string in double quotes, which the server reads as a name under ANSI_QUOTES.
bool IsObjectName(const SqlToken& token);
// A name whose first part is `first`: "name", "db.name", and "name.*" or "db.name.col" as a
// multi-table DELETE or a column may continue it.
ScriptObjectName ReadNameFrom(const SqlToken& first, SqlTokenReader& reader);
// The next token, when it is a name, as a name; an empty name otherwise.
ScriptObjectName ReadName(SqlTokenReader& reader);

// Goes through the tokens of a statement's rest, one Take at a time, and gathers what they
// reach: tables read after FROM and JOIN (and in the lists of a FROM), sequences whose value
// moves, stored functions of a named database called, the tables of a MERGE table, the parent
// tables of foreign keys, and what reaches past every object (files on the server read or
// written, another server, a storage engine whose rows lie elsewhere).
class ExpressionReach {
public:
    explicit ExpressionReach(SqlTokenReader& reader) : reader_(reader) { levels_.emplace_back(); }

    // `token` was just taken from the reader; what it opens may take more tokens.
    void Take(const SqlToken& token);
    // Takes every token up to the statement's end.
    void TakeRest();

    // Sequences, MERGE tables and functions: objects the statement changes or runs.
    std::vector<ReachedObject> objects;
    // Tables read, without the names of common table expressions; the server's views of its
    // metadata (information_schema) among them, which show other databases too.
    std::vector<ReachedObject> Reads() const;
    // The tables that the foreign keys of a table made or altered refer to.
    std::vector<ReachedObject> references;
    // A variable is assigned (":=", INTO @v): what the statement reads is kept.
    bool assigns = false;
    // FOR UPDATE, FOR SHARE, LOCK IN SHARE MODE: the rows read stay locked until the
    // transaction ends.
    bool locks = false;
    bool outside = false;
    // The options of a table made or altered follow (ENGINE = ...), until a query comes.
    bool tableOptions = false;
    // The expressions are computed as the statement runs: a call by an unqualified name that
    // is not one of the server's own functions runs a stored function of the current
    // database. Off where names before "(" are columns with a prefix length or types (the
    // definition of a table) until a query comes.
    bool judgeCalls = false;

private:
    void OpenParenthesis(bool tableList, bool fromIsWord = false);
    void CloseParenthesis();
    void TakeName(const SqlToken& token);
    void TakeTable(const SqlToken& token);
    void TakeUnion();
    bool TakeSequence(const SqlToken& token);
    void TakeWith(const SqlToken& token);
    void TakeEngine();

    SqlTokenReader& reader_;
    // Per parenthesis depth: a FROM's list of tables is open there (its commas go on with it),
    // or the parentheses are those of a function whose FROM is a word of its own syntax
    // (EXTRACT(YEAR FROM d), TRIM(x FROM y), SUBSTRING(s FROM 2)).
    struct Level {
        bool fromOpen = false;
        bool fromIsWord = false;
    };
    std::vector<Level> levels_;
    bool atTable_ = false;
    std::vector<ReachedObject> reads_;
    std::vector<std::string> withNames_;
    // WITH: the depth it stands at, and whether a name of a common table expression is next.
    int withDepth_ = -1;
    bool withNameNext_ = false;
};

}  // namespace tw
