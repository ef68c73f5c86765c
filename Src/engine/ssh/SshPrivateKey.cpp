#include "engine/ssh/SshPrivateKey.h"

#include <cstdint>
#include <string>
#include <vector>

#include "kit/text/Base64.h"

namespace tw {
namespace {

constexpr std::string_view kOpenSshBegin = "-----BEGIN OPENSSH PRIVATE KEY-----";
constexpr std::string_view kOpenSshEnd = "-----END OPENSSH PRIVATE KEY-----";
constexpr std::string_view kMagic{"openssh-key-v1\0", 15};

// Reads the SSH wire strings of an OpenSSH key blob in turn.
class BlobReader {
public:
    explicit BlobReader(std::string_view blob) : rest_(blob) {}
    bool Skip(std::size_t count) {
        if (rest_.size() < count) return false;
        rest_.remove_prefix(count);
        return true;
    }
    bool ReadString(std::string_view& out) {
        if (rest_.size() < 4) return false;
        const auto* p = reinterpret_cast<const unsigned char*>(rest_.data());
        const std::uint32_t length = (std::uint32_t{p[0]} << 24) | (p[1] << 16) | (p[2] << 8) | p[3];
        if (rest_.size() - 4 < length) return false;
        out = rest_.substr(4, length);
        rest_.remove_prefix(4 + length);
        return true;
    }

private:
    std::string_view rest_;
};

bool IsRsaOpenSshKey(std::string_view text) {
    const auto begin = text.find(kOpenSshBegin);
    const auto end = text.find(kOpenSshEnd);
    if (begin == std::string_view::npos || end == std::string_view::npos || end < begin) return false;
    const std::size_t start = begin + kOpenSshBegin.size();
    const std::string blob = DecodeBase64(text.substr(start, end - start)).value_or(std::string());
    if (blob.compare(0, kMagic.size(), kMagic) != 0) return false;
    BlobReader reader(std::string_view(blob).substr(kMagic.size()));
    std::string_view cipher, kdf, kdfOptions, publicKey, keyType;
    if (!reader.ReadString(cipher) || !reader.ReadString(kdf) || !reader.ReadString(kdfOptions) || !reader.Skip(4) ||
        !reader.ReadString(publicKey))
        return false;
    BlobReader keyReader(publicKey);
    return keyReader.ReadString(keyType) && keyType == "ssh-rsa";
}

}  // namespace

bool IsRsaPrivateKey(std::string_view text) {
    return text.find("-----BEGIN RSA PRIVATE KEY-----") != std::string_view::npos || IsRsaOpenSshKey(text);
}

}  // namespace tw
