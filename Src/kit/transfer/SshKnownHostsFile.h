// An OpenSSH known-hosts file read through libssh2. A host's key is checked against every key
// recorded for it, whatever their types: a server that shows a key of another type than the
// recorded one is a changed host, never a new one.
#pragma once

#include <libssh2.h>

#include <cstddef>
#include <filesystem>
#include <memory>
#include <string>

namespace tw {

enum class KnownHostMatch { Match, NotFound, Mismatch, Failure };

class SshKnownHostsFile {
public:
    SshKnownHostsFile();
    ~SshKnownHostsFile();
    SshKnownHostsFile(const SshKnownHostsFile&) = delete;
    SshKnownHostsFile& operator=(const SshKnownHostsFile&) = delete;

    // False when the list cannot be prepared or the file exists and cannot be read; a
    // missing file is an empty list.
    bool Read(const std::filesystem::path& file);
    // Match: one of the host's keys is this one. NotFound: no key at all is recorded for the
    // host. Mismatch: keys are recorded for the host, and none is this one.
    KnownHostMatch Check(const std::string& host, int port, const char* key, std::size_t keyLength) const;
    // Records the key under the name OpenSSH uses for host and port.
    bool Add(const std::string& host, int port, const char* key, std::size_t keyLength);
    // The whole list as the lines of a known-hosts file.
    bool Text(std::string& text) const;

private:
    struct SessionFree {
        void operator()(LIBSSH2_SESSION* session) const;
    };
    struct HostsFree {
        void operator()(LIBSSH2_KNOWNHOSTS* hosts) const;
    };
    // The list needs a session; this one never connects.
    std::unique_ptr<LIBSSH2_SESSION, SessionFree> session_;
    std::unique_ptr<LIBSSH2_KNOWNHOSTS, HostsFree> hosts_;
};

// The name OpenSSH writes for a host: the port goes into the name unless it is 22.
std::string KnownHostEntryName(const std::string& host, int port);

// The LIBSSH2_HOSTKEY_TYPE_* of a key in the form the SSH protocol sends it, from the type
// name it starts with; LIBSSH2_HOSTKEY_TYPE_UNKNOWN for any other.
int SshHostKeyTypeOf(const char* key, std::size_t keyLength);

// "SHA256:" and the unpadded base64 of the SHA-256 of a raw host key, as OpenSSH shows it.
std::string SshKeyFingerprint(const char* key, std::size_t keyLength);

}  // namespace tw
