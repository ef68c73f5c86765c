// An SFTP session over libcurl (libssh2): password, key or both, the server's host key checked
// against a known-hosts file (a new host is added, a changed key refused). Remote paths use "/";
// one with a leading "/" is absolute, any other lies in the login's home folder.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "kit/text/StopCheck.h"
#include "kit/transfer/CurlEasy.h"
#include "kit/transfer/CurlSession.h"
#include "kit/transfer/TransferSettings.h"

namespace tw {

struct SftpSettings {
    std::string host;
    int port = 22;
    std::string user;
    std::string password;
    bool usePassword = true;
    std::filesystem::path privateKey;  // OpenSSH private key file
    bool useKey = false;
    std::string keyPassphrase;
    // Required: no host is trusted without it. True when the server's key (in the form the
    // SSH protocol sends it) may be trusted, else false with the reason.
    std::function<bool(const char* key, std::size_t keyLength, std::string& error)> hostKeyCheck;
    ProxySettings proxy;
    long connectTimeoutMs = 15000;
    long idleTimeoutMs = 15000;
};

class SftpClient final : public CurlSession<SftpSettings> {
public:
    explicit SftpClient(SftpSettings settings);
    ~SftpClient();

    // Connects, checks the host key, logs in and starts SFTP.
    bool Connect();
    void Disconnect();

    // True when `folder` exists and can be listed.
    bool OpenDir(const std::string& folder);
    bool CreateDir(const std::string& folder);
    // Stores `local` at `remotePath`; with `resume` the transfer goes on from the size the
    // server already holds. *sent receives the bytes this attempt sent.
    bool Upload(const std::filesystem::path& local, const std::string& remotePath, bool resume,
                std::uint64_t* sent = nullptr);
    std::optional<std::uint64_t> RemoteSize(const std::string& remotePath);

private:
    std::string Url(const std::string& path) const;
    void PrepareRequest() override;
    std::string FailureReason() const override;
    bool List(const std::string& folder, std::string* listing, bool namesOnly);
    static int OnHostKey(void* self, int keyType, const char* key, std::size_t keyLength);
    static std::size_t OnListing(char* data, std::size_t size, std::size_t count, void* target);

    bool keyReadable_ = false;
    std::string hostKeyError_;  // why the server's key was refused
};

}  // namespace tw
