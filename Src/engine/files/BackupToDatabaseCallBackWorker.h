// The destination's side of a full copy, on a thread of its own: the statements the dump hands
// over run there in order through a RestoreStatementRunner while the dump goes on reading the
// source, so that both servers work at once, as a dump piped into a client does. What waits is
// bounded (kMaxWaitingBytes): the dump waits while the destination is behind. From the first
// statement until End the destination's connection is the worker's; a stop reaches a statement
// that runs there through the connection's stopper, which ends it at once.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/files/RestoreStatementRunner.h"

class CMySQLEngine;

namespace tw {

class CopyStatementWorker {
public:
    using Failure = RestoreStatementRunner::Failure;

    // A few of the runner's joined statements: enough to keep the destination busy while the
    // dump reads on, and little memory.
    static constexpr std::size_t kMaxWaitingBytes = 8 * 1024 * 1024;

    CopyStatementWorker(CMySQLEngine& destination, bool stopAtFailure);
    // Ends the worker as End does.
    ~CopyStatementWorker();
    CopyStatementWorker(const CopyStatementWorker&) = delete;
    CopyStatementWorker& operator=(const CopyStatementWorker&) = delete;

    // Hands a statement over, waiting while too much waits already. False once the statements
    // have stopped (see Stopped): this one and every later one are dropped.
    bool Execute(std::string statement);
    // Waits until every statement handed over has run and what ran is committed (the runner's
    // Commit).
    void Commit();
    // Drops what still waits, waits for the statement that runs and ends the worker: the
    // destination's connection is the caller's again. Later calls change nothing.
    void End();
    // The failures found since the last call, in statement order.
    std::vector<Failure> TakeFailures();
    // Whether a failure ended the statements (the runner's Stopped).
    bool Stopped();

private:
    struct Task {
        std::string Statement;
        bool Commit = false;  // the runner's Commit in place of a statement
    };

    void Run();
    void RunTask(const Task& task);

    RestoreStatementRunner runner_;  // the worker thread's alone while it runs
    std::mutex mutex_;
    // Each side is woken only for what it waits on: a wake-up per statement of thousands of
    // small ones costs the destination's thread as much as the statement itself.
    std::condition_variable work_;       // the worker: a task handed over, or the end
    std::condition_variable room_;       // the dump: room below kMaxWaitingBytes, a stop, or the end
    std::condition_variable committed_;  // the dump: a commit done, or the end
    std::deque<Task> waiting_;
    std::size_t waitingBytes_ = 0;
    std::uint64_t handedOver_ = 0;  // tasks handed over, and of those, done
    std::uint64_t done_ = 0;
    bool ending_ = false;
    bool stopped_ = false;
    std::vector<Failure> failures_;
    std::thread thread_;
};

}  // namespace tw
