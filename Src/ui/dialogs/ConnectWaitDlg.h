// The wait while a worker thread reaches a server: an animated text, no way to close it early
// (Enter, Esc and the close box do nothing), and the end when the worker reports. The road of
// every connection test and catalogue read: no network call runs on the user-interface thread.
#pragma once

#include <wx/timer.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

#include "ui/controls/VexaCustomDialog.h"
#include "ui/dialogs/ConnectWork.h"

class CConnectWaitDlg : public CVexaCustomDialog {
public:
    // `job` runs on the worker and returns 0 or -1. `collecting`, when given, turns the text to
    // the catalogue's; `overdue` runs when connecting, or then collecting, took longer than
    // `limit` (each phase has the whole limit).
    CConnectWaitDlg(wxWindow* parent, std::function<int()> job, const std::atomic<int>* collecting = nullptr,
                    std::function<void()> overdue = {}, std::chrono::seconds limit = std::chrono::seconds(0));
    ~CConnectWaitDlg() override;

    int Result() const { return result_; }

protected:
    void OnInitDialog() override;
    void OnOK() override {}
    void OnCancel() override {}

private:
    void OnTick();
    void OnWorkerEnded();

    std::function<int()> job_;
    const std::atomic<int>* collecting_;
    std::function<void()> overdue_;
    std::chrono::seconds limit_;
    std::chrono::steady_clock::time_point phaseStarted_;
    bool collectingSeen_ = false;
    wxTimer timer_;
    std::thread worker_;
    int result_ = -1;
};

// The wait's text after one more tick: the shared dot counter goes round 0 to 11.
std::wstring NextWaitText(bool collecting);

// Runs the job in a wait dialog; its result (0 or -1).
int RunConnectWait(wxWindow* parent, std::function<int()> job);

// Connects and reads what `work` asks for, in a wait dialog: wxID_OK with work.Databases (or
// work.ServerVersion), wxID_CANCEL with work.ErrorNo and work.ErrorText.
int RunCatalogueWait(wxWindow* parent, TConnectWork& work);
