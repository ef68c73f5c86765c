/*
 * Wraps an FTP client and an SFTP client behind the one RemoteTransfer interface, so a caller can
 * upload without knowing the protocol. The two factories turn a stored TFTPConnect into each
 * client's settings, converting wide text to UTF-8, and return an owned transfer object.
 * FtpTransfer lets the server's current folder resolve bare names. SftpTransfer keeps the entered
 * folder itself and prefixes it to every name given to Put and RemoteSize. Ready switches FTP to
 * binary mode and does nothing for SFTP.
 */
#include "execution/RemoteTransfer.h"

#include "engine/ssh/SshKnownHosts.h"
#include "kit/FtpClient.h"
#include "kit/SftpClient.h"
#include "platform/PathText.h"
#include "platform/TextCodec.h"
#include "stores/StorePaths.h"

namespace tw {

namespace {

// With the proxy off this returns default-constructed settings. Otherwise every text field of the
// proxy is converted to UTF-8 before the settings are built.
ProxySettings ProxyOf(const TFTPConnect& s) {
    if (!s.UseProxy) return {};
    const auto& p = s.ProxyServer;
    return MakeProxySettings(p.ProxyType, p.AuthenticationMethod, WideToUtf8(p.Domain), WideToUtf8(p.Host), p.Port,
                             WideToUtf8(p.Username), WideToUtf8(p.Password));
}

// FTP enters the folder on the server, so names stay bare.
class FtpTransfer final : public RemoteTransfer {
public:
    explicit FtpTransfer(FtpSettings settings) : client_(std::move(settings)) {}

    void SetStopCheck(StopCheck stop) override { client_.SetStopCheck(std::move(stop)); }
    bool Connect() override { return client_.Connect(); }
    bool EnterFolder(const std::string& folder) override { return client_.ChangeDir(folder); }
    void CreateDir(const std::string& level) override { client_.CreateDir(level); }
    bool Ready() override { return client_.SetBinary(); }
    bool Put(const std::filesystem::path& local, const std::string& remoteName, bool resume,
             std::uint64_t* sent) override {
        return client_.Put(local, remoteName, resume, sent);
    }
    std::optional<std::uint64_t> RemoteSize(const std::string& remoteName) override {
        return client_.RemoteSize(remoteName);
    }
    bool IsConnected() const override { return client_.IsConnected(); }
    void Disconnect() override { client_.Disconnect(); }
    std::string LastError() const override { return client_.LastError(); }
    const char* Protocol() const override { return "FTP"; }

private:
    FtpClient client_;
};

// SFTP has no current folder: names are joined to the folder entered. A leading "/" makes a
// path absolute; no folder at all ("/") is the login's own.
class SftpTransfer final : public RemoteTransfer {
public:
    explicit SftpTransfer(SftpSettings settings) : client_(std::move(settings)) {}

    void SetStopCheck(StopCheck stop) override { client_.SetStopCheck(std::move(stop)); }
    bool Connect() override { return client_.Connect(); }
    bool EnterFolder(const std::string& folder) override {
        // The folder is stored before it is opened, so a later Put joins names to it even when
        // OpenDir fails.
        folder_ = folder == "/" ? std::string() : folder;
        return client_.OpenDir(folder_);
    }
    void CreateDir(const std::string& level) override { client_.CreateDir(level); }
    // There is no transfer mode to set, so this always reports success.
    bool Ready() override { return true; }
    bool Put(const std::filesystem::path& local, const std::string& remoteName, bool resume,
             std::uint64_t* sent) override {
        // The name is appended to folder_ with no separator added, so a folder "up/" and a name
        // "a.zip" give "up/a.zip".
        return client_.Upload(local, folder_ + remoteName, resume, sent);
    }
    std::optional<std::uint64_t> RemoteSize(const std::string& remoteName) override {
        return client_.RemoteSize(folder_ + remoteName);
    }
    bool IsConnected() const override { return client_.IsConnected(); }
    void Disconnect() override { client_.Disconnect(); }
    std::string LastError() const override { return client_.LastError(); }
    const char* Protocol() const override { return "SFTP"; }

private:
    SftpClient client_;
    std::string folder_;
};

}  // namespace

std::unique_ptr<RemoteTransfer> MakeFtpTransfer(const TFTPConnect& settings, const std::filesystem::path& trusted) {
    FtpSettings s;
    s.host = WideToUtf8(settings.Host);
    s.port = settings.Port;
    s.user = WideToUtf8(settings.Username);
    s.password = WideToUtf8(settings.Password);
    // Protocol 1 selects implicit TLS and 2 explicit TLS. Any other value, including an unexpected
    // one, gives plain FTP.
    s.tls = settings.Protocol == 1 ? FtpTls::Implicit : settings.Protocol == 2 ? FtpTls::Explicit : FtpTls::None;
    // Only ConnectType 1 selects active mode; every other value is passive.
    s.passive = settings.ConnectType != 1;
    s.proxy = ProxyOf(settings);
    // The trusted path is handed to the client as an extra CA file for certificate checks.
    s.trust.extraCaFile = trusted;
    return std::make_unique<FtpTransfer>(std::move(s));
}

std::unique_ptr<RemoteTransfer> MakeSftpTransfer(const TFTPConnect& settings) {
    SftpSettings s;
    s.host = WideToUtf8(settings.Host);
    s.port = settings.Port;
    s.user = WideToUtf8(settings.Username);
    // FTPType 1 uses the key only, 2 the password only and 3 both. Any other value enables neither
    // method.
    s.usePassword = settings.FTPType == 2 || settings.FTPType == 3;
    s.useKey = settings.FTPType == 1 || settings.FTPType == 3;
    s.password = WideToUtf8(settings.Password);
    s.privateKey = WideToPath(settings.PrivateKey);
    // With both methods the password also opens a key that has a pass phrase.
    if (settings.FTPType == 3) s.keyPassphrase = s.password;
    // The same file that the SSH tunnel of server connections checks host keys against.
    s.hostKeyCheck = [host = s.host, port = s.port, file = KnownHostsFile()](const char* key, std::size_t keyLength,
                                                                             std::string& error) {
        // The lambda holds its own copies of host, port and the known-hosts path. The host is
        // accepted only when CheckSshHostKeyBlob returns 0.
        return CheckSshHostKeyBlob(key, keyLength, host, port, file, error) == 0;
    };
    s.proxy = ProxyOf(settings);
    // The connect timeout and the idle timeout are both fixed at 15 seconds.
    s.connectTimeoutMs = 15000;
    s.idleTimeoutMs = 15000;
    return std::make_unique<SftpTransfer>(std::move(s));
}

}  // namespace tw
