/*
 * Runs one job on a std::thread that writes its result and done flag into a shared State. The
 * caller polls Finished and Result, then joins a finished thread or detaches one still running.
 */
#include "ui/dialogs/WorkerWait.h"

#include <wx/app.h>

CDetachableWorker::~CDetachableWorker() {
    if (thread_.joinable()) {
        if (Finished())
            thread_.join();
        else
            thread_.detach();
    }
}

void CDetachableWorker::Start(std::function<int()> job) {
    state_ = std::make_shared<State>();
    thread_ = std::thread([state = state_, job = std::move(job)] {
        state->result = job();
        state->done = true;
    });
}

bool CDetachableWorker::WaitOrDetach(std::chrono::milliseconds limit) {
    if (!thread_.joinable()) return true;
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!Finished() && std::chrono::steady_clock::now() < deadline) {
        if (wxTheApp) wxTheApp->ProcessPendingEvents();
        // Polls every 20 ms and runs pending events meanwhile, so the window keeps handling its
        // queued calls.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    if (Finished()) {
        thread_.join();
        return true;
    }
    thread_.detach();
    return false;
}
