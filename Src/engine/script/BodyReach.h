// What the body of a trigger, a stored procedure or function, or an event runs, read out of the
// CREATE statement that makes it (or the ALTER EVENT that gives it a new body or schedule) for
// a restore of chosen objects: a body runs later, whenever its object is used, with its
// definer's rights, so it is judged when the object is made, statement by statement, with the
// reader every statement of a file goes through.
//
// The reader follows the compound statements of a body (BEGIN ... END with labels, DECLARE of
// variables with DEFAULT, of conditions, cursors and handlers, IF, CASE, WHILE, REPEAT, LOOP,
// LEAVE, ITERATE, RETURN, OPEN, FETCH, CLOSE, SIGNAL, RESIGNAL, GET DIAGNOSTICS, SET of local
// variables and of NEW columns) and hands on every other statement whole, and every expression
// they compute as "DO expression". A body in a form it does not follow (the ORACLE mode's, a FOR
// loop, a parameter's default, text after the body, blocks nested deeper than it follows), or
// with a SHOW, whose rows go to the caller, is not readable: its object is not shown to stay
// inside anything.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/script/StatementClassifier.h"

namespace tw {

struct BodyReach {
    bool readable = false;
    // What the body runs, each a statement to read as any statement of a file: unqualified
    // names in them are the object's own database's.
    std::vector<std::string> statements;
    // What an event's schedule computes (AT, EVERY, STARTS, ENDS), as "DO expression": it runs
    // as the statement runs, in the session's database.
    std::vector<std::string> schedule;
    // The table a trigger fires on.
    ScriptObjectName table;
};

// The body of the object that a CREATE TRIGGER, PROCEDURE, FUNCTION or EVENT statement, or an
// ALTER EVENT statement, makes; not readable for any other statement.
BodyReach ReadBodyReach(std::string_view statement, const SqlReading& reading);

}  // namespace tw
