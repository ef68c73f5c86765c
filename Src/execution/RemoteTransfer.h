// A remote server that takes backup files, whatever its protocol: FTP (plain, implicit or
// explicit TLS) or SFTP (password, key or both). The uploader chooses the protocol of its
// settings once, when it is made; after that it only uses this interface.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "core/BackupFileRecords.h"
#include "kit/StopCheck.h"

namespace tw {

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
    // The protocol as messages name it ("FTP", "SFTP").
    virtual const char* Protocol() const = 0;
};

// FTP to the settings' host with its Protocol's TLS (checked against the system's store and
// `trustedCertificates`), passive unless ConnectType is 1, through its proxy.
std::unique_ptr<RemoteTransfer> MakeFtpTransfer(const TFTPConnect& settings,
                                                const std::filesystem::path& trustedCertificates);
// SFTP to the settings' host with a key, a password or both (FTPType 1-3), host keys checked
// against the known-hosts file, through its proxy.
std::unique_ptr<RemoteTransfer> MakeSftpTransfer(const TFTPConnect& settings);

}  // namespace tw
