/*
 * Wraps a libssh2 known-hosts list, which libssh2 ties to a session; that session is created only
 * to hold the list. Read loads an OpenSSH file, Check and Add compare and record raw host keys as
 * the server sends them, and Text renders the list as OpenSSH lines. Add takes the entry's
 * key-type bits from the type name inside the key blob, through SshHostKeyTypeOf and KeyTypeBits.
 */
#include "kit/transfer/SshKnownHostsFile.h"

#include <openssl/evp.h>
#include <openssl/sha.h>

#include <string_view>
#include <system_error>
#include <vector>

namespace tw {
namespace {

// Known-host key-type bits for a LIBSSH2_HOSTKEY_TYPE_* value; 0 for any other, which Add takes as
// a refusal.
int KeyTypeBits(int hostKeyType) {
    switch (hostKeyType) {
        case LIBSSH2_HOSTKEY_TYPE_RSA:
            return LIBSSH2_KNOWNHOST_KEY_SSHRSA;
        case LIBSSH2_HOSTKEY_TYPE_DSS:
            return LIBSSH2_KNOWNHOST_KEY_SSHDSS;
        case LIBSSH2_HOSTKEY_TYPE_ECDSA_256:
            return LIBSSH2_KNOWNHOST_KEY_ECDSA_256;
        case LIBSSH2_HOSTKEY_TYPE_ECDSA_384:
            return LIBSSH2_KNOWNHOST_KEY_ECDSA_384;
        case LIBSSH2_HOSTKEY_TYPE_ECDSA_521:
            return LIBSSH2_KNOWNHOST_KEY_ECDSA_521;
        case LIBSSH2_HOSTKEY_TYPE_ED25519:
            return LIBSSH2_KNOWNHOST_KEY_ED25519;
        default:
            return 0;
    }
}

}  // namespace

void SshKnownHostsFile::SessionFree::operator()(LIBSSH2_SESSION* session) const { libssh2_session_free(session); }

void SshKnownHostsFile::HostsFree::operator()(LIBSSH2_KNOWNHOSTS* hosts) const { libssh2_knownhost_free(hosts); }

// If the session cannot be made, hosts_ stays empty and every method answers false or Failure.
SshKnownHostsFile::SshKnownHostsFile() : session_(libssh2_session_init()) {
    if (session_) hosts_.reset(libssh2_knownhost_init(session_.get()));
}

SshKnownHostsFile::~SshKnownHostsFile() {
    hosts_.reset();  // before the session it belongs to
}

bool SshKnownHostsFile::Read(const std::filesystem::path& file) {
    if (!hosts_) return false;
    std::error_code ec;
    // A missing file counts as read with an empty list; only an error while checking for it gives
    // false.
    if (!std::filesystem::exists(file, ec)) return !ec;
    // readfile returns the number of entries loaded or a negative error, so an empty file
    // succeeds.
    return libssh2_knownhost_readfile(hosts_.get(), file.c_str(), LIBSSH2_KNOWNHOST_FILE_OPENSSH) >= 0;
}

KnownHostMatch SshKnownHostsFile::Check(const std::string& host, int port, const char* key,
                                        std::size_t keyLength) const {
    if (!hosts_ || !key) return KnownHostMatch::Failure;
    // No key type in the mask: the key is compared with the host's keys of every type. With
    // its type, a host recorded with an ECDSA key would count as unknown to a server that
    // shows only an ed25519 one, and that key would be trusted and recorded.
    const int anyType = LIBSSH2_KNOWNHOST_TYPE_PLAIN | LIBSSH2_KNOWNHOST_KEYENC_RAW;
    switch (libssh2_knownhost_checkp(hosts_.get(), host.c_str(), port, key, keyLength, anyType, nullptr)) {
        case LIBSSH2_KNOWNHOST_CHECK_MATCH:
            return KnownHostMatch::Match;
        case LIBSSH2_KNOWNHOST_CHECK_NOTFOUND:
            return KnownHostMatch::NotFound;
        case LIBSSH2_KNOWNHOST_CHECK_MISMATCH:
            return KnownHostMatch::Mismatch;
        default:
            return KnownHostMatch::Failure;
    }
}

bool SshKnownHostsFile::Add(const std::string& host, int port, const char* key, std::size_t keyLength) {
    // A key whose type name is none of the six known gives typeBits 0, so nothing is added.
    const int typeBits = KeyTypeBits(SshHostKeyTypeOf(key, keyLength));
    if (!hosts_ || typeBits == 0) return false;
    const int format = LIBSSH2_KNOWNHOST_TYPE_PLAIN | LIBSSH2_KNOWNHOST_KEYENC_RAW | typeBits;
    const std::string name = KnownHostEntryName(host, port);
    // The name is stored plain, not hashed, with no salt or comment; addc returns 0 on success.
    return libssh2_knownhost_addc(hosts_.get(), name.c_str(), nullptr, key, keyLength, nullptr, 0, format, nullptr) ==
           0;
}

bool SshKnownHostsFile::Text(std::string& text) const {
    text.clear();
    if (!hosts_) return false;
    std::vector<char> line(8192);
    libssh2_knownhost* previous = nullptr;
    libssh2_knownhost* entry = nullptr;
    // A null previous starts at the first entry; get returns 1 after the last, and any nonzero
    // result ends the loop.
    while (libssh2_knownhost_get(hosts_.get(), &entry, previous) == 0) {
        std::size_t length = 0;
        // A nonzero result, such as a line longer than the 8192-byte buffer, ends with false and
        // the text built so far.
        if (libssh2_knownhost_writeline(hosts_.get(), entry, line.data(), line.size(), &length,
                                        LIBSSH2_KNOWNHOST_FILE_OPENSSH) != 0)
            return false;
        text.append(line.data(), length);
        previous = entry;
    }
    return true;
}

int SshHostKeyTypeOf(const char* key, std::size_t keyLength) {
    if (!key || keyLength < 4) return LIBSSH2_HOSTKEY_TYPE_UNKNOWN;
    const auto* bytes = reinterpret_cast<const unsigned char*>(key);
    // The blob starts with a big-endian 32-bit name length: for ssh-rsa the first four bytes are
    // 00 00 00 07, giving 7.
    const std::size_t nameLength =
        std::size_t{bytes[0]} << 24 | std::size_t{bytes[1]} << 16 | std::size_t{bytes[2]} << 8 | std::size_t{bytes[3]};
    // keyLength - 4 cannot wrap, since keyLength is at least 4 here.
    if (nameLength > keyLength - 4) return LIBSSH2_HOSTKEY_TYPE_UNKNOWN;
    const std::string_view name(key + 4, nameLength);
    if (name == "ssh-rsa") return LIBSSH2_HOSTKEY_TYPE_RSA;
    if (name == "ssh-dss") return LIBSSH2_HOSTKEY_TYPE_DSS;
    if (name == "ecdsa-sha2-nistp256") return LIBSSH2_HOSTKEY_TYPE_ECDSA_256;
    if (name == "ecdsa-sha2-nistp384") return LIBSSH2_HOSTKEY_TYPE_ECDSA_384;
    if (name == "ecdsa-sha2-nistp521") return LIBSSH2_HOSTKEY_TYPE_ECDSA_521;
    if (name == "ssh-ed25519") return LIBSSH2_HOSTKEY_TYPE_ED25519;
    return LIBSSH2_HOSTKEY_TYPE_UNKNOWN;
}

std::string KnownHostEntryName(const std::string& host, int port) {
    if (port == 22) return host;
    return "[" + host + "]:" + std::to_string(port);
}

std::string SshKeyFingerprint(const char* key, std::size_t keyLength) {
    unsigned char digest[SHA256_DIGEST_LENGTH] = {};
    unsigned int digestLength = 0;
    if (!key || EVP_Digest(key, keyLength, digest, &digestLength, EVP_sha256(), nullptr) != 1) return {};
    unsigned char encoded[64] = {};
    // The 32-byte digest encodes to 44 characters ending in one '=', inside the 64-byte buffer;
    // the loop strips it, leaving 43.
    const int length = EVP_EncodeBlock(encoded, digest, static_cast<int>(digestLength));
    std::string text(reinterpret_cast<const char*>(encoded), static_cast<std::size_t>(length));
    while (!text.empty() && text.back() == '=') text.pop_back();
    return "SHA256:" + text;
}

}  // namespace tw
