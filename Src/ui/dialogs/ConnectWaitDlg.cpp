/*
 * Runs one job on a std::thread while a modal dialog animates a wait text. The thread posts
 * OnWorkerEnded back to the interface thread, which joins it and ends the dialog with OK for 0 and
 * Cancel for anything else. A 100 ms timer redraws the text and switches it when the shared
 * collecting flag turns 1. It also calls the overdue callback once when the current phase passes
 * the limit.
 */
#include "ui/dialogs/ConnectWaitDlg.h"

#include "res/templates/ConnectionDialogIds.h"
#include "res/templates/ConnectionTemplates.h"

namespace {

constexpr int kTickMs = 100;
constexpr int kDots = 12;
// Shared by every wait of the program, as the animation goes on where the last one stopped.
int g_DotCounter = 0;

}  // namespace

CConnectWaitDlg::CConnectWaitDlg(wxWindow* parent, std::function<int()> job, const std::atomic<int>* collecting,
                                 std::function<void()> overdue, std::chrono::seconds limit)
    : CVexaCustomDialog(ConnectWaitTemplate(), parent),
      job_(std::move(job)),
      collecting_(collecting),
      overdue_(std::move(overdue)),
      limit_(limit),
      timer_(this) {
    Bind(wxEVT_TIMER, [this](wxTimerEvent&) { OnTick(); });
    // Closes that can be vetoed are refused, so only the worker's end closes the window.
    Bind(wxEVT_CLOSE_WINDOW, [](wxCloseEvent& event) {
        if (event.CanVeto()) event.Veto();
    });
    // Enter and Esc are swallowed before the dialog handles them, so they cannot press a default
    // or cancel button.
    Bind(wxEVT_CHAR_HOOK, [](wxKeyEvent& event) {
        const int key = event.GetKeyCode();
        if (key != WXK_RETURN && key != WXK_NUMPAD_ENTER && key != WXK_ESCAPE) event.Skip();
    });
}

CConnectWaitDlg::~CConnectWaitDlg() {
    timer_.Stop();
    // Joins a worker that is still running, so the thread never outlives the dialog whose result
    // it writes.
    if (worker_.joinable()) worker_.join();
}

void CConnectWaitDlg::OnInitDialog() {
    CVexaCustomDialog::OnInitDialog();
    FormView().SetText(IDC_WAIT_TEXT, L"Connecting to the server.");
    // The connect phase's clock starts here. OnTick restarts it once when collecting begins, which
    // gives each phase the full limit.
    phaseStarted_ = std::chrono::steady_clock::now();
    worker_ = std::thread([this] {
        result_ = job_();
        // Queued to the user-interface thread; the dialog reads the result only after the join.
        CallAfter([this] { OnWorkerEnded(); });
    });
    timer_.Start(kTickMs);
}

std::wstring NextWaitText(bool collecting) {
    // The counter goes from 0 to 11 and wraps: after 11 comes 0, a text with no dots.
    g_DotCounter = (g_DotCounter + 1) % kDots;
    std::wstring text = collecting ? L"Collecting the database information." : L"Connecting to the server.";
    text.append(static_cast<std::size_t>(g_DotCounter), L'.');
    return text;
}

void CConnectWaitDlg::OnTick() {
    const bool collecting = collecting_ && *collecting_ == 1;
    FormView().SetText(IDC_WAIT_TEXT, NextWaitText(collecting));
    const auto now = std::chrono::steady_clock::now();
    if (collecting && !collectingSeen_) {
        collectingSeen_ = true;
        phaseStarted_ = now;
    }
    // The overdue callback fires at most once, because it is cleared after the call. A zero limit
    // turns it off.
    if (overdue_ && limit_.count() > 0 && now - phaseStarted_ > limit_) {
        overdue_();
        overdue_ = nullptr;
    }
}

void CConnectWaitDlg::OnWorkerEnded() {
    if (worker_.joinable()) worker_.join();
    timer_.Stop();
    if (IsModal()) EndModal(result_ == 0 ? wxID_OK : wxID_CANCEL);
}

int RunConnectWait(wxWindow* parent, std::function<int()> job) {
    CConnectWaitDlg dialog(parent, std::move(job));
    dialog.ShowModal();
    return dialog.Result();
}

int RunCatalogueWait(wxWindow* parent, TConnectWork& work) {
    // Returns the dialog code, not the job's result. The overdue callback stops the engine, so a
    // connect or read that hangs ends with an error.
    CConnectWaitDlg dialog(parent, [&work] { return RunConnectWork(work); }, &work.Collecting,
                           [&work] { StopConnectWork(work); }, kConnectWaitLimit);
    return dialog.ShowModal();
}
