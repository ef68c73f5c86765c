// What one statement of a backup file reaches, read from its words for a restore of chosen
// objects: the session only, the objects it names, a prepared or binary-log statement whose
// text lies elsewhere, or something beyond every object (accounts, grants, global variables,
// files on the server, routines run, dynamic SQL, the server's administration).
//
// It reads the statement as the server would under the session's sql_mode and the server's
// version: executable comments count when the server runs them, every table of a list, a join
// or a rename is named, the tables a statement reads into what it changes, the sequences it
// moves and the stored functions of a named database it calls are named, and what it cannot
// read is "Outside". What the named objects' own definitions do when they run (a trigger, a
// view's query) is named apart: a view's query in `viewSources` and `viewRuns`, a body by
// `body`.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/script/StatementClassifier.h"

namespace tw {

// What a statement does to the rows it writes, as the triggers and foreign keys of their table
// see it: bits of a statement's `rowChanges`.
enum RowChange : unsigned { kRowsAdded = 1, kRowsUpdated = 2, kRowsDeleted = 4 };

struct ReachedObject {
    // SQL_KIND_DATABASE (-1), or an object kind 0 to 5.
    int kind = 0;
    // Unqualified: an object of the current database. For a database, `name` is the database;
    // empty means the current one.
    ScriptObjectName name;
    // A stored function called, or a table whose rows the statement locks: it must be chosen,
    // or the statement reaches past the choice.
    bool call = false;
};

struct StatementReach {
    enum class Kind {
        Session,     // changes the session only, or only reads
        Objects,     // changes the objects in `objects`, or reads `reads` into something (not both empty)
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
    // Tables whose rows the statement reads into what it changes or into a variable: each
    // must be chosen, as a table or as a view.
    std::vector<ReachedObject> reads;
    // The parent tables of the foreign keys of a table made or altered: one in another
    // database must be chosen, or its rows are held by a table it was not chosen with.
    std::vector<ReachedObject> references;
    // INSERT, REPLACE, UPDATE, DELETE, TRUNCATE: rows of `objects` are written, through a view
    // too (and a MERGE table's are its tables').
    bool writesRows = false;
    // What INSERT, REPLACE, UPDATE and DELETE do to the rows of `objects` (RowChange bits):
    // INSERT adds, ON DUPLICATE KEY UPDATE updates too, REPLACE deletes the rows it replaces.
    // TRUNCATE empties a table without a row's own change (no trigger fires, no foreign key
    // acts): none.
    unsigned rowChanges = 0;
    // ALTER TABLE, OPTIMIZE, REPAIR, ANALYZE, CHECK: the rows and keys of `objects` are copied
    // or worked on where the table keeps them.
    bool worksOnStorage = false;
    // RENAME TABLE: `objects` are pairs, each name and the name it gets.
    bool renamesPairs = false;
    // SET: the session's sql_mode or character set may be other afterwards.
    bool changesSession = false;
    // CREATE or ALTER VIEW with its query: the tables it reads and what it runs (stored
    // functions called, by their name alone too, sequences moved), which run whenever the view
    // is used; and whether the query reaches past every object.
    bool viewDefinition = false;
    std::vector<ReachedObject> viewSources;
    std::vector<ReachedObject> viewRuns;
    bool viewOutside = false;
    // LOCK TABLES: `objects` are locked, through a view its tables.
    bool locksRows = false;
    // CREATE of a trigger, a stored procedure or function or an event, or ALTER EVENT: the
    // statement gives the object a body (or a schedule) that runs later, read by ReadBodyReach.
    bool body = false;
    // XA START and XA BEGIN, or XA COMMIT and XA ROLLBACK: the transaction's identifier, in
    // one form for every way of writing it.
    enum class Xa { None, Start, Finish };
    Xa xa = Xa::None;
    std::string xid;
};

StatementReach ReadStatementReach(std::string_view statement, const SqlReading& reading = {});

// The value of a quoted literal as the server reads it (backslash escapes unless the
// session's sql_mode has NO_BACKSLASH_ESCAPES, doubled quotes).
std::string StringLiteralValue(std::string_view literal, bool backslashEscapes = true);

}  // namespace tw
