// A remote server that takes backup files, whatever its protocol: FTP (plain, implicit or
// explicit TLS) or SFTP (password, key or both). The protocol of the settings is chosen once,
// where the transfer is made (MakeTransfer); after that the uploader, the delivery, the
// connection test and the task summary ask the transfer or its protocol, never the settings.
// A further kind of remote server is its client, its transfer, its row in MakeTransfer and its
// settings page.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "core/records/BackupFileRecords.h"
#include "kit/text/StopCheck.h"

namespace tw {

// The protocols of the stored settings (FTPType 0 FTP, with Protocol 1 implicit and 2 explicit
// TLS; FTPType 1 to 3 SFTP).
enum class TransferProtocol { Ftp, FtpsImplicit, FtpsExplicit, Sftp };

// How an SFTP login proves who it is (FTPType 1, 2 and 3).
enum class SftpLogin { Key, Password, KeyAndPassword };

// The protocol the stored settings choose.
TransferProtocol ProtocolOf(const TFTPConnect& settings);
// The SFTP login of the stored settings; none for a stored kind that names none (the login then
// fails, saying that no login method is set).
std::optional<SftpLogin> SftpLoginOf(const TFTPConnect& settings);
// How the task summary names a protocol: "FTP", "FTPS" (either TLS) or "SFTP".
const wchar_t* ProtocolName(TransferProtocol protocol);
// How messages name the server a protocol reaches: "FTP" (with or without TLS) or "SFTP".
const char* ServerKindName(TransferProtocol protocol);

class RemoteTransfer {
public:
    virtual ~RemoteTransfer() = default;

    // Asked during every transfer.
    virtual void SetStopCheck(StopCheck stop) = 0;
    virtual bool Connect() = 0;
    // Makes `folder` ("a/b/", "/a/b/" or "/" for the login's own) the one that names below
    // refer to; false when it cannot be opened.
    virtual bool EnterFolder(const std::string& folder) = 0;
    // One level of a folder path; a level that exists already is no failure.
    virtual void CreateDir(const std::string& level) = 0;
    // What the protocol needs before a transfer, once in the folder.
    virtual bool Ready() = 0;
    // One attempt: the file under `remoteName` in the folder entered, continued from the size
    // on the server with `resume`; `sent` gets the bytes this attempt sent.
    virtual bool Put(const std::filesystem::path& local, const std::string& remoteName, bool resume,
                     std::uint64_t* sent) = 0;
    virtual std::optional<std::uint64_t> RemoteSize(const std::string& remoteName) = 0;
    virtual bool IsConnected() const = 0;
    virtual void Disconnect() = 0;
    // The peer's or the library's reason for the last failure.
    virtual std::string LastError() const = 0;
    virtual TransferProtocol Protocol() const = 0;
};

// The protocol the transfer speaks.
inline TransferProtocol ProtocolOf(const RemoteTransfer& transfer) { return transfer.Protocol(); }

// The one choice of a transfer: the one of the settings' protocol, TLS peers checked against the
// system's store and `trustedCertificates`.
std::unique_ptr<RemoteTransfer> MakeTransfer(const TFTPConnect& settings,
                                             const std::filesystem::path& trustedCertificates);

// The configure steps of the transfers. FTP to the settings' host with the protocol's TLS,
// passive unless ConnectType is 1, through its proxy.
std::unique_ptr<RemoteTransfer> ConfigureFtp(const TFTPConnect& settings, TransferProtocol protocol,
                                             const std::filesystem::path& trustedCertificates);
// SFTP to the settings' host with the login's key, password or both, host keys checked against
// the known-hosts file, through its proxy.
std::unique_ptr<RemoteTransfer> ConfigureSftp(const TFTPConnect& settings, std::optional<SftpLogin> login);

}  // namespace tw
