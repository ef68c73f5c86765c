#include "service/LinkServer.h"

#include <sys/socket.h>
#include <unistd.h>

namespace {

// A client that stops in the middle of a command is dropped after this long.
constexpr int kCommandReadTimeoutMs = 10000;

}  // namespace

bool CServiceLinkServer::Open() {
    if (tw::LinkFolder().empty()) return false;
    return serviceIn_.Create(tw::LinkPath(tw::kRoleServiceIn)) &&
           serviceOut_.Create(tw::LinkPath(tw::kRoleServiceOut)) &&
           listenIn_.Listen(tw::LinkPath(tw::kRolePipeIn)) && listenOut_.Listen(tw::LinkPath(tw::kRolePipeOut));
}

void CServiceLinkServer::Close() {
    DropClient();
    pendingIn_.Reset();
    pendingOut_.Reset();
    listenIn_.Close();
    listenOut_.Close();
    // The signals go with their files, so that no program finds a service that is gone.
    for (const char* role : {tw::kRoleServiceIn, tw::kRoleServiceOut}) {
        if (const auto file = tw::LinkPath(role); !file.empty()) ::unlink(file.c_str());
    }
    serviceIn_.Close();
    serviceOut_.Close();
}

void CServiceLinkServer::AcceptIn(const std::function<void()>& onClient) {
    tw::UniqueFd fd = listenIn_.Accept();
    if (!fd) return;
    tw::PeerIsThisUser(fd.get(), &pendingInPid_);
    pendingIn_ = std::move(fd);
    PairIfComplete(onClient);
}

void CServiceLinkServer::AcceptOut(const std::function<void()>& onClient) {
    tw::UniqueFd fd = listenOut_.Accept();
    if (!fd) return;
    tw::PeerIsThisUser(fd.get(), &pendingOutPid_);
    pendingOut_ = std::move(fd);
    PairIfComplete(onClient);
}

void CServiceLinkServer::PairIfComplete(const std::function<void()>& onClient) {
    // The two sockets of a client come from one process; halves of different processes
    // wait for their partners.
    if (!pendingIn_ || !pendingOut_ || pendingInPid_ != pendingOutPid_) return;
    DropClient();
    clientIn_ = std::move(pendingIn_);
    {
        const std::lock_guard guard(sendLock_);
        clientOut_ = std::move(pendingOut_);
        // Releases meant for an earlier client would make this one read messages that never
        // come.
        serviceOut_.TakeAll();
        serviceOut_.Release();
    }
    if (onClient) onClient();
}

tw::LinkRead CServiceLinkServer::ReadCommand(tw::ServiceCommand& command) {
    tw::SocketByteSource source(clientIn_.get(), -1, kCommandReadTimeoutMs);
    const tw::LinkRead read = tw::ReadServiceCommand(source, command);
    if (read == tw::LinkRead::Broken) DropClient();
    return read;
}

void CServiceLinkServer::DropClient() {
    clientIn_.Reset();
    const std::lock_guard guard(sendLock_);
    clientOut_.Reset();
}

bool CServiceLinkServer::Send(const std::string& message) {
    const std::lock_guard guard(sendLock_);
    if (!clientOut_) return false;
    serviceOut_.Release();
    if (tw::WriteAll(clientOut_.get(), message)) return true;
    // The client sees the end of its stream and hangs up; the main loop then drops it.
    ::shutdown(clientOut_.get(), SHUT_RDWR);
    clientOut_.Reset();
    return false;
}

bool CServiceLinkServer::HasClient() const {
    const std::lock_guard guard(sendLock_);
    return clientOut_.valid();
}
