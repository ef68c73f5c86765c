/*
 * Runs a job on a detachable worker behind a modal window: a timer polls the progress and the
 * worker's end, while Cancel or closing asks the worker to stop, waits a bounded time for it and
 * then ends the window.
 */
#include "ui/dialogs/progress/WorkerProgressDlg.h"

namespace {

constexpr int kTickMs = 100;

}  // namespace

CWorkerProgressDlg::CWorkerProgressDlg(const TDialogTemplate& dialog, wxWindow* parent,
                                       std::function<void()> requestStop)
    : CVexaCustomDialog(dialog, parent), requestStop_(std::move(requestStop)), timer_(this) {
    Bind(wxEVT_TIMER, [this](wxTimerEvent&) { OnTick(); });
    // The close box takes the same path as Cancel, so closing the window also asks a running
    // worker to stop.
    Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent&) { OnCancel(); });
}

void CWorkerProgressDlg::StartWorker(std::function<int()> job, std::function<bool(int)> succeeded) {
    succeeded_ = std::move(succeeded);
    if (!worker_.Start(std::move(job))) {
        // Without a thread there is nothing to wait for: the window ends as a failed job would.
        CallAfter([this] {
            if (IsModal()) EndModal(wxID_CANCEL);
        });
        return;
    }
    timer_.Start(kTickMs);
}

void CWorkerProgressDlg::OnTick() {
    ShowProgress();
    if (!worker_.Finished()) return;
    timer_.Stop();
    worker_.WaitOrDetach(kWorkerEndWait);
    // With no `succeeded` test the window counts the job as failed and ends with wxID_CANCEL.
    if (IsModal()) EndModal(succeeded_ && succeeded_(worker_.Result()) ? wxID_OK : wxID_CANCEL);
}

void CWorkerProgressDlg::OnCancel() {
    timer_.Stop();
    cancelled_ = true;
    if (requestStop_) requestStop_();
    worker_.WaitOrDetach(kWorkerEndWait);
    if (IsModal()) EndModal(wxID_CANCEL);
}
