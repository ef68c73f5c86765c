/*
 * Wraps the platform's worker thread so that a window can poll it, wait a bounded time for its
 * end, and leave it running on its own when it does not end in time.
 */
#include "ui/dialogs/progress/WorkerWait.h"

#include <wx/app.h>

#include <thread>

#include "platform/WorkerThread.h"

CDetachableWorker::CDetachableWorker() : worker_(std::make_unique<tw::WorkerThread>()) {}

CDetachableWorker::~CDetachableWorker() {
    // A worker that never started has nothing to join or abandon.
    if (!worker_->IsStarted()) return;
    if (Finished())
        worker_->Join(0);
    else
        worker_->Abandon();
}

bool CDetachableWorker::Start(std::function<int()> job) { return worker_->Start(std::move(job)); }

bool CDetachableWorker::Started() const { return worker_->IsStarted(); }

bool CDetachableWorker::Finished() const { return worker_->HasEnded(); }

int CDetachableWorker::Result() const { return worker_->ExitCode(); }

bool CDetachableWorker::WaitOrDetach(std::chrono::milliseconds limit) {
    if (!worker_->IsStarted()) return true;
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!Finished() && std::chrono::steady_clock::now() < deadline) {
        if (wxTheApp) wxTheApp->ProcessPendingEvents();
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // The end is checked again after the loop, so a worker that ends right at the deadline is
    // still joined and not abandoned.
    if (Finished()) {
        worker_->Join(0);
        return true;
    }
    worker_->Abandon();
    return false;
}
