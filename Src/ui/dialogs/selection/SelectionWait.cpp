/*
 * Runs a selection read on a private copy of the request in the connection wait dialog, then
 * copies the results back when the dialog ends.
 */
#include "ui/dialogs/selection/SelectionWait.h"

#include <memory>

#include "ui/dialogs/connection/ConnectWaitDlg.h"

int RunSelectionWait(wxWindow* parent, TSelectionWork& work, bool refresh) {
    // The dialog's lambdas share only this copy, so the worker never writes into the caller's
    // work.
    auto shared = std::make_shared<TSelectionWork>();
    CopySelectionRequest(work, *shared);
    CConnectWaitDlg dialog(
        parent, [shared, refresh] { return refresh ? RunSelectionRefresh(*shared) : RunDatabaseLoad(*shared); },
        &shared->Collecting, [shared] { StopServerWork(*shared); }, kConnectWaitLimit);
    const int answer = dialog.ShowModal();
    TakeSelectionResults(*shared, work, dialog.End());
    return answer;
}
