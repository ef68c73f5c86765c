/*
 * Builds the shared link objects on POSIX calls. LinkFolder makes and checks the private folder,
 * and LinkPath names each role's file in it. NamedSignal counts with the bytes held in a FIFO, and
 * WakeEvent with WaitReadable lets one thread wait on several descriptors at once. LinkListener,
 * ConnectLink and WriteAll carry the two socket connections, each side checking with
 * PeerIsThisUser that the other runs as the same user, and SocketByteSource waits on its socket
 * and a wake descriptor before every receive.
 */
#include "execution/link/ServiceChannels.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "platform/KnownFolders.h"

namespace tw {

namespace {

constexpr char kLinkPrefix[] = "Tarnwell";
constexpr char kLinkSuffix[] = "Corvane";

// True only for a FIFO owned by the real user id; the test runs on the open descriptor, so the
// object checked is the one that will be used.
bool IsOwnedFifo(int fd) {
    struct stat info {};
    return ::fstat(fd, &info) == 0 && S_ISFIFO(info.st_mode) && info.st_uid == ::getuid();
}

// The path plus its terminating NUL must fit in sun_path, so a path of exactly sizeof sun_path
// bytes is refused, as is an empty one; copying size + 1 brings the NUL along.
bool FillAddress(const std::filesystem::path& file, sockaddr_un& address) {
    address = sockaddr_un{};
    address.sun_family = AF_UNIX;
    const std::string& text = file.native();
    if (text.empty() || text.size() >= sizeof address.sun_path) return false;
    std::memcpy(address.sun_path, text.c_str(), text.size() + 1);
    return true;
}

// Splits the millisecond constant for timeval: 5000 gives 5 s and 0 µs, and 1500 would give 1 s
// and 500000 µs. With this set, a send blocked on a peer that does not read fails instead of
// waiting forever.
void SetSendTimeout(int fd) {
    timeval timeout{};
    timeout.tv_sec = kLinkSendTimeoutMs / 1000;
    timeout.tv_usec = (kLinkSendTimeoutMs % 1000) * 1000;
    ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof timeout);
}

}  // namespace

// For role "servicein" the name is "__" + prefix + "_servicein_" + suffix + "__".
std::string LinkObjectName(std::string_view role) {
    return std::string("__") + kLinkPrefix + "_" + std::string(role) + "_" + kLinkSuffix + "__";
}

std::filesystem::path LinkFolder() {
    const std::filesystem::path runtime = RuntimeFolder();
    if (runtime.empty()) return {};
    const std::filesystem::path folder = runtime / (std::string("__") + kLinkPrefix + "_" + kLinkSuffix + "__");
    // An existing folder is accepted here and judged by the checks below; lstat, not stat, is used
    // so a symbolic link in the folder's place fails the directory test.
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return {};
    struct stat info {};
    if (::lstat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != ::getuid()) return {};
    // Whoever could enter the folder could take the role or pose as the service.
    if ((info.st_mode & 077) != 0 && ::chmod(folder.c_str(), 0700) != 0) return {};
    return folder;
}

std::filesystem::path LinkPath(std::string_view role) {
    const std::filesystem::path folder = LinkFolder();
    return folder.empty() ? folder : folder / LinkObjectName(role);
}

bool NamedSignal::OpenFifo(const std::filesystem::path& file) {
    // Read and write: the FIFO never blocks the opener and keeps its bytes while held.
    UniqueFd fd(::open(file.c_str(), O_RDWR | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC));
    // IsOwnedFifo turns away a regular file or another user's FIFO that open accepted; O_NOFOLLOW
    // has already refused a symbolic link as the last path part.
    if (!fd || !IsOwnedFifo(fd.get())) return false;
    fd_ = std::move(fd);
    return true;
}

bool NamedSignal::Create(const std::filesystem::path& file) {
    Close();
    if (file.empty()) return false;
    // EEXIST is accepted so both programs can call Create on the same name; OpenFifo then checks
    // that the existing file is a FIFO of this user.
    if (::mkfifo(file.c_str(), 0600) != 0 && errno != EEXIST) return false;
    return OpenFifo(file);
}

bool NamedSignal::Open(const std::filesystem::path& file) {
    Close();
    if (file.empty()) return false;
    return OpenFifo(file);
}

// Each release is one byte. On the non-blocking descriptor a full FIFO makes write fail with
// EAGAIN, giving false; only EINTR is retried.
bool NamedSignal::Release() const {
    if (!fd_) return false;
    const char one = 1;
    ssize_t written;
    while ((written = ::write(fd_.get(), &one, 1)) < 0 && errno == EINTR) {}
    return written == 1;
}

// An empty FIFO makes the read fail with EAGAIN instead of blocking, so an empty count gives false
// at once.
bool NamedSignal::TryTake() const {
    if (!fd_) return false;
    char byte = 0;
    ssize_t got;
    while ((got = ::read(fd_.get(), &byte, 1)) < 0 && errno == EINTR) {}
    return got == 1;
}

// Reads 512-byte chunks until read fails with EAGAIN: three pending releases give 3, an empty FIFO
// gives 0.
int NamedSignal::TakeAll() const {
    if (!fd_) return 0;
    int total = 0;
    char buffer[512];
    for (;;) {
        const ssize_t got = ::read(fd_.get(), buffer, sizeof buffer);
        if (got > 0) {
            total += static_cast<int>(got);
            continue;
        }
        if (got < 0 && errno == EINTR) continue;
        return total;
    }
}

