// The reading of names out of a statement for CSqlScriptParser::ClassifyStatement. Keywords
// count only at the start of a statement, and names are whole identifiers, bare or
// backquoted, with their exact bytes.
#pragma once

#include <string>
#include <string_view>

#include "engine/script/SqlTokenReader.h"

namespace tw {

struct ScriptObjectName {
    bool qualified = false;  // "db.name": `database` holds the part before the dot
    std::string database;
    std::string name;  // empty when the statement names nothing
};

// True for a bare word that cannot be a name but is a keyword that may stand before one.
bool IsSkippedWord(const SqlToken& token);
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
