/*
 * Hides the difference between FTP/FTPS and SFTP uploads behind RemoteTransfer. ProtocolOf reads
 * the stored FTPType and Protocol numbers. MakeTransfer then builds either an FtpTransfer around
 * FtpClient or an SftpTransfer around SftpClient. A caller connects, enters a folder, calls Ready
 * and then uploads by bare name; each wrapper maps these steps to its client. ProtocolName and
 * ServerKindName give display names.
 */
#include "execution/delivery/RemoteTransfer.h"

#include "engine/ssh/SshKnownHosts.h"
#include "kit/transfer/FtpClient.h"
#include "kit/transfer/SftpClient.h"
#include "platform/PathText.h"
#include "platform/TextCodec.h"
#include "stores/StorePaths.h"

namespace tw {

namespace {

// The stored kinds of FTPType.
constexpr int kStoredFtp = 0;
// Values 1 to 3 choose how an SFTP login authenticates.
constexpr int kStoredSftpKey = 1;
constexpr int kStoredSftpPassword = 2;
constexpr int kStoredSftpKeyAndPassword = 3;
// The stored TLS of an FTP server (Protocol).
constexpr int kStoredImplicitTls = 1;
constexpr int kStoredExplicitTls = 2;

// Plain FTP, and SFTP, which does not use this setting, both map to no TLS.
FtpTls TlsOf(TransferProtocol protocol) {
    switch (protocol) {
        case TransferProtocol::FtpsImplicit:
            return FtpTls::Implicit;
        case TransferProtocol::FtpsExplicit:
            return FtpTls::Explicit;
        case TransferProtocol::Ftp:
        case TransferProtocol::Sftp:
            break;
    }
    return FtpTls::None;
}

// An empty setting means no proxy when the connection does not use one.
ProxySettings ProxyOf(const TFTPConnect& s) {
    if (!s.UseProxy) return {};
    const auto& p = s.ProxyServer;
    return MakeProxySettings(p.ProxyType, p.AuthenticationMethod, WideToUtf8(p.Domain), WideToUtf8(p.Host), p.Port,
                             WideToUtf8(p.Username), WideToUtf8(p.Password));
}

// FTP enters the folder on the server, so names stay bare.
class FtpTransfer final : public RemoteTransfer {
public:
    FtpTransfer(FtpSettings settings, TransferProtocol protocol) : client_(std::move(settings)), protocol_(protocol) {}

    void SetStopCheck(StopCheck stop) override { client_.SetStopCheck(std::move(stop)); }
    bool Connect() override { return client_.Connect(); }
    bool EnterFolder(const std::string& folder) override { return client_.ChangeDir(folder); }
    void CreateDir(const std::string& level) override { client_.CreateDir(level); }
    // Switches the FTP session to binary mode, so files are sent byte for byte.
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
    TransferProtocol Protocol() const override { return protocol_; }

private:
    FtpClient client_;
    TransferProtocol protocol_;
};

// SFTP has no current folder: names are joined to the folder entered. A leading "/" makes a
// path absolute; no folder at all ("/") is the login's own.
class SftpTransfer final : public RemoteTransfer {
public:
    explicit SftpTransfer(SftpSettings settings) : client_(std::move(settings)) {}

