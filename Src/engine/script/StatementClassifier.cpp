/*
 * Recognises a script statement by its first one or two words, reads the database or object name
 * it acts on and keeps the parser's catalogue of created and dropped objects in step.
 * ClassifyStatement matches the opening words against kKeywordRows, then hands database rows to
 * ClassifyDatabaseStatement and the rest to ClassifyObjectStatement. A lone BEGIN, COMMIT or
 * ROLLBACK instead drives TransactionMode. While that mode is 1, changes are marked pending;
 * otherwise they take effect at once. CurrentDatabase, set by USE, supplies the database for
 * unqualified names.
 */
#include "engine/script/StatementClassifier.h"

#include <array>

#include "engine/script/SqlScriptParser.h"

using tw::SqlToken;
using tw::SqlTokenKind;
using tw::SqlTokenReader;

namespace {

// The statements the classifier knows, tested in this order; the first whose words open the
// statement decides. A row with one word matches any statement that starts with it.
struct KeywordRow {
    // Chooses the branch of ClassifyStatement and, for rows 13 to 17, the object kind; rows 10 and
    // 11 appear twice so that SEQUENCE takes TABLE's path.
    int row;
    std::string_view first;
    // Empty when the first word alone decides.
    std::string_view second;
};

// A sequence is a table to the server (SHOW FULL TABLES lists it, a dump selects it with the
// tables), so its DROP and ALTER share the rows of DROP TABLE and ALTER TABLE.
constexpr std::array<KeywordRow, 19> kKeywordRows = {{
    {1, "CREATE", "DATABASE"}, {2, "USE", ""},           {3, "DROP", "DATABASE"},  {4, "CREATE", "TABLE"},
    {5, "LOCK", "TABLES"},     {6, "CREATE", ""},        {7, "INSERT", ""},        {8, "REPLACE", ""},
    {9, "UPDATE", ""},         {10, "DROP", "TABLE"},    {10, "DROP", "SEQUENCE"}, {11, "ALTER", "TABLE"},
    {11, "ALTER", "SEQUENCE"}, {12, "DELETE", ""},       {13, "DROP", "VIEW"},     {14, "DROP", "TRIGGER"},
    {15, "DROP", "PROCEDURE"}, {16, "DROP", "FUNCTION"}, {17, "DROP", "EVENT"},
}};

// Returns the first row in table order. CREATE DATABASE and CREATE TABLE therefore come before the
// bare CREATE row, so "CREATE TABLE t" gets row 4, not 6.
const KeywordRow* MatchKeywordRow(const SqlToken& first, const SqlToken& second) {
    for (const KeywordRow& row : kKeywordRows)
        if (first.IsWord(row.first) && (row.second.empty() || second.IsWord(row.second))) return &row;
    return nullptr;
}

// Words that stand between a keyword and the name it introduces. Besides the clauses of the
// statements the dumps write, the modifiers of INSERT, REPLACE, UPDATE and DELETE (which the
// dump options produce) are reserved words and so never a bare name.
constexpr std::array<std::string_view, 20> kSkippedWords = {
    "SET",   "IF",     "NOT",  "EXISTS", "DEFAULT", "CHARACTER",    "NULL",          "PRIMARY", "KEY",    "ENGINE",
    "WRITE", "VALUES", "INTO", "ON",     "FROM",    "LOW_PRIORITY", "HIGH_PRIORITY", "DELAYED", "IGNORE", "QUICK",
};

// The index of each word is the kind ObjectKindFromWord returns.
constexpr std::array<std::string_view, 6> kKindWords = {"TABLE", "VIEW", "TRIGGER", "PROCEDURE", "FUNCTION", "EVENT"};

bool EndsNameSearch(const SqlToken& token) {
    return token.kind == SqlTokenKind::End || tw::CutAtParenthesis(token) || tw::CutAtSet(token) ||
           tw::CutAtWhere(token);
}

// A keyword that may stand between a statement's keyword and its object's name.
bool IsSkippedWord(const SqlToken& token) {
    for (const std::string_view word : kSkippedWords)
        if (token.IsWord(word)) return true;
    return false;
}

}  // namespace

bool tw::SkipDefinerClause(const SqlToken& token, SqlTokenReader& reader) {
    // Consumes "=", the user, an optional "()" after it and an optional "@" with its host, so
    // "DEFINER=`u`@`h` PROCEDURE" leaves PROCEDURE next. Nothing is read when the clause does not
    // open here.
    if (!token.IsWord("DEFINER") || !reader.Peek().IsPunct('=')) return false;
    reader.Next();
    reader.Next();
    if (reader.Peek().IsPunct('(')) {
        reader.Next();
        if (reader.Peek().IsPunct(')')) reader.Next();
    }
    if (reader.Peek().IsPunct('@')) {
        reader.Next();
        reader.Next();
    }
    return true;
}

