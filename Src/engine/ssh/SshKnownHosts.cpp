#include "engine/ssh/SshKnownHosts.h"

#include <mutex>
#include <system_error>

#include "core/files/AtomicFile.h"
#include "kit/transfer/SshKnownHostsFile.h"
#include "platform/NoDestructor.h"

namespace tw {
namespace {

// Tunnels of several engines may meet a new host at once: one read-change-write at a time.
std::mutex& FileLock() {
    static NoDestructor<std::mutex> lock;
    return lock.get();
}

bool WriteEntries(const SshKnownHostsFile& hosts, const std::filesystem::path& file) {
    std::string text;
    if (!hosts.Text(text)) return false;
    std::error_code ec;
    std::filesystem::create_directories(file.parent_path(), ec);
    return WriteFileAtomically(file, text);
}

}  // namespace

int CheckSshHostKey(LIBSSH2_SESSION* session, const std::string& host, int port, const std::filesystem::path& file,
                    std::string& error) {
    std::size_t keyLength = 0;
    int keyType = 0;
    const char* key = libssh2_session_hostkey(session, &keyLength, &keyType);
    return CheckSshHostKeyBlob(key, keyLength, host, port, file, error);
}

int CheckSshHostKeyBlob(const char* key, std::size_t keyLength, const std::string& host, int port,
                        const std::filesystem::path& file, std::string& error) {
    if (!key || SshHostKeyTypeOf(key, keyLength) == LIBSSH2_HOSTKEY_TYPE_UNKNOWN) {
        error = "The SSH server " + host + " showed no host key of a known type.";
        return -1;
    }
    if (file.empty()) {
        error = "No known-hosts file is set, so the host key of " + host + " cannot be checked.";
        return -1;
    }

    const std::lock_guard lock(FileLock());
    SshKnownHostsFile hosts;
    if (!hosts.Read(file)) {
        error = "The known-hosts file " + file.string() + " cannot be read, so the host key of " + host +
                " cannot be checked.";
        return -1;
    }
    const std::string name = KnownHostEntryName(host, port);
    switch (hosts.Check(host, port, key, keyLength)) {
        case KnownHostMatch::Match:
            return 0;
        case KnownHostMatch::NotFound:
            break;
        case KnownHostMatch::Mismatch:
            error = "The host key of " + name + " has changed: the server showed " + SshKeyFingerprint(key, keyLength) +
                    ", which differs from the key recorded in " + file.string() +
                    ". The connection was refused; remove the old entry only if the change is expected.";
            return -1;
        default:
            error = "The host key of " + host + " could not be checked.";
            return -1;
    }
    if (!hosts.Add(host, port, key, keyLength) || !WriteEntries(hosts, file)) {
        error = "The host key of " + name + " could not be recorded in " + file.string() + ".";
        return -1;
    }
    return 0;
}

}  // namespace tw
