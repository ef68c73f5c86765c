/*
 * Checks, before a copy task is saved, whether a run of it would refuse the copy. It reaches the
 * task's source server and then, inside that connection, its destination, and hands both engines
 * to tw::NewCopyTaskRefusal. RunCopyCheckWait runs this work on a shared copy inside a
 * CConnectWaitDlg. The dialog's stop callback halts both connection stoppers, and Collecting tells
 * the dialog that both connects succeeded. The results go back to the caller's work only when
 * TakeServerResults accepts how the wait ended.
 */
#include "ui/dialogs/connection/CopyCheckWait.h"

#include "execution/runners/CopyRunners.h"
#include "ui/dialogs/connection/ConnectWaitDlg.h"

namespace {

// Either stopper may still be null, for example before the destination connect began. Each one
// that is set is stopped under the same StopperLock that RunConnected is given with it.
void StopCopyCheckWork(TCopyCheckWork& work) {
    const std::lock_guard lock(work.StopperLock);
    if (work.Stopper) work.Stopper->Stop();
    if (work.DestinationStopper) work.DestinationStopper->Stop();
}

}  // namespace

int RunCopyCheckWork(TCopyCheckWork& work) {
    // failed(destination) builds the failure handler for one connect. It records which server
    // failed before KeepServerError keeps the engine's error, so the error and DestinationFailed
    // always describe the same connect.
    const auto failed = [&work](bool destination) {
        return [&work, destination](CMySQLEngine& engine) {
            work.DestinationFailed = destination;
            return KeepServerError(engine, work);
        };
    };
    return RunConnected(
        work.Connection, work.ReadTimeout, work.StopperLock, work.Stopper,
        [&](CMySQLEngine& source) {
            // The destination connect sits inside the source's callback, so it is tried only once
            // the source is reached. Both engines are therefore open while the refusal is
            // computed.
            return RunConnected(
                work.Task.DestinationServer, work.ReadTimeout, work.StopperLock, work.DestinationStopper,
                [&](CMySQLEngine& destination) {
                    // Both reached: the connect's limit is over, reading what the copy takes is not.
                    work.Collecting = 1;
                    work.Refusal = tw::NewCopyTaskRefusal(work.Task, source, destination);
                    return 0;
                },
                failed(true));
        },
        failed(false));
}

int RunCopyCheckWait(wxWindow* parent, TCopyCheckWork& work) {
    // The worker has its own copy: one left running after a stop never touches the caller's.
    auto shared = std::make_shared<TCopyCheckWork>();
    CopyServerRequest(work, *shared);
    shared->Task = work.Task;
    // Each lambda holds the shared_ptr, so the copy lives as long as either the dialog or the
    // worker still keeps it.
    CConnectWaitDlg dialog(
        parent, [shared] { return RunCopyCheckWork(*shared); }, &shared->Collecting,
        [shared] { StopCopyCheckWork(*shared); }, kConnectWaitLimit);
    const int answer = dialog.ShowModal();
    // The check's own fields are carried back only on an accepted outcome; otherwise the caller's
    // DestinationFailed and Refusal stay as they were.
    if (TakeServerResults(*shared, work, dialog.End())) {
        work.DestinationFailed = shared->DestinationFailed;
        work.Refusal = shared->Refusal;
    }
    return answer;
}
