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
// changes it (see Ran), never when a statement is merely judged. Rows written, locked or read
// into chosen objects through a view are judged by what the view reads and runs as the
// destination defines it at that moment, asked of it, whatever the file made of the view.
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
    // The CREATE VIEW statement of the destination's view of that name, an empty text when
    // the name is no view there (a table, or nothing), nothing when it cannot be asked.
    using ViewDefinition =
        std::function<std::optional<std::string>(const std::string& database, const std::string& name)>;

    // Whether the server's status flags of its last answer say NO_BACKSLASH_ESCAPES.
    using NoBackslashEscapes = std::function<bool()>;

    // The destination: its server (version, MariaDB or not) and how to ask its session's state
    // (asked again whenever the status flags show another NO_BACKSLASH_ESCAPES than the reading
    // holds, whatever statement changed it); and the reader of BINLOG statements. Until it is
    // given, statements are read with the default reading (backslash escapes, every executable
    // comment as code).
    void Follow(const SqlReading& server, SessionState session, BinlogTables binlog,
                NoBackslashEscapes statusFlag = nullptr);

    // How the destination's views are asked for; until it is given, no name is taken for a view.
    void FollowViews(ViewDefinition views) { views_ = std::move(views); }

    Verdict Decide(CSqlScriptParser& parser, std::string_view statement, const Chosen& chosen,
                   const VariableValue& value);
    // What the destination made of the statement that Decide let run last: 0 when it ran, or
    // the server's error number. The XA transaction it started or ended, and what it
    // prepared, count only from here on.
    void Ran(unsigned error);

    // Whether the destination tells names of databases and tables apart by their case
    // (lower_case_table_names=0); nothing until it was asked.
    std::optional<bool> NamesTellCase;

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
    // Whether what is used of the object stays inside the chosen objects: a table's rows do; a
    // view's are what its query reads and what it runs, each of which must be chosen, as the
    // destination defines it now.
    bool UseStaysInside(const std::string& database, const std::string& name, const Chosen& chosen, int depth);
    // The same for a name the statement being judged uses, which is kept with it.
    bool Uses(ViewUse use, const Chosen& chosen);
    const std::optional<std::string>& ViewOf(const std::string& database, const std::string& name);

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
    ViewDefinition views_;
    // What the destination showed of each name since the last statement that may redefine one.
    std::map<std::pair<std::string, std::string>, std::optional<std::string>> viewCache_;
    // A body is being judged: one inside it is not followed.
    bool inBody_ = false;
};

}  // namespace tw