bool ReleaseNamedSignal(const std::filesystem::path& file) {
    NamedSignal signal;
    return signal.Create(file) && signal.Release();
}

bool WakeEvent::Create() {
    fd_.Reset(::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC));
    return fd_.valid();
}

void WakeEvent::Set() const {
    const std::uint64_t one = 1;
    if (fd_) [[maybe_unused]]
        const ssize_t written = ::write(fd_.get(), &one, sizeof one);
}

// One read of an eventfd returns and clears its whole counter, so any number of Set calls are
// undone by one Reset.
void WakeEvent::Reset() const {
    std::uint64_t count = 0;
    if (fd_) [[maybe_unused]]
        const ssize_t got = ::read(fd_.get(), &count, sizeof count);
}

// The result is the position in the original list, skipped entries counted: for {-1, 7, 9} with
// only 9 readable it is 2. When several are ready, the first in list order wins.
int WaitReadable(std::initializer_list<int> fds, int timeoutMs) {
    std::vector<pollfd> polled;
    std::vector<int> indexes;
    int index = 0;
    for (const int fd : fds) {
        if (fd >= 0) {
            polled.push_back(pollfd{fd, POLLIN, 0});
            indexes.push_back(index);
        }
        ++index;
    }
    if (polled.empty()) return -1;
    int ready;
    while ((ready = ::poll(polled.data(), polled.size(), timeoutMs)) < 0 && errno == EINTR) {}
    if (ready <= 0) return -1;
    for (std::size_t i = 0; i < polled.size(); ++i) {
        // revents also carries POLLHUP or POLLERR, so a hung-up or failed descriptor counts as
        // readable and its next read shows the end.
        if (polled[i].revents != 0) return indexes[i];
    }
    return -1;
}

bool LinkListener::Listen(const std::filesystem::path& file) {
    Close();
    sockaddr_un address;
    if (!FillAddress(file, address)) return false;
    struct stat info {};
    // A leftover socket file of this user is removed so bind can take the name; anything else
    // under the name is refused and left in place.
    if (::lstat(file.c_str(), &info) == 0) {
        if (!S_ISSOCK(info.st_mode) || info.st_uid != ::getuid()) return false;
        ::unlink(file.c_str());
    }
    UniqueFd fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    if (!fd) return false;
    if (::bind(fd.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) return false;
    ::chmod(file.c_str(), 0600);
    // A failed listen removes the file that bind just made; a failed bind returned before any file
    // of this call existed.
    if (::listen(fd.get(), 4) != 0) {
        ::unlink(file.c_str());
        return false;
    }
    fd_ = std::move(fd);
    file_ = file;
    return true;
}

UniqueFd LinkListener::Accept() const {
    if (!fd_) return {};
    // The listener is non-blocking, so with nothing pending accept4 fails and an empty descriptor
    // comes back; the accepted socket is blocking, its writes bounded by the send timeout.
    UniqueFd client(::accept4(fd_.get(), nullptr, nullptr, SOCK_CLOEXEC));
    if (!client || !PeerIsThisUser(client.get())) return {};
    SetSendTimeout(client.get());
    return client;
}

void LinkListener::Close() {
    if (!fd_) return;
    fd_.Reset();
    ::unlink(file_.c_str());
    file_.clear();
}

UniqueFd ConnectLink(const std::filesystem::path& file) {
    sockaddr_un address;
    if (!FillAddress(file, address)) return {};
    UniqueFd fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (!fd) return {};
    int result;
    while ((result = ::connect(fd.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address)) != 0 &&
           errno == EINTR) {}
    // The peer check runs before any byte is sent, so a listener of another user never receives a
    // command.
    if (result != 0 || !PeerIsThisUser(fd.get())) return {};
    SetSendTimeout(fd.get());
    return fd;
}

bool PeerIsThisUser(int fd, int* pid) {
    ucred credentials{};
    socklen_t size = sizeof credentials;
    if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &size) != 0) return false;
    if (pid) *pid = credentials.pid;
    return credentials.uid == ::getuid();
}

bool WriteAll(int fd, const std::string& bytes) {
    if (fd < 0) return false;
    std::size_t done = 0;
    while (done < bytes.size()) {
        // MSG_NOSIGNAL turns a closed peer into an EPIPE failure instead of a SIGPIPE; a send that
        // outlasts the send timeout also fails.
        const ssize_t written = ::send(fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return false;
        done += static_cast<std::size_t>(written);
    }
    return true;
}

bool SocketByteSource::ReadExact(void* data, std::size_t size) {
    auto* out = static_cast<char*>(data);
    std::size_t done = 0;
    while (done < size) {
        // Index 0 means the socket is ready; the wake event (1) or a time-out (-1) ends the read
        // as failed. The limit applies to each wait, so a slow but steady peer never trips it.
        if (WaitReadable({fd_, wakeFd_}, timeoutMs_) != 0) return false;
        const ssize_t got = ::recv(fd_, out + done, size - done, MSG_DONTWAIT);
        if (got < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        // recv returning 0 means the peer closed the connection.
        if (got <= 0) return false;
        done += static_cast<std::size_t>(got);
    }
    return true;
}

}  // namespace tw
