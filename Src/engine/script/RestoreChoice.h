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
// a folder of its own) and what its rows reach (foreign keys, sequences of its defaults), as
// the destination shows them under settings fixed for the question, never under a sql_mode,
// quoting or character set the file set. What cannot be asked is not known to stay inside.
//
// What an object the file makes runs later is judged when it is made: a view is made only when
// what its query reads (as the destination holds it, a view over a view too) and runs is
// chosen; a trigger, a stored procedure or function or an event only when every statement and
// expression of its body (and an event's schedule) stays inside the chosen objects, read with
// the same reader (see BodyReach). A body that runs a procedure (CALL), dynamic SQL, an XA
// statement, a SHOW or another body, or that the body reader cannot follow, is not shown to.
//
// What the destination's own objects do when a statement runs is judged the same way, as they
// stand then: the triggers it holds on a table whose rows the statement adds, updates or
// deletes (through a view, on every table the view reads; a BINLOG statement's events fire
// them only where the server says so), the stored function a statement, a view or a body
// calls, each body read under the sql_mode it was made with; and the tables that reference a
// table whose rows are updated or deleted while foreign keys are checked, with an ON DELETE or
// ON UPDATE action that changes their rows, which must be chosen in turn. A body the file
// makes acts through foreign keys only when it runs, and is judged so then. What the destination
// cannot tell of them (an error, a warning, a body it does not show) is not known to stay
// inside; Why says which of its objects a statement left out reaches past the choice by.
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
        bool foreignKeyChecks = true;
    };
    using SessionState = std::function<std::optional<Session>()>;
    // The tables whose rows the events of a BINLOG statement's Base64 text change, read as the
    // destination will read them; nothing when they cannot be read so.
    using BinlogTables = std::function<std::optional<std::vector<BinlogTableRows>>(std::string_view base64)>;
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

    // What the destination answered about its objects: what it showed, or nothing, with the
    // server's reason.
    template <typename T>
    struct TargetAnswer {
        std::optional<T> shown;
        std::string failure;
    };
    // A trigger of the destination: the table it fires on, its name, the row changes it fires
    // on (RowChange bits), the sql_mode it was made under and a CREATE TRIGGER statement of it.
    struct TargetTrigger {
        std::string table;
        std::string name;
        unsigned events = 0;
        std::string sqlMode;
        std::string statement;
    };
    // A stored function of the destination: none there, or its sql_mode and CREATE FUNCTION
    // statement.
    struct TargetFunction {
        bool exists = false;
        std::string sqlMode;
        std::string statement;
    };
    // A foreign key of the destination: the table that holds it (the child), the table it
    // references (the parent), and what the child's rows undergo (RowChange bits) when a
    // parent's row is deleted or its key updated.
    struct TargetChild {
        std::string database;
        std::string table;
        std::string parentDatabase;
        std::string parentTable;
        unsigned onDelete = 0;
        unsigned onUpdate = 0;
    };
    // How the destination's own objects are asked for: the triggers on a table (names as the
    // file's bytes), a stored function, the foreign keys that reference a table, and whether the
    // rows events of a BINLOG statement fire triggers there. A question not given is taken to
    // find nothing.
    struct TargetObjects {
        std::function<TargetAnswer<std::vector<TargetTrigger>>(const std::string& database, const std::string& table)>
            triggers;
        std::function<TargetAnswer<TargetFunction>(const std::string& database, const std::string& name)> function;
        std::function<TargetAnswer<std::vector<TargetChild>>(const std::string& database, const std::string& table)>
            children;
        std::function<bool()> rowEventsFireTriggers;
    };

    // Which of the destination's objects the statement that Decide left out last reaches past
    // the chosen objects by, or could not be told of.
    struct Reason {
        enum class Kind {
            None,
            Trigger,          // `database`.`name` fires on `table` and reaches past the choice
            Function,         // the stored function `database`.`name` does
            Child,            // `database`.`name`, not chosen, references `table`: its rows change with it
            TriggersUnknown,  // the triggers on `table` could not be read: `failure`
            FunctionUnknown,  // the body of the stored function `database`.`name` could not be read
            ChildrenUnknown,  // the tables that reference `table` could not be read
        };
        Kind kind = Kind::None;
        std::string database;
        std::string name;
        std::string tableDatabase;
        std::string table;
        std::string failure;
    };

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
    // How the destination's triggers, stored functions and foreign keys are asked for.
    void FollowObjects(TargetObjects objects) { objects_ = std::move(objects); }

    Verdict Decide(CSqlScriptParser& parser, std::string_view statement, const Chosen& chosen,
                   const VariableValue& value);
    // What the destination made of the statement that Decide let run last: 0 when it ran, or
    // the server's error number. The XA transaction it started or ended, and what it
    // prepared, count only from here on.
    void Ran(unsigned error);
    // Why the statement that Decide left out last reaches past the chosen objects, where one of
    // the destination's objects is the cause; of kind None otherwise.
    const Reason& Why() const { return why_; }

    // How the destination compares names of databases and tables, as the server Follow was
    // given says: the chosen objects are matched with the file's names by it.
    NameCase Names() const { return server_.names; }

