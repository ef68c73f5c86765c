// The wait while a worker thread reaches a server: an animated text, and the end when the
// worker reports. The road of every connection test and catalogue read: no network call runs
// on the user-interface thread.
//
// A wait that is given a stop function can be left: Cancel (the button, Esc or the close box)
// stops the work, and so does a connect that takes longer than the limit; a worker that still
// does not end soon after is left to end alone, so the window never hangs. Without one only the
// worker ends the wait (its Cancel is greyed; Enter, Esc and the close box do nothing).
//
// The end of the program ends every wait through its own cancel: the work is asked to stop
// where it can be, and the window ends once the worker has ended or, after a bounded wait, has
// been left to run on alone with what it owns.
#pragma once

#include <wx/timer.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <optional>

#include "ui/controls/forms/OwnCancel.h"
#include "ui/controls/forms/VexaCustomDialog.h"
#include "ui/dialogs/connection/ConnectWork.h"
#include "ui/dialogs/progress/WorkerWait.h"

class CConnectWaitDlg : public CVexaCustomDialog, public IOwnCancel {
public:
    // `job` runs on the worker and returns 0 or -1; it must hold (by shared ownership)
    // everything it touches, as the end of the program may leave it running. `collecting`, when given, turns the text
    // to the catalogue's and ends the connect's limit; it must live as long as the job's data.
    CConnectWaitDlg(wxWindow* parent, std::function<int()> job, const std::atomic<int>* collecting = nullptr,
                    std::function<void()> stop = {}, std::chrono::seconds limit = std::chrono::seconds(0));
    ~CConnectWaitDlg() override;

    // The job's result; -1 when it could not start or was left running.
    int Result() const { return result_; }
    // How the wait ended: the worker's results may be read only when it ended.
    TWaitEnd End() const;
    // Whether the worker was left running: what it writes may not be read.
    bool JobRunsOn() const { return worker_.Started() && !worker_.Finished(); }

    void CancelFromOutside() override;

protected:
    void OnInitDialog() override;
    void OnOK() override {}
    void OnCancel() override;

private:
    void OnTick();
    void RequestStop();
    void Finish(int result);

    std::function<int()> job_;
    const std::atomic<int>* collecting_;
    std::function<void()> stop_;
    std::chrono::seconds limit_;
    std::chrono::steady_clock::time_point started_;
    std::chrono::steady_clock::time_point stopRequested_{};
    bool stopping_ = false;
    bool cancelled_ = false;
    bool endAsked_ = false;
    bool timedOut_ = false;
    wxTimer timer_;
    CDetachableWorker worker_;
    int result_ = -1;
};

// The wait's text after one more tick: the shared dot counter goes round 0 to 11.
std::wstring NextWaitText(bool collecting);

// Runs the job in a wait dialog that only the job ends (or the end of the program); the job's
// result (0 or -1), or nullopt when the job was left running, its results not to be read.
std::optional<int> RunConnectWait(wxWindow* parent, std::function<int()> job);

// Connects and reads what `work` asks for, in a wait dialog that the user can cancel and that
// a connect hanging past kConnectWaitLimit ends: wxID_OK with work.Databases (or
// work.ServerVersion), wxID_CANCEL with work.ErrorNo and work.ErrorText, or with
// work.Cancelled set when the user ended it.
int RunCatalogueWait(wxWindow* parent, TConnectWork& work);
