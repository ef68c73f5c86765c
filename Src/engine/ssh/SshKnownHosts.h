// The SSH servers this program has met, in an OpenSSH known-hosts file: a host seen for the
// first time is recorded, a host that shows any other key than one recorded for it (of
// whatever type) is refused.
#pragma once

#include <libssh2.h>

#include <filesystem>
#include <string>

namespace tw {

// Checks the key the server of `host`:`port` showed on `session` against `file`: a known key
// passes, an unknown host is recorded, a different key is refused with its fingerprint.
// 0, or -1 with the reason in `error`.
int CheckSshHostKey(LIBSSH2_SESSION* session, const std::string& host, int port, const std::filesystem::path& file,
                    std::string& error);
// The same for a key in the form the SSH protocol sends it (its type name first), as a
// transfer library hands it over.
int CheckSshHostKeyBlob(const char* key, std::size_t keyLength, const std::string& host, int port,
                        const std::filesystem::path& file, std::string& error);

}  // namespace tw