    void SetStopCheck(StopCheck stop) override { client_.SetStopCheck(std::move(stop)); }
    bool Connect() override { return client_.Connect(); }
    bool EnterFolder(const std::string& folder) override {
        // The folder is kept as the prefix of every later name.
        folder_ = folder == "/" ? std::string() : folder;
        return client_.OpenDir(folder_);
    }
    void CreateDir(const std::string& level) override { client_.CreateDir(level); }
    bool Ready() override { return true; }
    bool Put(const std::filesystem::path& local, const std::string& remoteName, bool resume,
             std::uint64_t* sent) override {
        // Names are joined with no separator added, so "up/" and "a.zip" give "up/a.zip".
        return client_.Upload(local, folder_ + remoteName, resume, sent);
    }
    std::optional<std::uint64_t> RemoteSize(const std::string& remoteName) override {
        return client_.RemoteSize(folder_ + remoteName);
    }
    bool IsConnected() const override { return client_.IsConnected(); }
    void Disconnect() override { client_.Disconnect(); }
    std::string LastError() const override { return client_.LastError(); }
    TransferProtocol Protocol() const override { return TransferProtocol::Sftp; }

private:
    SftpClient client_;
    std::string folder_;
};

}  // namespace

TransferProtocol ProtocolOf(const TFTPConnect& settings) {
    // Any FTPType other than 0 means SFTP, including unknown values, and any Protocol other than 1
    // or 2 means plain FTP.
    if (settings.FTPType != kStoredFtp) return TransferProtocol::Sftp;
    if (settings.Protocol == kStoredImplicitTls) return TransferProtocol::FtpsImplicit;
    if (settings.Protocol == kStoredExplicitTls) return TransferProtocol::FtpsExplicit;
    return TransferProtocol::Ftp;
}

// For an FTPType outside 1 to 3 there is no login kind; ConfigureSftp then sets neither password
// nor key.
std::optional<SftpLogin> SftpLoginOf(const TFTPConnect& settings) {
    switch (settings.FTPType) {
        case kStoredSftpKey:
            return SftpLogin::Key;
        case kStoredSftpPassword:
            return SftpLogin::Password;
        case kStoredSftpKeyAndPassword:
            return SftpLogin::KeyAndPassword;
        default:
            return std::nullopt;
    }
}

// Both FTPS kinds display as "FTPS"; a value outside the enum falls back to "FTP".
const wchar_t* ProtocolName(TransferProtocol protocol) {
    switch (protocol) {
        case TransferProtocol::Ftp:
            return L"FTP";
        case TransferProtocol::FtpsImplicit:
        case TransferProtocol::FtpsExplicit:
            return L"FTPS";
        case TransferProtocol::Sftp:
            return L"SFTP";
    }
    return L"FTP";
}

// Unlike ProtocolName, this groups FTPS with FTP and returns narrow text.
const char* ServerKindName(TransferProtocol protocol) {
    switch (protocol) {
        case TransferProtocol::Ftp:
        case TransferProtocol::FtpsImplicit:
        case TransferProtocol::FtpsExplicit:
            return "FTP";
        case TransferProtocol::Sftp:
            return "SFTP";
    }
    return "FTP";
}

std::unique_ptr<RemoteTransfer> MakeTransfer(const TFTPConnect& settings, const std::filesystem::path& trusted) {
    const TransferProtocol protocol = ProtocolOf(settings);
    switch (protocol) {
        case TransferProtocol::Ftp:
        case TransferProtocol::FtpsImplicit:
        case TransferProtocol::FtpsExplicit:
            return ConfigureFtp(settings, protocol, trusted);
        case TransferProtocol::Sftp:
            return ConfigureSftp(settings, SftpLoginOf(settings));
    }
    // Reached only for a value outside the enum; it is then treated as plain FTP.
    return ConfigureFtp(settings, TransferProtocol::Ftp, trusted);
}

std::unique_ptr<RemoteTransfer> ConfigureFtp(const TFTPConnect& settings, TransferProtocol protocol,
                                             const std::filesystem::path& trusted) {
    FtpSettings s;
    s.host = WideToUtf8(settings.Host);
    s.port = settings.Port;
    s.user = WideToUtf8(settings.Username);
    s.password = WideToUtf8(settings.Password);
    s.tls = TlsOf(protocol);
    // Passive mode unless ConnectType is 1.
    s.passive = settings.ConnectType != 1;
    s.proxy = ProxyOf(settings);
    s.trust.extraCaFile = trusted;
    return std::make_unique<FtpTransfer>(std::move(s), protocol);
}

std::unique_ptr<RemoteTransfer> ConfigureSftp(const TFTPConnect& settings, std::optional<SftpLogin> login) {
    SftpSettings s;
    s.host = WideToUtf8(settings.Host);
    s.port = settings.Port;
    s.user = WideToUtf8(settings.Username);
    // KeyAndPassword sets both flags; a missing login sets neither.
    s.usePassword = login == SftpLogin::Password || login == SftpLogin::KeyAndPassword;
    s.useKey = login == SftpLogin::Key || login == SftpLogin::KeyAndPassword;
    s.password = WideToUtf8(settings.Password);
    s.privateKey = WideToPath(settings.PrivateKey);
    // With both methods the password also opens a key that has a pass phrase.
    if (login == SftpLogin::KeyAndPassword) s.keyPassphrase = s.password;
    // The same file that the SSH tunnel of server connections checks host keys against.
    s.hostKeyCheck = [host = s.host, port = s.port, file = KnownHostsFile()](const char* key, std::size_t keyLength,
                                                                             std::string& error) {
        // Host, port and the known-hosts path are copied when the transfer is configured; a key is
        // accepted only when the check returns 0.
        return CheckSshHostKeyBlob(key, keyLength, host, port, file, error) == 0;
    };
    s.proxy = ProxyOf(settings);
    // 15 seconds both to connect and before an idle session is given up.
    s.connectTimeoutMs = 15000;
    s.idleTimeoutMs = 15000;
    return std::make_unique<SftpTransfer>(std::move(s));
}

}  // namespace tw