bool tw::CutAtParenthesis(const SqlToken& token) { return token.IsPunct('('); }

bool tw::CutAtSet(const SqlToken& token) { return token.IsWord("SET"); }

bool tw::CutAtWhere(const SqlToken& token) { return token.IsWord("WHERE"); }

bool tw::IsNameWord(const SqlToken& token) { return token.IsName() && !IsSkippedWord(token); }

std::string tw::KeepNameCharacters(const SqlToken& token) {
    if (token.kind != SqlTokenKind::String) return token.text;
    std::string name;
    const char quote = token.text.front();
    for (std::size_t i = 1; i < token.text.size(); ++i) {
        // Stops at the closing quote; a doubled quote moves i past the pair and keeps one, so the
        // literal "a""b" gives a"b.
        if (token.text[i] == quote && (i + 1 == token.text.size() || token.text[++i] != quote)) break;
        name += token.text[i];
    }
    return name;
}

int ObjectKindFromWord(const SqlToken& token) {
    // SEQUENCE is not in kKindWords and maps to the table kind; words such as INDEX or USER give
    // -1.
    if (token.IsWord("SEQUENCE")) return OBJECT_KIND_TABLE;
    for (size_t kind = 0; kind < kKindWords.size(); ++kind)
        if (token.IsWord(kKindWords[kind])) return static_cast<int>(kind);
    return -1;
}

tw::ScriptObjectName NameAfterKeyword(SqlTokenReader& reader, bool allowQualifier) {
    tw::ScriptObjectName out;
    for (;;) {
        SqlToken token = reader.Next();
        // Returns an empty name when the search ends before any name.
        if (EndsNameSearch(token)) return out;
        if (tw::SkipDefinerClause(token, reader) || !tw::IsNameWord(token)) continue;
        out.name = tw::KeepNameCharacters(token);
        // For "db.t" the first part becomes the database; if no name follows the dot, it stays as
        // the unqualified name.
        if (allowQualifier && reader.Peek().IsPunct('.')) {
            reader.Next();
            SqlToken inner = reader.Next();
            if (inner.IsName()) {
                out.qualified = true;
                out.database = std::move(out.name);
                out.name = tw::KeepNameCharacters(inner);
            }
        }
        return out;
    }
}

int KindAndNameAfterKeyword(SqlTokenReader& reader, tw::ScriptObjectName& name) {
    // Cleared first so that every -1 return leaves no stale name.
    name = {};
    for (;;) {
        const SqlToken token = reader.Next();
        // After ON comes the table of an index, which may well be named like a kind.
        if (EndsNameSearch(token) || token.IsWord("ON")) return -1;
        if (tw::SkipDefinerClause(token, reader)) continue;
        const int kind = ObjectKindFromWord(token);
        if (kind >= 0) {
            // For "CREATE OR REPLACE VIEW v AS ...", the words OR and REPLACE are passed over,
            // VIEW gives the kind and v the name.
            name = NameAfterKeyword(reader, true);
            return kind;
        }
    }
}

std::string_view StripConcatPrefix(std::string_view statement) {
    constexpr std::string_view prefix = "SET @sql = CONCAT(\"";
    // Matched with its exact case and spacing; any other statement is returned unchanged.
    if (statement.starts_with(prefix)) statement.remove_prefix(prefix.size());
    return statement;
}

int CSqlScriptParser::ClassifyStatement(int& kind, std::string& objectName, std::string_view statement,
                                        std::string& databaseName) {
    // Outputs are reset so that an unrecognised statement reports SQL_KIND_OTHER and empty names.
    kind = SQL_KIND_OTHER;
    objectName.clear();
    databaseName.clear();

    SqlTokenReader reader(StripConcatPrefix(statement), Reading);
    const SqlToken first = reader.Next();
    // Peeked, not read, so a one-word row such as USE starts its name search at this token: "USE
    // db" finds db.
    const SqlToken second = reader.Peek();
    const KeywordRow* row = MatchKeywordRow(first, second);
    if (!row) {
        // Transaction words count only when they stand alone, so "BEGIN WORK" changes nothing.
        // COMMIT and ROLLBACK hold the mode at 2 or 3 during their catalogue call, then reset it
        // to 0.
        if (second.kind == SqlTokenKind::End) {
            if (first.IsWord("BEGIN")) {
                TransactionMode = 1;
            } else if (first.IsWord("COMMIT")) {
                TransactionMode = 2;
                CommitCatalogue();
                TransactionMode = 0;
            } else if (first.IsWord("ROLLBACK")) {
                TransactionMode = 3;
                RollbackCatalogue();
                TransactionMode = 0;
            }
        }
        return 0;
    }
    // Two-word rows consume their second word before the name search.
    if (!row->second.empty()) reader.Next();

    switch (row->row) {
        case 1:
        case 2:
        case 3:
            return ClassifyDatabaseStatement(row->row, NameAfterKeyword(reader, false).name, kind, objectName,
                                             databaseName);
        case 6: {
            tw::ScriptObjectName name;
            const int objectKind = KindAndNameAfterKeyword(reader, name);
            return ClassifyObjectStatement(row->row, objectKind, name, kind, objectName, databaseName);
        }
        default: {
            // Rows 13 to 17 count kinds up from the view kind, so row 15, DROP PROCEDURE, gives
            // OBJECT_KIND_VIEW + 2; every other row acts on a table.
            const int objectKind = row->row >= 13 ? row->row - 13 + OBJECT_KIND_VIEW : OBJECT_KIND_TABLE;
            return ClassifyObjectStatement(row->row, objectKind, NameAfterKeyword(reader, true), kind, objectName,
                                           databaseName);
        }
    }
}

