#include "service/LinkServer.h"

#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string_view>

namespace {

// A client that has not sent the whole of a command this long after its first byte is
// dropped, however it spreads the bytes out.
constexpr auto kCommandTimeLimit = std::chrono::seconds(10);
// The most one turn of the main loop takes from a client before it serves others again.
constexpr std::size_t kReceiveChunk = 1 << 20;
// The largest command there is: three numbers and the longest text.
constexpr std::size_t kMaxCommandBytes = 16 + 2 * static_cast<std::size_t>(tw::kMaxLinkTextUnits);

// The received bytes as a source for the command reader, telling a command that is not
// complete yet from one that cannot be read.
class ReceivedBytes : public tw::LinkByteSource {
public:
    explicit ReceivedBytes(std::string_view bytes) : bytes_(bytes) {}
    bool ReadExact(void* data, std::size_t size) override {
        if (size > bytes_.size() - used_) {
            wanted_ = used_ + size;
            return false;
        }
        std::memcpy(data, bytes_.data() + used_, size);
        used_ += size;
        return true;
    }
    std::size_t Used() const { return used_; }
    // How many bytes the read that ran out needed in all; 0 when none ran out.
    std::size_t Wanted() const { return wanted_; }

private:
    std::string_view bytes_;
    std::size_t used_ = 0;
    std::size_t wanted_ = 0;
};

}  // namespace

bool CServiceLinkServer::Open() {
    if (tw::LinkFolder().empty()) return false;
    return serviceIn_.Create(tw::LinkPath(tw::kRoleServiceIn)) &&
           serviceOut_.Create(tw::LinkPath(tw::kRoleServiceOut)) && listenIn_.Listen(tw::LinkPath(tw::kRolePipeIn)) &&
           listenOut_.Listen(tw::LinkPath(tw::kRolePipeOut));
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

bool CServiceLinkServer::Receive() {
    if (!clientIn_) return false;
    inbox_.erase(0, inboxRead_);
    inboxRead_ = 0;
    const std::size_t before = inbox_.size();
    std::size_t taken = 0;
    char buffer[65536];
    while (taken < kReceiveChunk) {
        const ssize_t got = ::recv(clientIn_.get(), buffer, sizeof buffer, MSG_DONTWAIT);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
        if (got <= 0) {
            DropClient();
            return false;
        }
        inbox_.append(buffer, static_cast<std::size_t>(got));
        taken += static_cast<std::size_t>(got);
    }
    if (before == 0 && !inbox_.empty()) commandDeadline_ = Clock::now() + kCommandTimeLimit;
    return true;
}

bool CServiceLinkServer::NextCommand(tw::ServiceCommand& command) {
    // A long text is not read again and again while its bytes trickle in.
    while (clientIn_ && inbox_.size() - inboxRead_ > 0 && inbox_.size() - inboxRead_ >= awaited_) {
        ReceivedBytes source(std::string_view(inbox_).substr(inboxRead_));
        const tw::LinkRead read = tw::ReadServiceCommand(source, command);
        if (read == tw::LinkRead::Broken) {
            // Not all there yet: the rest may follow until the deadline, within the largest size.
            awaited_ = source.Wanted();
            if (awaited_ == 0 || awaited_ > kMaxCommandBytes) DropClient();
            return false;
        }
        inboxRead_ += source.Used();
        awaited_ = 0;
        // What is left begins the next command, whose time starts now.
        commandDeadline_ = Clock::now() + kCommandTimeLimit;
        if (read == tw::LinkRead::Complete) return true;
    }
    return false;
}

int CServiceLinkServer::MillisToDeadline() const {
    if (!clientIn_ || inboxRead_ == inbox_.size()) return -1;
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(commandDeadline_ - Clock::now());
    return static_cast<int>(std::max<std::chrono::milliseconds::rep>(left.count(), 0));
}

void CServiceLinkServer::DropLateClient() {
    if (MillisToDeadline() == 0) DropClient();
}

void CServiceLinkServer::DropClient() {
    clientIn_.Reset();
    inbox_.clear();
    inbox_.shrink_to_fit();
    inboxRead_ = 0;
    awaited_ = 0;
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
