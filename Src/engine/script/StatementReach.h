// What one statement of a backup file reaches, read from its words for a restore of chosen
// objects: the session only, the objects it names, a prepared or binary-log statement whose
// text lies elsewhere, or something beyond every object (accounts, grants, global variables,
// files on the server, routines run, dynamic SQL, the server's administration).
//
// It reads the statement as the server would parse its head: executable comments count,
// every table of a list, a join or a rename is named, and what it cannot read is "Outside".
// What the named objects' own definitions do when they run (a trigger, a view written
// through) is theirs and is not followed, nor are functions called inside an expression.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/script/StatementClassifier.h"

namespace tw {

struct ReachedObject {
    // SQL_KIND_DATABASE (-1), or an object kind 0 to 5.
    int kind = 0;
    // Unqualified: an object of the current database. For a database, `name` is the database;
    // empty means the current one.
    ScriptObjectName name;
};

struct StatementReach {
    enum class Kind {
        Session,     // changes the session only, or only reads
        Objects,     // changes the objects in `objects` (never empty)
        Prepare,     // PREPARE `prepared` FROM a literal (`text`) or a user variable (`variables`)
        Execute,     // EXECUTE `prepared`
        Deallocate,  // DEALLOCATE or DROP PREPARE `prepared`
        Binlog,      // BINLOG with the Base64 text of events in `text`, or in user `variables`
        Outside,     // reaches beyond every object, or cannot be read
    };
    Kind kind = Kind::Outside;
    std::vector<ReachedObject> objects;
    std::string prepared;                // the name, ASCII lower case: the server ignores its case
    std::string text;                    // a literal's value
    std::vector<std::string> variables;  // user variable names, in order
};

StatementReach ReadStatementReach(std::string_view statement);

// The value of a quoted literal as the server reads it (backslash escapes, doubled quotes).
std::string StringLiteralValue(std::string_view literal);

}  // namespace tw