int CSqlScriptParser::ClassifyDatabaseStatement(int row, const std::string& name, int& kind, std::string& objectName,
                                                std::string& databaseName) {
    const bool open = TransactionMode == 1;
    TScriptDatabaseNode* node = FindOrAddDatabaseNode(name);
    if (node) {
        if (row == 1) {
            // A CREATE inside a transaction keeps only the dropped bit and adds the pending
            // create; outside one, the flags are cleared.
            node->Flags = open ? ((node->Flags & CATALOGUE_DROPPED) | CATALOGUE_CREATE_PENDING) : 0;
        } else if (row == 2) {
            CurrentDatabase = node;
            CurrentDatabaseAsNamed = name;
        } else {
            // DROP marks the database and each entry of both object lists, keeping any earlier
            // dropped bit.
            const int dropped = open ? CATALOGUE_DROP_PENDING : CATALOGUE_DROPPED;
            node->Flags = (node->Flags & CATALOGUE_DROPPED) | dropped;
            for (auto* list : {&node->Objects, &node->PendingObjects})
                for (TScriptObjectEntry& entry : *list) entry.IsDelete = (entry.IsDelete & CATALOGUE_DROPPED) | dropped;
        }
    }
    kind = SQL_KIND_DATABASE;
    objectName = name;
    databaseName = name;
    return 0;
}

int CSqlScriptParser::ClassifyObjectStatement(int row, int objectKind, const tw::ScriptObjectName& name, int& kind,
                                              std::string& objectName, std::string& databaseName) {
    const bool open = TransactionMode == 1;
    // A CREATE of another kind (an index, a user) places nothing.
    if (row == 6 && (objectKind < OBJECT_KIND_TABLE || objectKind > OBJECT_KIND_EVENT)) return 1;
    // An unqualified name needs CurrentDatabase; 1 reports that nothing was placed.
    if (!name.qualified && !CurrentDatabase) return 1;
    TScriptDatabaseNode* node = name.qualified ? FindOrAddDatabaseNode(name.database) : CurrentDatabase;
    if (!node) return 1;

    TScriptObjectEntry* entry = nullptr;
    const bool tableLike = objectKind == OBJECT_KIND_TABLE || objectKind == OBJECT_KIND_VIEW;
    // Table and view names are looked up together, except that the bare CREATE row does so only
    // for a view. A CREATE of a table through that row, and every other kind, is looked up by its
    // own kind.
    if (tableLike && row != 6) {
        entry = FindTableOrView(*node, name.name);
    } else if (objectKind == OBJECT_KIND_VIEW) {
        entry = FindTableOrView(*node, name.name);
    } else {
        entry = FindObjectEntry(*node, name.name, objectKind);
    }
    // A view statement turns an entry found under that name into a view.
    if (entry && objectKind == OBJECT_KIND_VIEW) entry->Type = OBJECT_KIND_VIEW;
    if (!entry) entry = AddObjectEntry(*node, name.name, objectKind);

    // Only CREATE and DROP rows change the flags; INSERT, UPDATE, ALTER and the other rows just
    // make sure the entry exists and report it.
    const bool creates = row == 4 || row == 6;
    const bool drops = row == 10 || row >= 13;
    if (!entry && (creates || drops)) return 1;
    if (entry && creates)
        entry->IsDelete = open ? ((entry->IsDelete & CATALOGUE_DROPPED) | CATALOGUE_CREATE_PENDING) : 0;
    if (entry && drops)
        entry->IsDelete = (entry->IsDelete & CATALOGUE_DROPPED) | (open ? CATALOGUE_DROP_PENDING : CATALOGUE_DROPPED);

    kind = objectKind;
    objectName = name.name;
    databaseName = node->Name;
    return 0;
}

int CSqlScriptParser::CatalogueStatement(std::string_view statement) {
    // Runs the classification for its catalogue effects alone; the kind and names are discarded.
    int kind = 0;
    std::string objectName;
    std::string databaseName;
    return ClassifyStatement(kind, objectName, statement, databaseName);
}
