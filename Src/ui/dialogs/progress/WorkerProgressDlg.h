// The base of the progress windows whose work runs on a worker: a 100 ms timer shows the
// progress and ends the window when the worker has ended; Cancel (the button, Esc or the
// close box) asks the worker to stop and waits for it a bounded time; the end of the program
// goes the same way.
#pragma once

#include <wx/timer.h>

#include <functional>

#include "ui/controls/forms/OwnCancel.h"
#include "ui/controls/forms/VexaCustomDialog.h"
#include "ui/dialogs/progress/WorkerWait.h"

class CWorkerProgressDlg : public CVexaCustomDialog, public IOwnCancel {
public:
    // Shows what the worker reported so far (the timer does this every 100 ms).
    virtual void ShowProgress() = 0;

    void CancelFromOutside() override {
        if (!cancelled_) OnCancel();
    }

protected:
    // `requestStop` asks the worker to stop; it must not touch the window.
    CWorkerProgressDlg(const TDialogTemplate& dialog, wxWindow* parent, std::function<void()> requestStop);

    // Starts the worker and the timer; the window ends with wxID_OK when `succeeded` says so
    // of the worker's result, else with wxID_CANCEL.
    void StartWorker(std::function<int()> job, std::function<bool(int)> succeeded);
    const CDetachableWorker& Worker() const { return worker_; }
    bool Cancelled() const { return cancelled_; }

    void OnOK() override {}
    void OnCancel() override;

private:
    void OnTick();

    std::function<void()> requestStop_;
    std::function<bool(int)> succeeded_;
    CDetachableWorker worker_;
    wxTimer timer_;
    bool cancelled_ = false;
};
