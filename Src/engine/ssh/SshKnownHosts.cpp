#include "engine/ssh/SshKnownHosts.h"

#include <openssl/evp.h>

#include <memory>
#include <mutex>
#include <system_error>
#include <vector>

#include "core/AtomicFile.h"
#include "core/ProgramGlobals.h"

namespace tw {
namespace {

struct KnownHostsFree {
    void operator()(LIBSSH2_KNOWNHOSTS* hosts) const { libssh2_knownhost_free(hosts); }
};
using KnownHosts = std::unique_ptr<LIBSSH2_KNOWNHOSTS, KnownHostsFree>;

// Tunnels of several engines may meet a new host at once: one read-change-write at a time.
std::mutex& FileLock() {
    static std::mutex lock;
    return lock;
}

int KeyTypeBits(int hostKeyType) {
    switch (hostKeyType) {
        case LIBSSH2_HOSTKEY_TYPE_RSA: return LIBSSH2_KNOWNHOST_KEY_SSHRSA;
        case LIBSSH2_HOSTKEY_TYPE_DSS: return LIBSSH2_KNOWNHOST_KEY_SSHDSS;
        case LIBSSH2_HOSTKEY_TYPE_ECDSA_256: return LIBSSH2_KNOWNHOST_KEY_ECDSA_256;
        case LIBSSH2_HOSTKEY_TYPE_ECDSA_384: return LIBSSH2_KNOWNHOST_KEY_ECDSA_384;
        case LIBSSH2_HOSTKEY_TYPE_ECDSA_521: return LIBSSH2_KNOWNHOST_KEY_ECDSA_521;
        case LIBSSH2_HOSTKEY_TYPE_ED25519: return LIBSSH2_KNOWNHOST_KEY_ED25519;
        default: return 0;
    }
}

// The name OpenSSH writes for a host: the port goes into the name unless it is 22.
std::string EntryName(const std::string& host, int port) {
    if (port == 22) return host;
    return "[" + host + "]:" + std::to_string(port);
}

bool ReadEntries(LIBSSH2_KNOWNHOSTS* hosts, const std::filesystem::path& file) {
    std::error_code ec;
    if (!std::filesystem::exists(file, ec)) return !ec;
    return libssh2_knownhost_readfile(hosts, file.c_str(), LIBSSH2_KNOWNHOST_FILE_OPENSSH) >= 0;
}

bool WriteEntries(LIBSSH2_KNOWNHOSTS* hosts, const std::filesystem::path& file) {
    std::string text;
    std::vector<char> line(8192);
    libssh2_knownhost* previous = nullptr;
    libssh2_knownhost* entry = nullptr;
    while (libssh2_knownhost_get(hosts, &entry, previous) == 0) {
        std::size_t length = 0;
        if (libssh2_knownhost_writeline(hosts, entry, line.data(), line.size(), &length,
                                        LIBSSH2_KNOWNHOST_FILE_OPENSSH) != 0)
            return false;
        text.append(line.data(), length);
        previous = entry;
    }
    std::error_code ec;
    std::filesystem::create_directories(file.parent_path(), ec);
    return WriteFileAtomically(file, text);
}

}  // namespace

std::filesystem::path DefaultKnownHostsPath() {
    // Without a data folder there is no file to trust: never one in the working folder.
    if (g_DataFolder.empty()) return {};
    return std::filesystem::path(g_DataFolder) / "known_hosts";
}

std::string SshHostKeyFingerprint(LIBSSH2_SESSION* session) {
    const char* hash = libssh2_hostkey_hash(session, LIBSSH2_HOSTKEY_HASH_SHA256);
    if (!hash) return {};
    unsigned char encoded[64] = {};
    const int length = EVP_EncodeBlock(encoded, reinterpret_cast<const unsigned char*>(hash), 32);
    std::string text(reinterpret_cast<const char*>(encoded), static_cast<std::size_t>(length));
    while (!text.empty() && text.back() == '=') text.pop_back();
    return "SHA256:" + text;
}

int CheckSshHostKey(LIBSSH2_SESSION* session, const std::string& host, int port, const std::filesystem::path& file,
                    std::string& error) {
    std::size_t keyLength = 0;
    int keyType = 0;
    const char* key = libssh2_session_hostkey(session, &keyLength, &keyType);
    const int typeBits = KeyTypeBits(keyType);
    if (!key || typeBits == 0) {
        error = "The SSH server " + host + " showed no host key of a known type.";
        return -1;
    }
    if (file.empty()) {
        error = "No known-hosts file is set, so the host key of " + host + " cannot be checked.";
        return -1;
    }
    const int format = LIBSSH2_KNOWNHOST_TYPE_PLAIN | LIBSSH2_KNOWNHOST_KEYENC_RAW | typeBits;

    const std::lock_guard lock(FileLock());
    const KnownHosts hosts(libssh2_knownhost_init(session));
    if (!hosts) {
        error = "The known-hosts list could not be prepared.";
        return -1;
    }
    if (!ReadEntries(hosts.get(), file)) {
        error = "The known-hosts file " + file.string() + " cannot be read, so the host key of " + host +
                " cannot be checked.";
        return -1;
    }
    switch (libssh2_knownhost_checkp(hosts.get(), host.c_str(), port, key, keyLength, format, nullptr)) {
        case LIBSSH2_KNOWNHOST_CHECK_MATCH: return 0;
        case LIBSSH2_KNOWNHOST_CHECK_NOTFOUND: break;
        case LIBSSH2_KNOWNHOST_CHECK_MISMATCH:
            error = "The host key of " + EntryName(host, port) + " has changed: the server showed " +
                    SshHostKeyFingerprint(session) + ", which differs from the key recorded in " + file.string() +
                    ". The connection was refused; remove the old entry only if the change is expected.";
            return -1;
        default:
            error = "The host key of " + host + " could not be checked.";
            return -1;
    }
    const std::string name = EntryName(host, port);
    if (libssh2_knownhost_addc(hosts.get(), name.c_str(), nullptr, key, keyLength, nullptr, 0, format, nullptr) != 0 ||
        !WriteEntries(hosts.get(), file)) {
        error = "The host key of " + name + " could not be recorded in " + file.string() + ".";
        return -1;
    }
    return 0;
}

}  // namespace tw