private:
    // A name a statement uses: a stored function it calls, or a name whose rows it reads, locks
    // or writes and which may be a view. Rows written are the RowChange bits `changes`; those of
    // a BINLOG statement's events fire triggers only where the server says so, and the
    // foreign keys act on `checkedChanges`, as their flags say.
    struct ViewUse {
        std::string database;
        std::string name;
        bool call = false;
        unsigned changes = 0;
        bool rowEvents = false;
        unsigned checkedChanges = 0;
    };
    // A table of the destination whose rows a statement writes, the view it may be written
    // through resolved; whether its engine is one that other tables' foreign keys may
    // reference (InnoDB, or not known).
    struct TableName {
        std::string database;
        std::string name;
        bool referable = true;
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
    // The tables whose rows are the object's go into `tables`, when given.
    bool UseStaysInside(const std::string& database, const std::string& name, const Chosen& chosen, int depth,
                        std::vector<TableName>* tables = nullptr);
    // Whether a table of the destination, as `definition` shows it, keeps its rows itself and
    // what they reach stays inside: an engine that keeps rows in the table's own files, no
    // other server or folder, the tables of a MERGE table and the sequences its defaults move
    // chosen, and the parents of its foreign keys chosen where they lie in another database.
    bool TableStaysInside(const std::string& database, const std::string& definition, const Chosen& chosen, int depth);
    // The same for a name the statement being judged uses, which is kept with it.
    bool Uses(ViewUse use, const Chosen& chosen);
    // Whether a use stays inside the chosen objects as the destination stands now: what a
    // function called runs; where rows read or written lie, and what the triggers and foreign
    // keys of the tables written do.
    bool UseStaysInside(const ViewUse& use, const Chosen& chosen);
    bool WritesStayInside(const std::vector<TableName>& tables, const ViewUse& use, const Chosen& chosen);
    // Whether every trigger of the destination on the table that fires on `changes` stays inside.
    bool TriggersStayInside(const TableName& table, unsigned changes, const Chosen& chosen);
    // Whether the body of the destination's stored function stays inside, and it exists or
    // its absence is sure to make the call fail.
    bool FunctionStaysInside(const std::string& database, const std::string& name, const Chosen& chosen);
    // Whether every table whose rows `changes` of the table's rows change through foreign keys
    // is chosen, and so on along theirs. `seen` holds the tables and changes followed already.
    bool CascadesStayInside(const TableName& table, unsigned changes, const Chosen& chosen,
                            std::set<std::pair<std::string, unsigned>>& seen);
    // Whether the statements of a body of the destination's own object, made under `sqlMode`
    // in `database`, stay inside; it runs with its definer's rights.
    bool TargetBodyStaysInside(const std::string& database, const std::string& statement, const std::string& sqlMode,
                               const Chosen& chosen);
    // Whether foreign keys may be checked when the rows a statement writes change: as the
    // session checks them, unless a body judged for the statement may turn them on or it is
    // fired by row events, which carry checks of their own.
    bool ForeignKeyChecksMayBeOn() const { return foreignKeyChecks_ || sessionMayChange_ || rowEventBodies_; }
    bool RowEventsFireTriggers();
    // Keeps `reason` as why the statement reaches past the choice: an object that uses
    // another names the use, but what could not be told is kept as it tells what to do.
    void Blame(Reason reason);
    // A judgement of the destination's object under `key`, kept until its definitions may
    // change; nothing is kept of one that a cycle or a depth cut short.
    bool Judged(const std::string& key, const std::function<bool()>& judge);
    std::optional<TargetDefinition> DefinitionAt(const std::string& database, const std::string& name);
    // Forgets what the destination showed: a statement may have changed it.
    void Forget();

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
    // How statements are read: as the session reads them, or as the body of the destination's
    // object being judged was read when it was made.
    SqlReading reading_;
    // How the destination's definitions read: they are asked under no sql_mode (see
    // DestinationDefinitions), in the session's client character set.
    SqlReading definitionReading_;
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
        bool redefines = false;  // what the destination showed may be other once it ran
    };
    Pending pending_;
    DefinitionOf definitions_;
    // What the destination showed of each name since the last statement that may redefine one;
    // an answer that told nothing is asked again.
    std::map<std::pair<std::string, std::string>, TargetDefinition> definitionCache_;
    // A body is being judged: one inside it is not followed.
    bool inBody_ = false;
    // The body of an object the file makes is being judged: its changes act through foreign
    // keys only once it runs, and it is judged again then (see WritesStayInside).
    bool creating_ = false;
    // The triggers that row events fire are being judged.
    bool rowEventBodies_ = false;

    TargetObjects objects_;
    std::map<std::pair<std::string, std::string>, std::vector<TargetTrigger>> triggerCache_;
    std::map<std::pair<std::string, std::string>, TargetAnswer<TargetFunction>> functionCache_;
    std::map<std::pair<std::string, std::string>, std::vector<TargetChild>> childrenCache_;
    struct Judgement {
        bool inside = false;
        Reason why;
    };
    std::map<std::string, Judgement> judged_;
    // The destination's objects whose judgement is under way, and how many were cut short.
    std::set<std::string> judging_;
    int cutShort_ = 0;
    // Bodies of the destination's own objects being judged (run with their definer's rights).
    int definerDepth_ = 0;
    // The session's foreign_key_checks as last asked; a body judged for the statement may set it.
    bool foreignKeyChecks_ = true;
    bool sessionMayChange_ = false;
    // The session's client character set as last asked, for the bodies of the destination.
    std::string characterSet_;
    std::optional<bool> rowEventsFireTriggers_;
    Reason why_;
};

}  // namespace tw
