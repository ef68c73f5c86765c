// Which statements of a backup file a restore limited to chosen objects runs. A statement runs
// when everything it changes, and every table it reads into them, is chosen, or when it changes
// only the session; one that belongs to objects not chosen is left out; one that reaches
// beyond every object (accounts, grants, global variables, files on the server, routines run,
// dynamic SQL it cannot see through, another session's XA transaction) or names chosen and
// other objects at once is left out and said to be.
//
// It follows the statements in file order on the parser that splits them, so that the current
// database is the file's, and it reads each as the destination will: under the session's
// sql_mode and client character set (asked of the destination again after each statement that
// may change them) and the server's version. It remembers what each prepared statement was
// prepared from, reading the text of "PREPARE s FROM @v" from the destination itself, so that
// EXECUTE runs only what was allowed; and the XA transactions the file started. What it
// believes of the destination changes only once the destination has run the statement that
// changes it (see Ran), never when a statement is merely judged. Rows written, locked, emptied
// or read into chosen objects are judged by what the destination holds under their names at
// that moment, asked of it, whatever the file made of them: a view by what it reads and runs, a
// table by where it keeps its rows (its engine, the tables of a MERGE table, another server,
// a folder of its own) and what its rows reach (foreign keys, sequences of its defaults). What
// cannot be asked is not known to stay inside.
//
// What an object the file makes runs later is judged when it is made: a view is made only when
// what its query reads (as the destination holds it, a view over a view too) and runs is
// chosen; a trigger, a stored procedure or function or an event only when every statement and
// expression of its body (and an event's schedule) stays inside the chosen objects, read with
// the same reader (see BodyReach). A body that runs a procedure (CALL), dynamic SQL, an XA
// statement, a SHOW or another body, or that the body reader cannot follow, is not shown to.
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/binlog/BinlogStatementEditor.h"
#include "engine/script/StatementReach.h"
#include "engine/text/SqlTokenReader.h"

class CSqlScriptParser;

namespace tw {

class RestoreChoice {
public:
    enum class Verdict { Run, NotChosen, Outside };

    // The kind a database is asked about for a statement that drops or replaces it, and with it
    // whatever it holds: it runs only when the database is chosen whole, as the dump writes it.
    static constexpr int kWholeDatabase = -3;

    // Whether the object (names as the file's bytes) is chosen; kind SQL_KIND_DATABASE,
    // kWholeDatabase or 0 to 5.
    using Chosen = std::function<bool(const std::string& name, const std::string& database, int kind)>;
    // The value of a user variable on the destination; nothing when it is NULL or unreadable.
    using VariableValue = std::function<std::optional<std::string>(const std::string& name)>;
    // The destination session's sql_mode and client character set; nothing when unreadable.
    struct Session {
        std::string sqlMode;
        std::string characterSet;
    };
    using SessionState = std::function<std::optional<Session>()>;
    // The tables whose rows the events of a BINLOG statement's Base64 text change, read as the
    // destination will read them; nothing when they cannot be read so.
    using BinlogTables = std::function<std::optional<std::vector<BinlogTableName>>(std::string_view base64)>;
    // What the destination holds under a name, as SHOW CREATE TABLE shows it.
    struct TargetDefinition {
        enum class Kind { Nothing, Table, View };
        Kind kind = Kind::Nothing;
        std::string text;  // its CREATE TABLE or CREATE VIEW statement
    };
    // The destination's definition of that name; nothing when it cannot be told (an error
    // answer, a lock that hides it, a missing right).
    using DefinitionOf =
        std::function<std::optional<TargetDefinition>(const std::string& database, const std::string& name)>;

    // Whether the server's status flags of its last answer say NO_BACKSLASH_ESCAPES.
    using NoBackslashEscapes = std::function<bool()>;

    // The destination: its server (version, MariaDB or not) and how to ask its session's state
    // (asked again whenever the status flags show another NO_BACKSLASH_ESCAPES than the reading
    // holds, whatever statement changed it); and the reader of BINLOG statements. Until it is
    // given, statements are read with the default reading (backslash escapes, every executable
    // comment as code).
    void Follow(const SqlReading& server, SessionState session, BinlogTables binlog,
                NoBackslashEscapes statusFlag = nullptr);

    // How the destination's definitions are asked for; until it is given, every name is taken
    // for a table that keeps its rows.
    void FollowDefinitions(DefinitionOf definitions) { definitions_ = std::move(definitions); }

