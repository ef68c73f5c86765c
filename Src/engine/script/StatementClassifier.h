// The reading of names out of a statement for CSqlScriptParser::ClassifyStatement. Keywords
// count only at the start of a statement, and names are whole identifiers, bare or
// backquoted, with their exact bytes.
#pragma once

#include <string>
#include <string_view>

#include "engine/text/SqlTokenReader.h"

namespace tw {

struct ScriptObjectName {
    bool qualified = false;  // "db.name": `database` holds the part before the dot
    std::string database;
    std::string name;  // empty when the statement names nothing
};

// The name search after a keyword ends at "(", at SET and at WHERE: what follows them are
// columns, values and conditions, never the statement's object.
bool CutAtParenthesis(const SqlToken& token);
bool CutAtSet(const SqlToken& token);
bool CutAtWhere(const SqlToken& token);
// True for a token that names the statement's object: a name, bare or quoted, but not a
// keyword that may stand before one (IF NOT EXISTS, INTO, FROM, the modifiers ...).
bool IsNameWord(const SqlToken& token);
// The characters of the name a token gives, as the server reads them: a bare word as it is,
// a quoted name without its quotes (the reader made doubled quotes single), and a string in
// double quotes, which is a name under ANSI_QUOTES, likewise.
std::string KeepNameCharacters(const SqlToken& token);
// When `token` opens DEFINER = user [@ host] (CURRENT_USER and CURRENT_USER() for the user),
// reads the rest of the clause and answers true.
bool SkipDefinerClause(const SqlToken& token, SqlTokenReader& reader);

}  // namespace tw

// The object kind a word names (TABLE 0 ... EVENT 5; SEQUENCE names a table), or -1.
int ObjectKindFromWord(const tw::SqlToken& token);

// The first name after the reader's position, stopping at "(", SET and WHERE.
tw::ScriptObjectName NameAfterKeyword(tw::SqlTokenReader& reader, bool allowQualifier);

// Skips to the first word that names an object kind and returns that kind (-1 when none
// comes before "(", ON, SET, WHERE or the end), with the name after it.
int KindAndNameAfterKeyword(tw::SqlTokenReader& reader, tw::ScriptObjectName& name);

// Removes the prefix that statements generated from the binary log start with.
std::string_view StripConcatPrefix(std::string_view statement);
