// The check that the run of a copy task makes on its destination before it changes anything,
// made while the task is being created: both servers are reached on a worker thread, in a wait
// the user can leave, so that the wizard says before Finish what the run would refuse.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "core/records/TaskRecord.h"
#include "ui/dialogs/connection/ConnectWork.h"

class wxWindow;

// The work's Connection is the task's source server; a connect that failed keeps the server's
// error in ErrorNo and ErrorText, with DestinationFailed telling which server it came from.
struct TCopyCheckWork : TServerWork {
    TTask Task;
    std::shared_ptr<tw::ConnectionStopper> DestinationStopper;  // under StopperLock

    bool DestinationFailed = false;
    std::optional<std::wstring> Refusal;  // why the run would refuse the copy
};

// 0 when both servers were reached and checked (Refusal says the outcome), -1 with the error.
int RunCopyCheckWork(TCopyCheckWork& work);

// Runs the check in the wait: wxID_OK with work.Refusal set or not, wxID_CANCEL with the error
// (or work.Cancelled set when the user ended the wait).
int RunCopyCheckWait(wxWindow* parent, TCopyCheckWork& work);
