#include "ui/dialogs/connection/ConnectWaitDlg.h"

#include <memory>

#include "res/templates/ConnectionDialogIds.h"
#include "res/templates/ConnectionTemplates.h"

namespace {

constexpr int kTickMs = 100;
constexpr int kDots = 12;
// Shared by every wait of the program, as the animation goes on where the last one stopped.
int g_DotCounter = 0;

}  // namespace

CConnectWaitDlg::CConnectWaitDlg(wxWindow* parent, std::function<int()> job, const std::atomic<int>* collecting,
                                 std::function<void()> stop, std::chrono::seconds limit)
    : CVexaCustomDialog(ConnectWaitTemplate(), parent),
      job_(std::move(job)),
      collecting_(collecting),
      stop_(std::move(stop)),
      limit_(limit),
      timer_(this) {
    Bind(wxEVT_TIMER, [this](wxTimerEvent&) { OnTick(); });
    Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent& event) {
        if (event.CanVeto()) event.Veto();
        OnCancel();
    });
    Bind(wxEVT_CHAR_HOOK, [this](wxKeyEvent& event) {
        const int key = event.GetKeyCode();
        if (key == WXK_ESCAPE)
            OnCancel();
        else if (key != WXK_RETURN && key != WXK_NUMPAD_ENTER)
            event.Skip();
    });
    // A wait that cannot be left says so with its Cancel greyed.
    if (wxWindow* cancel = FindWindow(wxID_CANCEL)) cancel->Enable(static_cast<bool>(stop_));
}

CConnectWaitDlg::~CConnectWaitDlg() { timer_.Stop(); }

void CConnectWaitDlg::OnInitDialog() {
    CVexaCustomDialog::OnInitDialog();
    FormView().SetText(IDC_WAIT_TEXT, L"Connecting to the server.");
    started_ = std::chrono::steady_clock::now();
    if (!worker_.Start(job_)) {
        CallAfter([this] { Finish(-1); });
        return;
    }
    timer_.Start(kTickMs);
}

std::wstring NextWaitText(bool collecting) {
    g_DotCounter = (g_DotCounter + 1) % kDots;
    std::wstring text = collecting ? L"Collecting the database information." : L"Connecting to the server.";
    text.append(static_cast<std::size_t>(g_DotCounter), L'.');
    return text;
}

void CConnectWaitDlg::OnTick() {
    if (worker_.Finished()) {
        worker_.WaitOrDetach(std::chrono::milliseconds(0));
        Finish(worker_.Result());
        return;
    }
    const bool collecting = collecting_ && *collecting_ == 1;
    FormView().SetText(IDC_WAIT_TEXT, NextWaitText(collecting));
    const auto now = std::chrono::steady_clock::now();
    // Reading a large catalogue may take minutes; a server that stops answering meanwhile is
    // caught by the read time-out of the work's connection, and Cancel is there all along.
    if (!stopping_ && !collecting && limit_.count() > 0 && now - started_ > limit_) {
        timedOut_ = true;
        RequestStop();
    }
    if (stopping_ && now - stopRequested_ > kWorkerEndWait) {
        worker_.WaitOrDetach(std::chrono::milliseconds(0));
        Finish(-1);
    }
}

void CConnectWaitDlg::OnCancel() {
    if (!stop_ || stopping_) return;
    cancelled_ = true;
    if (wxWindow* cancel = FindWindow(wxID_CANCEL)) cancel->Disable();
    RequestStop();
}

void CConnectWaitDlg::CancelFromOutside() {
    if (endAsked_) return;
    endAsked_ = true;
    // The caller learns that nobody waited for the result: no error box for a stopped read.
    cancelled_ = true;
    if (!stopping_) RequestStop();
}

void CConnectWaitDlg::RequestStop() {
    stopping_ = true;
    stopRequested_ = std::chrono::steady_clock::now();
    // A wait without a stop function lets its work end alone within the bounded wait.
    if (stop_) stop_();
}

void CConnectWaitDlg::Finish(int result) {
    timer_.Stop();
    result_ = result;
    if (IsModal()) EndModal(result_ == 0 && !cancelled_ ? wxID_OK : wxID_CANCEL);
}

TWaitEnd CConnectWaitDlg::End() const {
    return {worker_.Started() && worker_.Finished(), cancelled_, timedOut_ && !cancelled_};
}

std::optional<int> RunConnectWait(wxWindow* parent, std::function<int()> job) {
    CConnectWaitDlg dialog(parent, std::move(job));
    dialog.ShowModal();
    if (dialog.JobRunsOn()) return std::nullopt;
    return dialog.Result();
}

int RunCatalogueWait(wxWindow* parent, TConnectWork& work) {
    // The worker has its own copy: one left running after a stop never touches the caller's.
    auto shared = std::make_shared<TConnectWork>();
    CopyConnectRequest(work, *shared);
    CConnectWaitDlg dialog(
        parent, [shared] { return RunConnectWork(*shared); }, &shared->Collecting,
        [shared] { StopServerWork(*shared); }, kConnectWaitLimit);
    const int answer = dialog.ShowModal();
    TakeConnectResults(*shared, work, dialog.End());
    return answer;
}
