#include "platform/WorkerThread.h"

#include <future>
#include <system_error>

#include "platform/ThreadRegistry.h"
#include "platform/Wait.h"

namespace tw {

WorkerThread::~WorkerThread() {
    if (thread_.joinable()) Stop(kDefaultStopMs);
}

bool WorkerThread::Start(std::function<int()> body) {
    if (state_ && !state_->ended.IsSet() && !state_->abandoned) return false;
    if (thread_.joinable()) thread_.join();
    auto state = std::make_shared<WorkerState>();
    std::promise<void> ready;
    std::future<void> isReady = ready.get_future();
    try {
        thread_ = std::thread([state, ready = std::move(ready), body = std::move(body)]() mutable {
            CurrentThreadQueue();
            state->threadId = CurrentThreadId();
            ready.set_value();
            int code = -1;
            try {
                code = body();
            } catch (...) {
                // Nothing may unwind out of a thread; the owner sees the failure as -1.
            }
            state->exitCode = code;
            CloseCurrentThreadQueue();
            state->ended.Set();
        });
    } catch (const std::system_error&) {
        return false;
    }
    isReady.wait();
    state_ = std::move(state);
    return true;
}

bool WorkerThread::HasEnded() const { return state_ && state_->ended.IsSet(); }

std::uint32_t WorkerThread::ThreadId() const { return state_ ? state_->threadId.load() : 0; }

int WorkerThread::ExitCode() const { return state_ ? state_->exitCode.load() : 0; }

bool WorkerThread::Post(unsigned message, std::uint64_t wParam, std::int64_t lParam) const {
    return state_ && PostThreadMessage(state_->threadId, message, wParam, lParam);
}

Waitable* WorkerThread::EndSignal() const { return state_ ? &state_->ended : nullptr; }

int WorkerThread::Join(unsigned timeoutMs) {
    if (!state_) return kWaitFailed;
    const int result = WaitForOne(state_->ended, timeoutMs);
    if (result == 0 && thread_.joinable()) thread_.join();
    return result;
}

int WorkerThread::Stop(unsigned timeoutMs) {
    if (!state_) return kWaitFailed;
    Post(WM_STOP_THREAD);
    const int result = Join(timeoutMs);
    if (result != 0) Abandon();
    return result;
}

void WorkerThread::Abandon() {
    if (!state_) return;
    state_->abandoned = true;
    if (thread_.joinable()) thread_.detach();
}

}  // namespace tw
