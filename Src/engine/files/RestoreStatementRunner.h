// The statements of a restore on the destination connection. A table's consecutive row
// statements run inside one transaction: a commit after each of thousands of small INSERTs
// would cost more than the rows themselves. The transaction is committed at the first other
// statement, when the rows turn to another table, every few megabytes, and by the owner at the
// end of a file or a stop. The runner also counts what failed, and tells a failure after which
// no later statement can succeed (the connection is gone, or the transaction was rolled back).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

class CMySQLEngine;

namespace tw {

class RestoreStatementRunner {
public:
    // What the server answered for a failed statement.
    struct Failure {
        unsigned Number = 0;
        std::string Message;
        std::string Statement;  // the statement that failed (a COMMIT of the runner's own, say)
    };

    explicit RestoreStatementRunner(CMySQLEngine& engine) : engine_(engine) {}
    RestoreStatementRunner(const RestoreStatementRunner&) = delete;
    RestoreStatementRunner& operator=(const RestoreStatementRunner&) = delete;

    // 0 when the statement (and any commit it needed first) succeeded; else nonzero with the
    // failure in LastFailure.
    int Execute(std::string_view statement);
    // Ends an open transaction of rows: 0, or nonzero with the failure in LastFailure.
    int Commit();

    // Whether the failure ends every hope for the statements after it.
    static bool EndsTheRestore(unsigned number);

    const Failure& LastFailure() const { return failure_; }
    // Statements handed to Execute that succeeded, and every failed one (the runner's own
    // transaction statements included).
    int ExecutedStatements = 0;
    int FailedStatements = 0;

private:
    int Run(std::string_view statement);
    int BeginRows();

    CMySQLEngine& engine_;
    bool inRows_ = false;
    std::string rowsHead_;  // the head of the first row statement: which table the rows are for
    std::size_t rowBytes_ = 0;
    Failure failure_;
};

}  // namespace tw
