// The receiver of everything a dump produces. The dump engine never writes a file and never
// executes its own output: it hands each piece of SQL, each event or failure and its progress
// to one of these, which a task runner owns for one run. SQL and the names carried by reports
// are the server's bytes (std::string); a receiver that logs them widens them through code
// page 437. All calls come on the thread that runs the dump, so a receiver needs no lock; a
// stop request reaches it through that thread's queue.
#pragma once

#include <string>

#include "core/records/ServerNames.h"

// Failure codes, passed to OnReport below 0. The text is the step's name unless noted.
constexpr int DUMP_FAIL_CHARSET = -1;
constexpr int DUMP_FAIL_TIME_ZONE = -2;
constexpr int DUMP_FAIL_UNIQUE_CHECKS = -3;
constexpr int DUMP_FAIL_FOREIGN_KEY_CHECKS = -4;
constexpr int DUMP_FAIL_SQL_MODE = -5;
constexpr int DUMP_FAIL_SQL_NOTES = -6;
constexpr int DUMP_FAIL_NET_BUFFER = -7;
constexpr int DUMP_FAIL_MAX_PACKET = -8;
constexpr int DUMP_FAIL_SLAVE_RUN_STOP = -9;
constexpr int DUMP_FAIL_FLUSH_READ_LOCK = -10;
constexpr int DUMP_FAIL_FLUSH_LOGS = -11;
constexpr int DUMP_FAIL_GET_BINLOG = -12;  // text: why the binary log could not be read
constexpr int DUMP_FAIL_START_TRANSACTION = -13;
constexpr int DUMP_FAIL_SHOW_MASTER_STATUS = -14;
constexpr int DUMP_FAIL_SHOW_SLAVE_STATUS = -15;
constexpr int DUMP_FAIL_UNLOCK_TABLES = -16;
constexpr int DUMP_FAIL_DATABASE_FRAME = -17;
constexpr int DUMP_FAIL_LOCK_FLUSH_TABLES = -18;
constexpr int DUMP_FAIL_TABLESPACES = -19;
constexpr int DUMP_FAIL_SHOW_CREATE_DATABASE = -20;
constexpr int DUMP_FAIL_DELETE_BINLOG = -21;
constexpr int DUMP_FAIL_SQL_QUOTE_SHOW_CREATE = -22;
constexpr int DUMP_FAIL_SESSION_CHARSET = -23;
constexpr int DUMP_FAIL_SHOW_CREATE_TABLE = -24;
constexpr int DUMP_FAIL_SHOW_FIELDS = -25;
constexpr int DUMP_FAIL_SHOW_KEYS = -26;
constexpr int DUMP_FAIL_SELECT_TABLE = -27;
constexpr int DUMP_FAIL_SHOW_CREATE_VIEW = -28;
constexpr int DUMP_FAIL_SHOW_TRIGGERS = -29;
constexpr int DUMP_FAIL_SHOW_CREATE_TRIGGER = -30;
constexpr int DUMP_FAIL_SHOW_CREATE_FUNCTION = -31;
constexpr int DUMP_FAIL_SHOW_CREATE_PROCEDURE = -32;
constexpr int DUMP_FAIL_SHOW_CREATE_EVENT = -33;
constexpr int DUMP_FAIL_SELECT_DATABASE = -34;  // text: the database name
constexpr int DUMP_FAIL_FIELD = -35;
constexpr int DUMP_FAIL_BINLOG_READ = -36;  // text: the binary-log file name
constexpr int DUMP_FAIL_SERVER_TIME = -37;

