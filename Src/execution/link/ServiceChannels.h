// The objects that this program and the service program share, all in one folder of the
// per-user runtime folder that only the user can enter: the ownership lock, small named
// signals (FIFOs: a signal's count is the bytes in the FIFO, and it vanishes with its last
// holder, as a kernel semaphore's count does), and the two Unix sockets of the link, whose
// peers are checked to be this user.
#pragma once

#include <filesystem>
#include <initializer_list>
#include <string>
#include <string_view>

#include "execution/link/ServiceLinkMessages.h"
#include "platform/UniqueFd.h"

namespace tw {

// The role words of the shared objects.
inline constexpr char kRoleTaskManager[] = "taskmanager";
inline constexpr char kRoleServiceStart[] = "servicestart";
inline constexpr char kRoleServiceStop[] = "servicestop";
inline constexpr char kRoleServiceIn[] = "servicein";
inline constexpr char kRoleServiceOut[] = "serviceout";
inline constexpr char kRolePipeIn[] = "PIPEIN";
inline constexpr char kRolePipeOut[] = "PIPEOUT";
// The service program's single-instance lock.
inline constexpr char kRoleServiceInstance[] = "serviceinstance";

// "__" + prefix + "_" + role + "_" + suffix + "__", with the one pair of words both programs
// share.
std::string LinkObjectName(std::string_view role);

// The link folder, created when missing (mode 0700). Empty when it cannot be had privately:
// a link in its place, another owner, or access for others that cannot be taken away.
std::filesystem::path LinkFolder();
// The object of that role in the link folder; empty when there is no folder.
std::filesystem::path LinkPath(std::string_view role);

// A counting signal on a FIFO held open for reading and writing.
class NamedSignal {
public:
    // Makes the FIFO when missing and opens it. False when it cannot be made or opened, or
    // the name is not a FIFO of this user.
    bool Create(const std::filesystem::path& file);
    // Opens the FIFO only when it exists.
    bool Open(const std::filesystem::path& file);
    void Close() { fd_.Reset(); }
    bool IsOpen() const { return fd_.valid(); }
    int Fd() const { return fd_.get(); }

    // Adds one to the count; false when closed or full.
    bool Release() const;
    // Takes one from the count; false when it was 0.
    bool TryTake() const;
    // Takes the whole count and returns it.
    int TakeAll() const;

private:
    bool OpenFifo(const std::filesystem::path& file);
    UniqueFd fd_;
};

// Opens the signal (making it when missing), releases it once and closes it again: for a
// process that signals without holding the object.
bool ReleaseNamedSignal(const std::filesystem::path& file);

// Wakes a thread out of WaitReadable from another thread (an eventfd).
class WakeEvent {
public:
    bool Create();
    void Set() const;
    void Reset() const;
    int Fd() const { return fd_.get(); }

private:
    UniqueFd fd_;
};

// Waits until one of the descriptors (negative ones are skipped) can be read. Its index, or
// -1 on time-out (timeoutMs < 0 waits without limit) or failure.
int WaitReadable(std::initializer_list<int> fds, int timeoutMs);

// How long a write may wait for a peer that does not read before the link counts as broken.
constexpr int kLinkSendTimeoutMs = 5000;

// A listening socket of the link. A stale socket file is replaced; a file of another kind is
// refused.
class LinkListener {
public:
    bool Listen(const std::filesystem::path& file);
    // The next connection of a process of this user; an empty descriptor when none waits or
    // the peer is another user (that connection is closed at once).
    UniqueFd Accept() const;
    int Fd() const { return fd_.get(); }
    // Closes the socket and removes its file.
    void Close();

private:
    UniqueFd fd_;
    std::filesystem::path file_;
};

// Connects to the socket; empty when nobody listens or the listener is another user.
UniqueFd ConnectLink(const std::filesystem::path& file);
// True when the peer of the connected socket runs as this user; its process id into *pid.
bool PeerIsThisUser(int fd, int* pid = nullptr);
// Writes every byte (no SIGPIPE); false when the peer is gone or did not read in time.
bool WriteAll(int fd, const std::string& bytes);

// Reads a connected socket for the link readers. A wait for more bytes ends when the wake
// event is set (a stop) or after timeoutMs without any byte (a peer that hangs mid-message).
class SocketByteSource : public LinkByteSource {
public:
    SocketByteSource(int fd, int wakeFd, int timeoutMs) : fd_(fd), wakeFd_(wakeFd), timeoutMs_(timeoutMs) {}
    bool ReadExact(void* data, std::size_t size) override;

private:
    int fd_;
    int wakeFd_;
    int timeoutMs_;
};

}  // namespace tw
