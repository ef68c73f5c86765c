// What can be told about a private key file without its pass phrase.
#pragma once

#include <string_view>

namespace tw {

// True when the text is an RSA private key: a PEM "RSA PRIVATE KEY", or an OpenSSH key whose
// (unencrypted) public part is of type "ssh-rsa".
bool IsRsaPrivateKey(std::string_view text);

}  // namespace tw