    Verdict Decide(CSqlScriptParser& parser, std::string_view statement, const Chosen& chosen,
                   const VariableValue& value);
    // What the destination made of the statement that Decide let run last: 0 when it ran, or
    // the server's error number. The XA transaction it started or ended, and what it
    // prepared, count only from here on.
    void Ran(unsigned error);

    // How the destination compares names of databases and tables, as the server Follow was
    // given says: the chosen objects are matched with the file's names by it.
    NameCase Names() const { return server_.names; }

private:
    // A name whose rows a statement writes, locks or reads, and which may be a view.
    struct ViewUse {
        std::string database;
        std::string name;
    };

    Verdict Judge(CSqlScriptParser& parser, std::string_view statement, const Chosen& chosen,
                  const VariableValue& value, bool prepared);
    Verdict JudgePrepare(CSqlScriptParser& parser, const StatementReach& reach, const Chosen& chosen,
                         const VariableValue& value);
    Verdict JudgeBinlog(const StatementReach& reach, const Chosen& chosen, const VariableValue& value);
    Verdict JudgeXa(const StatementReach& reach);
    // With unqualified names in the `current` database.
    Verdict JudgeReach(const std::string* current, const StatementReach& reach, const Chosen& chosen,
                       std::string_view statement);
    // Whether what a view's query reads and runs is chosen, and what it reads stays inside as
    // the destination holds it.
    bool ViewQueryStaysInside(const std::string* current, const StatementReach& reach, const Chosen& chosen);
    // Whether the body (and schedule) of the object that `statement` makes in `database`
    // stays inside the chosen objects.
    bool BodyStaysInside(const std::string* current, const std::string& database, std::string_view statement,
                         const Chosen& chosen);
    bool BodyStatementStaysInside(const std::string* current, std::string_view statement, const Chosen& chosen);
    // The text a statement takes from a literal or from user variables (joined), if it can be had.
    static std::optional<std::string> SourceText(const StatementReach& reach, const VariableValue& value);
    // Whether what is used of the object stays inside the chosen objects, as the destination
    // defines it now: a view's rows are what its query reads and what it runs, each of which
    // must be chosen; a table's are its own when TableStaysInside.
    bool UseStaysInside(const std::string& database, const std::string& name, const Chosen& chosen, int depth);
    // Whether a table of the destination, as `definition` shows it, keeps its rows itself and
    // what they reach stays inside: an engine that keeps rows in the table's own files, no
    // other server or folder, the tables of a MERGE table and the sequences its defaults move
    // chosen, and the parents of its foreign keys chosen where they lie in another database.
    bool TableStaysInside(const std::string& database, const std::string& definition, const Chosen& chosen, int depth);
    // The same for a name the statement being judged uses, which is kept with it.
    bool Uses(ViewUse use, const Chosen& chosen);
    std::optional<TargetDefinition> DefinitionAt(const std::string& database, const std::string& name);

    // What the destination holds prepared under a name: the verdict of its text, and the names
    // it uses, which are asked about again whenever it runs (a view may be other by then).
    struct Prepared {
        Verdict verdict = Verdict::Outside;
        std::vector<ViewUse> uses;
    };
    std::map<std::string, Prepared> prepared_;
    // The names the statement being judged uses.
    std::vector<ViewUse> uses_;
    SqlReading server_;
    SqlReading reading_;
    SessionState session_;
    NoBackslashEscapes statusFlag_;
    BinlogTables binlog_;
    // The reading of BINLOG statements until the restore's own is given.
    BinlogStatementEditor ownBinlog_;
    bool stale_ = true;  // the session's state is to be asked before the next statement
    // The XA transactions the destination started for the file.
    std::set<std::string> xids_;
    // What the statement let run last changes once it has run.
    struct Pending {
        StatementReach::Xa xa = StatementReach::Xa::None;
        std::string xid;
        std::string prepared;  // the name a PREPARE let run gives its statement
        std::vector<ViewUse> uses;
    };
    Pending pending_;
    DefinitionOf definitions_;
    // What the destination showed of each name since the last statement that may redefine one;
    // an answer that told nothing is asked again.
    std::map<std::pair<std::string, std::string>, TargetDefinition> definitionCache_;
    // A body is being judged: one inside it is not followed.
    bool inBody_ = false;
};

}  // namespace tw
