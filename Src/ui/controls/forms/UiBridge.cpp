/*
 * Carries task-manager callbacks and posted calls from other threads to the user-interface thread.
 * Every entry point records its work in Shared (a flag or a queued call) and then calls Wake. Wake
 * schedules one Serve through the wx event loop. Serve then drains everything that waits, in a
 * fixed order. The constructor must run on the user-interface thread, because it takes that
 * thread's queue.
 */
#include "ui/controls/forms/UiBridge.h"

#include <wx/app.h>

#include <atomic>
#include <deque>
#include <mutex>
#include <utility>

#include "platform/ThreadQueue.h"
#include "platform/ThreadRegistry.h"

// Lives as long as a wake-up of the event loop may still be on its way.
struct CUiBridge::Shared {
    std::shared_ptr<tw::ThreadQueue> uiQueue;
    CTaskHost* target = nullptr;  // read and cleared on the user-interface thread only
    std::atomic<bool> wakePending{false};
    std::atomic<bool> refreshPending{false};
    std::atomic<bool> logEventsPending{false};
    std::mutex postedLock;
    std::deque<std::function<void()>> posted;

    // Any thread: asks the event loop, once, to serve what waits.
    static void Wake(const std::shared_ptr<Shared>& shared) {
        // Only the first caller since the last Serve schedules one; later callers rely on that
        // pending Serve.
        if (shared->wakePending.exchange(true)) return;
        if (wxAppConsole* app = wxAppConsole::GetInstance()) app->CallAfter([shared] { shared->Serve(); });
    }

    // The user-interface thread.
    void Serve() {
        // This is cleared before serving, so a wake asked for while Serve runs schedules a new
        // pass instead of being lost.
        wakePending = false;
        uiQueue->ServeCalls();
        std::deque<std::function<void()>> calls;
        {
            const std::lock_guard lock(postedLock);
            // The calls are swapped out under the lock and run outside it, so a call may post
            // again without blocking; such posts wait for the next Serve.
            calls.swap(posted);
        }
        for (auto& call : calls) call();
        if (!target) return;
        if (refreshPending.exchange(false)) target->OnTaskListRefresh();
        if (logEventsPending.exchange(false)) target->OnTaskLogEvents();
    }
};

CUiBridge::CUiBridge(CTaskHost& target) : shared_(std::make_shared<Shared>()) {
    shared_->uiQueue = tw::CurrentThreadQueue();
    shared_->target = &target;
    std::weak_ptr<Shared> weak = shared_;
    // The hook holds only a weak pointer, so it never keeps Shared alive; the destructor removes
    // the hook.
    shared_->uiQueue->SetInputHook([weak] {
        if (const auto shared = weak.lock()) Shared::Wake(shared);
    });
}

CUiBridge::~CUiBridge() {
    shared_->uiQueue->SetInputHook({});
    shared_->target = nullptr;
}

void CUiBridge::OnTaskRunStarted(int taskId, int logSetId) {
    shared_->uiQueue->Send([shared = shared_, taskId, logSetId] {
        // The target is checked again here, because the bridge may have been destroyed before this
        // runs.
        if (shared->target) shared->target->OnTaskRunStarted(taskId, logSetId);
    });
}

void CUiBridge::OnTaskListRefresh() {
    // Only the first refresh since the last Serve wakes the loop; the flag makes the target hear
    // of it once.
    if (!shared_->refreshPending.exchange(true)) Shared::Wake(shared_);
}

void CUiBridge::OnTaskLogEvents() {
    if (!shared_->logEventsPending.exchange(true)) Shared::Wake(shared_);
}

void CUiBridge::PostToUi(std::function<void()> call) {
    {
        const std::lock_guard lock(shared_->postedLock);
        shared_->posted.push_back(std::move(call));
    }
    Shared::Wake(shared_);
}
