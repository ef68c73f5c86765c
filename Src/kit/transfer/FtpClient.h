// An FTP session over libcurl: plain, implicit TLS or explicit AUTH TLS, passive or active,
// through an optional proxy. The connection stays open between the calls (curl keeps it).
// Remote folders are relative to the login folder and use "/".
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "kit/text/StopCheck.h"
#include "kit/transfer/CurlEasy.h"
#include "kit/transfer/CurlSession.h"
#include "kit/transfer/TransferSettings.h"

namespace tw {

enum class FtpTls { None, Implicit, Explicit };

struct FtpSettings {
    std::string host;
    int port = 21;
    std::string user;
    std::string password;
    FtpTls tls = FtpTls::None;
    bool passive = true;
    ProxySettings proxy;
    TlsTrust trust;
    long connectTimeoutSeconds = 30;
};

class FtpClient final : public CurlSession<FtpSettings> {
public:
    explicit FtpClient(FtpSettings settings);
    ~FtpClient();

    bool Connect();
    void Disconnect();

    // Makes `folder` the current folder when it exists.
    bool ChangeDir(const std::string& folder);
    bool CreateDir(const std::string& folder);
    // Transfers are binary; true while connected.
    bool SetBinary();

    // Stores `local` as `remoteName` in the current folder. With `resume` the transfer goes on
    // from the size the server already holds. *sent receives the bytes this attempt sent.
    bool Put(const std::filesystem::path& local, const std::string& remoteName, bool resume,
             std::uint64_t* sent = nullptr);
    // The size of a file in the current folder, as the server reports it.
    std::optional<std::uint64_t> RemoteSize(const std::string& remoteName);

private:
    std::string Url(const std::string& path) const;
    void PrepareRequest() override;

    std::string folder_;  // current folder, "" or ending with "/"
};

}  // namespace tw
