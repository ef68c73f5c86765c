// Sends backup files to a remote server, over whichever protocol its settings name (see
// RemoteTransfer): connects, makes sure the remote folder exists, uploads files one by one with
// retries that resume a broken transfer, and disconnects. Its steps for a protocol are chosen by
// the protocol of its transfer.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "core/records/BackupFileRecords.h"
#include "execution/delivery/RemoteTransfer.h"
#include "kit/text/StopCheck.h"

class CRemoteUploader {
public:
    explicit CRemoteUploader(const TFTPConnect& settings);
    ~CRemoteUploader();
    CRemoteUploader(const CRemoteUploader&) = delete;
    CRemoteUploader& operator=(const CRemoteUploader&) = delete;

    // 0 connected and in the remote folder, -1 failed: the connect step of the transfer's
    // protocol (ConnectFtp, ConnectSftp).
    int Connect();
    // Connects, enters the remote folder (creating its missing levels) and sets binary mode.
    int ConnectFtp();
    // Connects and logs in (key, password or both), then opens the remote folder (creating its
    // missing levels).
    int ConnectSftp();
    // Without it a connect fails when the remote folder cannot be opened, and says so
    // (RemoteFolderMissing), instead of creating the folder as an upload does.
    void SetCreateMissingFolder(bool create) { m_CreateFolder = create; }
    bool RemoteFolderMissing() const { return m_FolderMissing; }
    // 0 uploaded (and the remote size matches the local one), 1 failed after the retries: the
    // file under `remoteName` in the current folder, resumed from the size on the server.
    int UploadFtp(const std::wstring& localPath, const std::wstring& remoteName);
    // The same to the normalised remote folder + `remoteName`.
    int UploadSftp(const std::wstring& localPath, const std::wstring& remoteName);
    // The upload step of the transfer's protocol (UploadFtp, UploadSftp).
    int Upload(const std::wstring& localPath, const std::wstring& remoteName);
    int Disconnect();

    std::wstring GetErrorText() const;
    int GetErrorCode() const { return m_ErrorCode; }
    // The remote folder as normalised by the constructor ("a/b/", or "/" for none).
    const std::wstring& GetRemoteFolder() const { return m_Settings.RemoteFloder; }
    // The server's kind as messages name it ("FTP", "SFTP").
    const char* Protocol() const { return tw::ServerKindName(tw::ProtocolOf(*m_Transfer)); }

    // Asked during every transfer and every wait between two tries.
    void SetStopCheck(tw::StopCheck stop);

private:
    // Whether a remote folder typed with a leading "/" stays the server's own.
    bool KeepsAbsoluteFolder() const;
    // The part both protocols share: the connection, then the remote folder.
    int OpenRemoteFolder();
    int UploadWithRetries(const std::wstring& localPath, const std::wstring& remoteName);
    // Waits the configured pause; false when a stop request ended it.
    bool PauseBeforeRetry();
    void SetError(const std::string& text);
    void CreateLevels();
    int FolderMissing(const std::string& why);

    TFTPConnect m_Settings;
    std::unique_ptr<tw::RemoteTransfer> m_Transfer;
    tw::StopCheck m_Stop;
    std::wstring m_ErrorText;
    int m_ErrorCode = 0;
    bool m_CreateFolder = true;
    bool m_FolderMissing = false;
};

namespace tw {

// Certificates of TLS peers trusted beside the system's store: "trusted-certs.pem" (PEM) in
// the data folder, for a server with a self-signed certificate or a private CA.
std::wstring TrustedCertificatesPath();

// Every "\" becomes "/", leading and trailing "/" are dropped, doubled ones joined, and one
// "/" is appended: "\a//b\" -> "a/b/", "" -> "/".
// With `keepAbsolute` a folder typed with a leading "/" keeps one: "/tmp//up" -> "/tmp/up/".
std::wstring NormaliseRemoteFolder(std::wstring folder, bool keepAbsolute = false);

}  // namespace tw
