// The statements of a restore on the destination connection. In a full backup or a copy, a commit
// after each of thousands of small INSERTs, and a round trip for each, would cost more than the
// rows themselves, so a table's consecutive row statements run inside one transaction, and those
// of a table whose engine has transactions are sent as one statement of up to about a megabyte; a
// table's only row statement runs alone, with no transaction to open and close around it. The
// transaction is committed at the first other statement, when the rows turn to another table,
// every few megabytes, and by the owner at the end of a file or a stop. A joined statement
// that fails is rolled back by the engine and its statements are sent again one by one, so
// that every failure is reported for the statement it belongs to and the rest behave as
// they would alone. The runner counts what failed, and tells a failure after which no later
// statement can succeed (the connection is gone, or the transaction was rolled back).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/binlog/PreparedXaList.h"
#include "engine/files/DestinationDefinitions.h"
#include "engine/script/RestoreChoice.h"

class CMySQLEngine;

namespace tw {

class RestoreStatementRunner {
public:
    // What the server answered for a failed statement.
    struct Failure {
        unsigned Number = 0;
        std::string Message;
        std::string Statement;  // the statement that failed (a COMMIT of the runner's own, say)
        // An XA COMMIT or XA ROLLBACK of a transaction the server does not hold (XAER_NOTA):
        // one prepared before the backup began, or in a file not restored. A rollback of it
        // has nothing to undo and is no failure; a commit's changes are missing.
        XaStep::Kind UnknownXa = XaStep::Kind::None;  // Commit or Rollback
        std::string Xid;
    };

    explicit RestoreStatementRunner(CMySQLEngine& engine) : Definitions(engine), engine_(engine) {}
    RestoreStatementRunner(const RestoreStatementRunner&) = delete;
    RestoreStatementRunner& operator=(const RestoreStatementRunner&) = delete;

    // Hands one statement over: it runs now, or waits to be sent with the next rows of its
    // table. The number of failures this brought to light (see TakeFailures).
    int Execute(std::string_view statement);
    // Sends what waits and ends an open transaction of rows; the number of failures.
    int Commit();
    // The failures since the last call, in statement order.
    std::vector<Failure> TakeFailures();
    // Whether a failure ended the run of statements: every later one is refused. That is any
    // failure with StopAtFailure, or one that EndsTheRestore.
    bool Stopped() const { return stopped_; }
    // What the server answered to the statement last handed over when it ran at once on its
    // own, as every statement but a row statement does: 0, or its error number. Nothing when
    // it waits to be sent with rows, or was not sent.
    const std::optional<unsigned>& LastOutcome() const { return outcome_; }

    // Whether the failure ends every hope for the statements after it.
    static bool EndsTheRestore(unsigned number);
    // The XA COMMIT or XA ROLLBACK that the server refused with `number` because it holds no
    // such transaction (XAER_NOTA); otherwise a step of no kind.
    static XaStep UnknownXaEnding(unsigned number, std::string_view statement);

    bool StopAtFailure = false;
    // The choice of statements of a restore limited to chosen objects: it knows what each
    // statement prepared on this connection was prepared from.
    RestoreChoice Choice;
    // What the destination holds under the names the choice asks about; a second session it
    // opens for them lives as long as the runner.
    DestinationDefinitions Definitions;
    // Whether row statements are gathered into transactions and joined, as a full backup's
    // rows are. Off for an incremental or differential fragment: its own BEGIN, COMMIT,
    // ROLLBACK, XA statements and savepoints are the transaction boundaries, and every
    // statement runs as it stands. Change it only after a Commit.
    bool Batching = true;
    // Statements handed over that succeeded, and every failed one (the runner's own
    // transaction statements included).
    std::int64_t ExecutedStatements = 0;
    int FailedStatements = 0;
    // Statements a restore of chosen objects left out with a line: they reach beyond the chosen
    // objects, or cannot be read as the server reads them.
    int LeftOutStatements = 0;
    // XA transactions that statements handed over prepared and none ended: a fragment that
    // ends with one leaves it prepared on the server, as the source was.
    PreparedXaList PreparedXa;

private:
    bool Run(std::string_view statement);
    void RecordFailure(std::string_view statement);
    bool BeginRows();
    bool EndRows();
    // Sends the waiting statements: joined, or one by one once the joined one failed.
    void SendWaiting();
    // Whether the rows of this head may be joined: asked of the server once per table.
    bool MayJoin(const std::string& head);
    // Nothing when nothing was sent, else 0 or the server's error number.
    std::optional<unsigned> RunAlone(std::string_view statement);
    // Runs the held first row statement of a table on its own.
    void SendHeld();
    // A row statement, with its head (a view into it), into the table's transaction of rows:
    // joined to the waiting ones, or run.
    void AddRows(std::string_view statement, std::string_view head);
    bool BackslashEscapes();
    // The session's autocommit, as the server's last answer states it.
    bool AutocommitOn();

    CMySQLEngine& engine_;
    bool inRows_ = false;
    bool stopped_ = false;
    bool broken_ = false;   // the connection or the transaction is lost: nothing more commits
    std::string rowsHead_;  // the head of the transaction's row statements: which table they write
    std::size_t rowBytes_ = 0;
    // Row statements waiting to be sent joined: their head, the joined text and the originals.
    std::string waitingHead_;
    std::string joined_;
    std::vector<std::string> waiting_;
    // The first row statement of a table, held until the next statement says whether it runs
    // alone or begins a transaction of rows; and its head.
    std::string held_;
    std::string heldHead_;
    bool autocommitOn_ = false;  // the session's autocommit before the transaction of rows
    // The table whose rows came last since the last other statement, its row statements so
    // far, and whether they may be joined (asked at the third).
    std::string joinHead_;
    int joinStatements_ = 0;
    bool joinable_ = false;
    std::size_t joinLimit_ = 0;  // the size a joined statement stays within, once known
    std::vector<Failure> failures_;
    std::optional<unsigned> outcome_;
};

}  // namespace tw