// Events (OnReport code 0 to 23); BEGIN and END come in pairs around what they name.
constexpr int DUMP_EVT_DATABASE_BEGIN = 0;
constexpr int DUMP_EVT_DATABASE_END = 1;
constexpr int DUMP_EVT_TABLE_BEGIN = 2;
constexpr int DUMP_EVT_TABLE_END = 3;
constexpr int DUMP_EVT_VIEW_STRUCTURE_BEGIN = 4;
constexpr int DUMP_EVT_VIEW_STRUCTURE_END = 5;
constexpr int DUMP_EVT_VIEW_BEGIN = 6;
constexpr int DUMP_EVT_VIEW_END = 7;
constexpr int DUMP_EVT_TRIGGER_BEGIN = 8;
constexpr int DUMP_EVT_TRIGGER_END = 9;
constexpr int DUMP_EVT_FUNCTION_BEGIN = 10;
constexpr int DUMP_EVT_FUNCTION_END = 11;
constexpr int DUMP_EVT_PROCEDURE_BEGIN = 12;
constexpr int DUMP_EVT_PROCEDURE_END = 13;
constexpr int DUMP_EVT_EVENT_BEGIN = 14;
constexpr int DUMP_EVT_EVENT_END = 15;
constexpr int DUMP_EVT_VIEWS_PASS_BEGIN = 16;
constexpr int DUMP_EVT_VIEWS_PASS_END = 17;
constexpr int DUMP_EVT_TABLESPACES_BEGIN = 18;
constexpr int DUMP_EVT_TABLESPACES_END = 19;
constexpr int DUMP_EVT_FILE_BEGIN = 20;
constexpr int DUMP_EVT_FILE_END = 21;
constexpr int DUMP_EVT_BINLOG_DAY = 22;  // text: the date reached, "2013-11-19"
// Inside a table's BEGIN and END: the table is system-versioned and only its current rows are
// dumped (text: the table's name).
constexpr int DUMP_EVT_HISTORY_NOT_DUMPED = 23;
// A binary-log window ends while an XA transaction it prepared is not ended yet (text: its
// identifier as XA statements take it).
constexpr int DUMP_EVT_XA_LEFT_PREPARED = 24;

// OnLogStatementText's answer for a statement that a chain of the chosen objects cannot carry.
constexpr int kLogStatementEndsChain = -1;

// Kinds of OnProgress.
constexpr int DUMP_PROGRESS_TOTAL = 0;  // n: steps of the whole dump
constexpr int DUMP_PROGRESS_STEP = 1;   // n: steps just completed; 0 is a mere poll
// n: the files a dump in one file per database writes, told before the first of them.
constexpr int DUMP_PROGRESS_FILES = 2;

// The receiver of a dump. Called only on the thread that runs the dump.
class CMySQLCallBackBase {
public:
    // One piece of generated SQL, already followed by the session's line terminator: a
    // statement (with its terminator in script output, bare when it feeds a server), a
    // DELIMITER line or a comment line. Nonzero to go on, 0 to stop the dump.
    virtual int OnSqlText(std::string text) = 0;
    // The same for a text whose memory the caller uses again for its next one (megabytes of
    // row events): a receiver that only writes it leaves it in place. It may be left changed.
    virtual int OnSqlTextInPlace(std::string& text) { return OnSqlText(std::move(text)); }
    // A statement of a statement-format event of the binary log (or one that frames it: USE,
    // session state), with the default database it ran in (null: none). A receiver that keeps
    // only chosen objects judges it by the objects it names, whatever its default database.
    // Nonzero to go on, 0 to stop the dump; kLogStatementEndsChain when a chain of the chosen
    // objects cannot carry it (ChainEndReason says why): the dump fails and the chain ends there.
    virtual int OnLogStatementText(std::string text, const std::string* defaultDatabase) {
        (void)defaultDatabase;
        return OnSqlText(std::move(text));
    }
    // The client character set of the statements of the statement-format event that follows
    // (its name as the log gives it, empty where the event gives none). The names a statement
    // spells are bytes of that character set; the server keeps its names in its own.
    virtual void OnLogStatementCharset(const std::string& /*characterSet*/) {}
    // Why the statement last answered with kLogStatementEndsChain (bytes, for the failure line).
    virtual std::string ChainEndReason() const { return {}; }
    // A failure code or an event; the engine ignores the answer.
    virtual int OnReport(int code, std::string text) = 0;
    // Nonzero to go on, 0 to stop.
    virtual int OnProgress(int kind, int n) = 0;
    // Whether the rows that a binary-log dump reads of this table belong in the output (names
    // are the server's bytes). Rows of the other tables are left out of the row statements.
    virtual bool TakesRowsOf(const std::string& /*database*/, const std::string& /*table*/) { return true; }
    // How the server a binary-log dump reads compares names of databases and tables, told
    // before the dump hands over anything of the log: a receiver that keeps chosen objects
    // matches their names so; `fold` lower-cases a name as that server does (for a server that
    // folds names), and serves only during the dump.
    virtual void FollowServerNames(tw::NameCase /*names*/, const tw::ServerNameFolder& /*fold*/) {}
    // The server's error number and message, handed over just before the failure report they
    // explain (only when the connection holds an error). A receiver that names the reason in
    // its failure line keeps them; the others ignore them.
    virtual void OnFailureReason(unsigned /*number*/, const std::string& /*message*/) {}

protected:
    // Receivers are owned by their concrete type for one run and never deleted through this
    // interface, hence protected and not virtual.
    ~CMySQLCallBackBase() = default;
};
