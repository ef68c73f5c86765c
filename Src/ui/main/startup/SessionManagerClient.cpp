/*
 * Joins the XSMP session named by SESSION_MANAGER. A shut-down's save-yourself is answered by
 * asking the program's query, and die ends the program. A 250 ms timer polls the ICE connection on
 * the user-interface thread and hands waiting messages to SMlib. SMlib then calls the static
 * Connection callbacks with the Connection as their data. If the manager goes away, the connection
 * is dropped and Connected turns false.
 */
#include "ui/main/startup/SessionManagerClient.h"

#include <X11/ICE/ICElib.h>
#include <X11/SM/SMlib.h>
#include <poll.h>

#include <cstdlib>
#include <cstring>

#include "platform/CallbackGuard.h"

namespace {

constexpr int kPollMs = 250;

}  // namespace

struct CSessionManagerClient::Connection {
    SmcConn Smc = nullptr;
    IceConn Ice = nullptr;
    char* ClientId = nullptr;
    TQuery Query;
    TEnd End;

    ~Connection() {
        if (Smc) SmcCloseConnection(Smc, 0, nullptr);
        std::free(ClientId);
    }

    // Unless an interaction is granted, the save is reported done at once; when one is granted,
    // OnInteract finishes it.
    static void OnSaveYourself(SmcConn smc, SmPointer data, int, Bool shutdown, int interactStyle, Bool) {
        auto* self = static_cast<Connection*>(data);
        // Only a log-off or shut-down concerns the program; it has no state to save for a session.
        if (!shutdown || interactStyle == SmInteractStyleNone ||
            !SmcInteractRequest(smc, SmDialogNormal, tw::GuardedCallback<&Connection::OnInteract, 0>, self)) {
            SmcSaveYourselfDone(smc, True);
        }
    }

    static void OnInteract(SmcConn smc, SmPointer data) {
        auto* self = static_cast<Connection*>(data);
        const bool mayEnd = self->Query();
        // The second argument of SmcInteractDone asks to cancel the shut-down, so a false answer
        // from the query becomes True there.
        SmcInteractDone(smc, mayEnd ? False : True);
        SmcSaveYourselfDone(smc, True);
    }

    static void OnDie(SmcConn, SmPointer data) { static_cast<Connection*>(data)->End(); }
    static void OnSaveComplete(SmcConn, SmPointer) {}
    static void OnShutdownCancelled(SmcConn, SmPointer) {}
};

CSessionManagerClient::CSessionManagerClient(TQuery query, TEnd end) {
    const char* manager = std::getenv("SESSION_MANAGER");
    // Without a manager, no connection is made and Connected stays false.
    if (!manager || !*manager) return;
    auto connection = std::make_unique<Connection>();
    connection->Query = std::move(query);
    connection->End = std::move(end);
    SmcCallbacks callbacks{};
    callbacks.save_yourself.callback = tw::GuardedCallback<&Connection::OnSaveYourself, 0>;
    callbacks.save_yourself.client_data = connection.get();
    callbacks.die.callback = tw::GuardedCallback<&Connection::OnDie, 0>;
    callbacks.die.client_data = connection.get();
    callbacks.save_complete.callback = tw::GuardedCallback<&Connection::OnSaveComplete, 0>;
    callbacks.save_complete.client_data = connection.get();
    callbacks.shutdown_cancelled.callback = tw::GuardedCallback<&Connection::OnShutdownCancelled, 0>;
    callbacks.shutdown_cancelled.client_data = connection.get();
    char error[256] = {};
    connection->Smc = SmcOpenConnection(
        nullptr, nullptr, SmProtoMajor, SmProtoMinor,
        SmcSaveYourselfProcMask | SmcDieProcMask | SmcSaveCompleteProcMask | SmcShutdownCancelledProcMask, &callbacks,
        nullptr, &connection->ClientId, sizeof error, error);
    // On failure the local Connection is destroyed here; with Smc null, its destructor closes
    // nothing.
    if (!connection->Smc) return;
    connection->Ice = SmcGetIceConnection(connection->Smc);
    connection_ = std::move(connection);
    poll_.Bind(wxEVT_TIMER, [this](wxTimerEvent&) { Poll(); });
    poll_.Start(kPollMs);
}

CSessionManagerClient::~CSessionManagerClient() { poll_.Stop(); }

bool CSessionManagerClient::Connected() const { return connection_ != nullptr; }

void CSessionManagerClient::Poll() {
    if (!connection_) return;
    pollfd ready{IceConnectionNumber(connection_->Ice), POLLIN, 0};
    // The zero timeout keeps the timer from blocking the user-interface thread, and
    // IceProcessMessages is reached only when data is waiting.
    if (::poll(&ready, 1, 0) <= 0) return;
    if (IceProcessMessages(connection_->Ice, nullptr, nullptr) == IceProcessMessagesIOError) {
        // The manager went away: the program goes on without it.
        poll_.Stop();
        connection_.reset();
    }
}
