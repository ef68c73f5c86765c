/*
 * Starts and stops the service unit through `systemctl --user` without blocking the window, and
 * works out the state the service page shows. Run spawns the command as an asynchronous child
 * whose output is gathered, and its callback reaches the control only through a weak pointer to
 * self_. State combines what owns_ reports with the pending command and its deadline, which Run
 * sets to the far future while systemctl runs and to kHandOverWait after a zero exit.
 */
#include "ui/main/frame/ServiceControl.h"

#include <wx/process.h>
#include <wx/stream.h>
#include <wx/txtstrm.h>
#include <wx/utils.h>

#include "execution/manager/TaskManager.h"
#include "ui/controls/forms/UiMessageBox.h"

namespace {

// An asynchronous child whose output is gathered as it comes and handed over at its end.
class CCommandProcess final : public wxProcess {
public:
    explicit CCommandProcess(CServiceControl::TDone done) : done_(std::move(done)) { Redirect(); }

    // Both pipes are drained before done_ is called, as the output is handed over only at the end;
    // the object deletes itself right after.
    void OnTerminate(int, int status) override {
        Drain();
        if (done_) done_(status, output_);
        delete this;  // an asynchronous wxProcess deletes itself at its end
    }

private:
    void Drain() {
        for (wxInputStream* stream : {GetInputStream(), GetErrorStream()}) {
            if (!stream) continue;
            char buffer[4096];
            while (stream->CanRead()) {
                stream->Read(buffer, sizeof buffer);
                const std::size_t got = stream->LastRead();
                if (got == 0) break;
                // Reading goes on until the pipe is empty, but storing stops once 64 KiB are held;
                // the check comes before each append, so up to one more 4096-byte chunk may be
                // kept.
                if (output_.size() < 64 * 1024) output_.append(buffer, got);
            }
        }
    }

    CServiceControl::TDone done_;
    std::string output_;
};

void RunAsync(const std::vector<std::string>& command, CServiceControl::TDone done) {
    std::vector<wxString> args(command.begin(), command.end());
    std::vector<const wchar_t*> argv;
    // args holds the strings the argv pointers point into, so it must outlive the wxExecute call;
    // argv ends with a null pointer.
    for (const wxString& arg : args) argv.push_back(arg.wc_str());
    argv.push_back(nullptr);
    auto* process = new CCommandProcess(done);
    // Zero or less means no child was started, so OnTerminate will not run: the process is freed
    // here and done gets status -1.
    if (wxExecute(argv.data(), wxEXEC_ASYNC, process) <= 0) {
        delete process;
        if (done) done(-1, "systemctl could not be started");
    }
}

}  // namespace

CServiceControl::CServiceControl()
    : owns_([] { return g_TaskManager.HasHost() && g_TaskManager.RunsTasksLocally() == 0; }),
      self_(std::make_shared<CServiceControl*>(this)) {}

CServiceControl::~CServiceControl() { *self_ = nullptr; }

int CServiceControl::State() const {
    // Example: just after Start, owns_ false and the deadline not reached gives kStarting; once
    // owns_ turns true, kRunning. If the service never takes the tasks, 30 s after systemctl's
    // zero exit the deadline passes and kStopped shows again.
    const int settled = owns_ && owns_() ? kRunning : kStopped;
    if (pending_ == 0 || std::chrono::steady_clock::now() >= pendingUntil_) return settled;
    if (pending_ == kStarting && settled == kStopped) return kStarting;
    if (pending_ == kStopping && settled == kRunning) return kStopping;
    return settled;
}

void CServiceControl::Run(const char* verb, int pending) {
    const int state = State();
    // A second command is ignored while a start or stop is still shown.
    if (state == kStarting || state == kStopping) return;
    pending_ = pending;
    // The pending state cannot expire before systemctl has ended.
    pendingUntil_ = std::chrono::steady_clock::time_point::max();
    const std::weak_ptr<CServiceControl*> weak = self_;
    RunAsync({"systemctl", "--user", verb, kServiceUnit},
             [weak, verb = std::string(verb)](int status, const std::string& output) {
                 const auto self = weak.lock();
                 // Nothing to report to once the control is gone: the shared pointer has expired,
                 // or the destructor has cleared it.
                 if (!self || !*self) return;
                 CServiceControl& control = **self;
                 if (status == 0) {
                     control.pendingUntil_ = std::chrono::steady_clock::now() + kHandOverWait;
                     return;
                 }
                 // A failed command drops its pending state at once, so State shows the settled
                 // state again.
                 control.pending_ = 0;
                 wxString text = wxString::Format(
                     "The service program could not be %s: systemctl --user %s %s "
                     "ended with status %d.",
                     verb == "start" ? "started" : "stopped", verb, kServiceUnit, status);
                 const wxString said = wxString::FromUTF8(output).Trim().Trim(false);
                 if (!said.empty()) text += "\n\n" + said;
                 tw::ui::ShowMessage(text, wxOK | wxICON_ERROR, control.parent_);
             });
}
