#include "ui/main/tasklist/TaskSteps.h"

#include <wx/app.h>
#include <wx/button.h>
#include <wx/dialog.h>
#include <wx/gauge.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/timer.h>
#include <wx/utils.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <thread>

#include "ui/controls/forms/OwnCancel.h"
#include "ui/dialogs/progress/WorkerWait.h"

namespace tw::ui {

namespace {

constexpr int kPollMs = 50;

struct TStepsShared {
    std::atomic<int> Done{0};
    std::atomic<bool> Stop{false};
};

wxString ProgressText(const wxString& doing, int done, int count) {
    return wxString::Format("%s: %d of %d...", doing, done, count);
}

// The progress of the steps, modal, until the worker ends. Cancel, Escape and the close box
// stop the work after the step under way; the end of the program stops it the same way, and
// the window ends once the worker has.
class CTaskStepsDlg : public wxDialog, public IOwnCancel {
public:
    CTaskStepsDlg(wxWindow* parent, const wxString& doing, int count, CDetachableWorker& worker,
                  std::shared_ptr<TStepsShared> shared)
        : wxDialog(parent, wxID_ANY, wxString::FromUTF8("Tarnwell for MySQL")),
          doing_(doing),
          count_(count),
          worker_(worker),
          shared_(std::move(shared)),
          poll_(this) {
        auto* column = new wxBoxSizer(wxVERTICAL);
        text_ = new wxStaticText(this, wxID_ANY, ProgressText(doing_, count_, count_));
        column->Add(text_, 0, wxALL, FromDIP(10));
        gauge_ = new wxGauge(this, wxID_ANY, count_, wxDefaultPosition, FromDIP(wxSize(320, -1)));
        column->Add(gauge_, 0, wxEXPAND | wxLEFT | wxRIGHT, FromDIP(10));
        cancel_ = new wxButton(this, wxID_CANCEL, "Cancel");
        column->Add(cancel_, 0, wxALIGN_RIGHT | wxALL, FromDIP(10));
        SetSizerAndFit(column);
        CentreOnParent();
        Bind(wxEVT_TIMER, [this](wxTimerEvent&) { OnTick(); });
        Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { RequestStop(); }, wxID_CANCEL);
        Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent&) { RequestStop(); });
        OnTick();
        poll_.Start(kPollMs);
    }

    void CancelFromOutside() override { RequestStop(); }

private:
    void RequestStop() {
        shared_->Stop = true;
        cancel_->Disable();
    }

    void OnTick() {
        if (worker_.Finished()) {
            poll_.Stop();
            if (IsModal()) EndModal(wxID_OK);
            return;
        }
        const int done = std::min(static_cast<int>(shared_->Done), count_);
        text_->SetLabel(ProgressText(doing_, done, count_));
        gauge_->SetValue(done);
    }

    wxString doing_;
    int count_;
    CDetachableWorker& worker_;
    std::shared_ptr<TStepsShared> shared_;
    wxTimer poll_;
    wxStaticText* text_ = nullptr;
    wxGauge* gauge_ = nullptr;
    wxButton* cancel_ = nullptr;
};

}  // namespace

int RunTaskSteps(wxWindow* parent, const wxString& doing, int count, const std::function<void(int)>& step,
                 const std::function<void(int)>& finish, std::chrono::milliseconds moment) {
    if (count <= 0) return 0;
    const auto shared = std::make_shared<TStepsShared>();
    CDetachableWorker worker;
    // The caller waits for the end below, so the step and what it refers to outlive the worker.
    const bool started = worker.Start([shared, count, &step, &finish] {
        for (int i = 0; i < count && !shared->Stop; ++i) {
            step(i);
            ++shared->Done;
        }
        if (finish) finish(shared->Done);
        return 0;
    });
    if (!started) {
        // Without a thread the work is still done, here.
        for (int i = 0; i < count; ++i) step(i);
        if (finish) finish(count);
        return count;
    }
    {
        // A moment's work shows no window: the queued calls of the task threads are served
        // meanwhile, the user's input waits.
        const wxBusyCursor busy;
        const auto until = std::chrono::steady_clock::now() + moment;
        while (!worker.Finished() && std::chrono::steady_clock::now() < until) {
            if (wxTheApp) wxTheApp->ProcessPendingEvents();
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
    if (!worker.Finished()) {
        CTaskStepsDlg progress(parent, doing, count, worker, shared);
        // The end of the program refuses new windows: the work then stops after its step.
        if (progress.ShowModal() != wxID_OK) shared->Stop = true;
    }
    // The worker refers to this call's step: it is never left running. Each step ends in a
    // bounded time (a task thread that does not stop is left by the task manager).
    while (!worker.Finished()) {
        if (wxTheApp) wxTheApp->ProcessPendingEvents();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    worker.WaitOrDetach(kWorkerEndWait);
    return shared->Done;
}

}  // namespace tw::ui
