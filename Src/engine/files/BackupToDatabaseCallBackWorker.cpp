#include "engine/files/BackupToDatabaseCallBackWorker.h"

#include <mysql.h>

#include <exception>
#include <utility>

namespace tw {

CopyStatementWorker::CopyStatementWorker(CMySQLEngine& destination, bool stopAtFailure) : runner_(destination) {
    runner_.StopAtFailure = stopAtFailure;
    thread_ = std::thread([this] { Run(); });
}

CopyStatementWorker::~CopyStatementWorker() { End(); }

bool CopyStatementWorker::Execute(std::string statement) {
    std::unique_lock lock(mutex_);
    room_.wait(lock, [this] { return stopped_ || ending_ || waitingBytes_ < kMaxWaitingBytes; });
    if (stopped_ || ending_) return false;
    waitingBytes_ += statement.size();
    waiting_.push_back(Task{std::move(statement), false});
    ++handedOver_;
    work_.notify_one();
    return true;
}

void CopyStatementWorker::Commit() {
    std::unique_lock lock(mutex_);
    if (ending_) return;
    waiting_.push_back(Task{{}, true});
    const std::uint64_t mine = ++handedOver_;
    work_.notify_one();
    committed_.wait(lock, [&] { return done_ >= mine || ending_; });
}

void CopyStatementWorker::End() {
    {
        const std::lock_guard lock(mutex_);
        if (ending_) return;
        ending_ = true;
        waiting_.clear();
        waitingBytes_ = 0;
        work_.notify_all();
        room_.notify_all();
        committed_.notify_all();
    }
    if (thread_.joinable()) thread_.join();
}

std::vector<CopyStatementWorker::Failure> CopyStatementWorker::TakeFailures() {
    const std::lock_guard lock(mutex_);
    return std::exchange(failures_, {});
}

bool CopyStatementWorker::Stopped() {
    const std::lock_guard lock(mutex_);
    return stopped_;
}

void CopyStatementWorker::RunTask(const Task& task) {
    try {
        if (task.Commit)
            runner_.Commit();
        else
            runner_.Execute(task.Statement);
    } catch (const std::exception& error) {
        // Nothing after a statement that could not be handled may pass for copied.
        runner_.TakeFailures();
        const std::lock_guard lock(mutex_);
        Failure failure;
        failure.Message = error.what();
        failure.Statement = task.Statement;
        failures_.push_back(std::move(failure));
        stopped_ = true;
        room_.notify_all();
        return;
    }
    std::vector<Failure> found = runner_.TakeFailures();
    const bool stopped = runner_.Stopped();
    const std::lock_guard lock(mutex_);
    for (Failure& failure : found) failures_.push_back(std::move(failure));
    // A dump waiting for room learns at once that nothing more is taken.
    if (stopped && !stopped_) room_.notify_all();
    stopped_ = stopped_ || stopped;
}

void CopyStatementWorker::Run() {
    mysql_thread_init();
    for (;;) {
        Task task;
        {
            std::unique_lock lock(mutex_);
            work_.wait(lock, [this] { return ending_ || !waiting_.empty(); });
            if (ending_) break;
            task = std::move(waiting_.front());
            waiting_.pop_front();
            const bool wasFull = waitingBytes_ >= kMaxWaitingBytes;
            waitingBytes_ -= task.Statement.size();
            if (wasFull && waitingBytes_ < kMaxWaitingBytes) room_.notify_all();
        }
        // Once stopped, what was handed over before the answer reached the dump is dropped;
        // what ran before the failure is still committed.
        if (task.Commit || !Stopped()) RunTask(task);
        const std::lock_guard lock(mutex_);
        ++done_;
        // Only a commit is waited for (Commit hands one over and waits until it is done).
        if (task.Commit) committed_.notify_all();
    }
    mysql_thread_end();
}

}  // namespace tw
