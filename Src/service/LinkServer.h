// The service program's end of the link: the two listening sockets, the "servicein" and
// "serviceout" signals, and the one client (this user's program) it serves at a time.
#pragma once

#include <chrono>
#include <functional>
#include <mutex>
#include <string>

#include "execution/link/ServiceChannels.h"
#include "execution/link/ServiceLinkMessages.h"
#include "platform/UniqueFd.h"

class CServiceLinkServer {
public:
    CServiceLinkServer() = default;
    ~CServiceLinkServer() { Close(); }
    CServiceLinkServer(const CServiceLinkServer&) = delete;
    CServiceLinkServer& operator=(const CServiceLinkServer&) = delete;

    // Creates the signals and the listening sockets. False when any of them cannot be had.
    bool Open();
    // Drops the client, closes the sockets and removes the objects this program created.
    void Close();

    // The descriptors the main loop waits on; -1 for those not open.
    int ListenInFd() const { return listenIn_.Fd(); }
    int ListenOutFd() const { return listenOut_.Fd(); }
    int ClientInFd() const { return clientIn_.get(); }
    int ServiceInFd() const { return serviceIn_.Fd(); }

    // Main loop only. Takes a waiting connection; once both sockets of one process are in,
    // that process becomes the client (replacing any earlier one), is greeted with one
    // release of "serviceout", and `onClient` runs.
    void AcceptIn(const std::function<void()>& onClient);
    void AcceptOut(const std::function<void()>& onClient);
    // Takes what the client has sent so far without waiting for more; false when it hung up
    // (it is dropped then).
    bool Receive();
    // The next whole command received; false while none is complete, or when the client sent
    // what is no command (it is dropped then). A code this side does not know is skipped.
    bool NextCommand(tw::ServiceCommand& command);
    // Milliseconds left for the command the client has begun; -1 while it has begun none.
    int MillisToDeadline() const;
    // Drops the client when its command has run out of time.
    void DropLateClient();
    // Forgets the "servicein" releases; the commands themselves are read from the socket.
    void TakeServiceInSignals() const { serviceIn_.TakeAll(); }
    void DropClient();

    // Any thread: releases "serviceout" and writes the message when a client is connected;
    // a client that does not take it in time is cut off (the main loop then drops it).
    bool Send(const std::string& message);
    bool HasClient() const;

private:
    void PairIfComplete(const std::function<void()>& onClient);

    tw::NamedSignal serviceIn_;
    tw::NamedSignal serviceOut_;
    tw::LinkListener listenIn_;
    tw::LinkListener listenOut_;
    // Accepted, waiting for the other socket of the same process.
    tw::UniqueFd pendingIn_;
    tw::UniqueFd pendingOut_;
    int pendingInPid_ = 0;
    int pendingOutPid_ = 0;

    using Clock = std::chrono::steady_clock;
    tw::UniqueFd clientIn_;  // main loop only
    std::string inbox_;      // received; from inboxRead_ on not yet read as commands
    std::size_t inboxRead_ = 0;
    std::size_t awaited_ = 0;  // the bytes from inboxRead_ the begun command needs at least
    Clock::time_point commandDeadline_;
    mutable std::mutex sendLock_;
    tw::UniqueFd clientOut_;  // under sendLock_
};
