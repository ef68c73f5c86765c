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
// EXECUTE runs only what was allowed; the XA transactions the file started; and the views the
// file made over objects not chosen, through which no rows are written.
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>

#include "engine/binlog/BinlogStatementEditor.h"
#include "engine/text/SqlTokenReader.h"

class CSqlScriptParser;

namespace tw {

struct StatementReach;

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

    // Whether the server's status flags of its last answer say NO_BACKSLASH_ESCAPES.
    using NoBackslashEscapes = std::function<bool()>;

    // The destination: its server (version, MariaDB or not) and how to ask its session's state
    // (asked again whenever the status flags show another NO_BACKSLASH_ESCAPES than the reading
    // holds, whatever statement changed it); and the reader of BINLOG statements. Until it is
    // given, statements are read with the default reading (backslash escapes, every executable
    // comment as code).
    void Follow(const SqlReading& server, SessionState session, BinlogTables binlog,
                NoBackslashEscapes statusFlag = nullptr);

    Verdict Decide(CSqlScriptParser& parser, std::string_view statement, const Chosen& chosen,
                   const VariableValue& value);

private:
    Verdict Judge(CSqlScriptParser& parser, std::string_view statement, const Chosen& chosen,
                  const VariableValue& value, bool prepared);
    Verdict JudgePrepare(CSqlScriptParser& parser, const StatementReach& reach, const Chosen& chosen,
                         const VariableValue& value);
    Verdict JudgeBinlog(const StatementReach& reach, const Chosen& chosen, const VariableValue& value);
    Verdict JudgeXa(const StatementReach& reach);
    Verdict JudgeReach(const CSqlScriptParser& parser, const StatementReach& reach, const Chosen& chosen,
                       std::string_view statement);
    // The text a statement takes from a literal or from user variables (joined), if it can be had.
    static std::optional<std::string> SourceText(const StatementReach& reach, const VariableValue& value);

    std::map<std::string, Verdict> prepared_;
    SqlReading server_;
    SqlReading reading_;
    SessionState session_;
    NoBackslashEscapes statusFlag_;
    BinlogTables binlog_;
    // The reading of BINLOG statements until the restore's own is given.
    BinlogStatementEditor ownBinlog_;
    bool stale_ = true;  // the session's state is to be asked before the next statement
    std::set<std::string> xids_;
    // Views the file made over objects not chosen: database and name, ASCII lower case.
    std::set<std::pair<std::string, std::string>> viewsOverOthers_;
};

}  // namespace tw
