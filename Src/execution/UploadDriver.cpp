/*
 * Uploads backup files to an FTP or SFTP server for CRemoteUploader. The constructor normalises
 * the remote folder and builds one client, SFTP when FTPType is non-zero, else FTP. Connect then
 * logs in and enters the folder, creating its levels one by one when m_CreateFolder allows, and
 * for FTP switches to binary. UploadFtp and UploadSftp both run through UploadWithRetries, which
 * repeats failed or mis-sized uploads with stoppable pauses and resumes only when an earlier
 * attempt of the same upload sent data. Errors are kept as wide text in m_ErrorText.
 */
#include "execution/UploadDriver.h"

#include <chrono>
#include <filesystem>
#include <thread>
#include <vector>

#include "core/ProgramGlobals.h"
#include "engine/ssh/SshKnownHosts.h"
#include "platform/PathText.h"
#include "platform/TextCodec.h"
#include "stores/StorePaths.h"

namespace fs = std::filesystem;

namespace tw {

// Empty when there is no data folder; the file name is appended with no separator of its own.
std::wstring TrustedCertificatesPath() {
    return g_DataFolder.empty() ? std::wstring() : g_DataFolder + L"trusted-certs.pem";
}

// Backslashes become slashes, outer slashes are trimmed and doubled ones collapse, and the result
// always ends in "/". Whether the path is absolute is judged on the raw first character, so only a
// real leading "/" counts: "/a//b/" gives "/a/b/" with keepAbsolute and "a/b/" without, "\\x\\"
// gives "x/", and "///" gives "/".
std::wstring NormaliseRemoteFolder(std::wstring folder, bool keepAbsolute) {
    const bool absolute = keepAbsolute && !folder.empty() && folder.front() == L'/';
    for (auto& c : folder)
        if (c == L'\\') c = L'/';
    while (!folder.empty() && folder.front() == L'/') folder.erase(0, 1);
    while (!folder.empty() && folder.back() == L'/') folder.pop_back();
    // Each pass searches from the start again, so "a///b" becomes "a//b" and then "a/b".
    for (std::size_t at; (at = folder.find(L"//")) != std::wstring::npos;) folder.replace(at, 2, L"/");
    // A folder of slashes alone stays the login's own.
    return (absolute && !folder.empty() ? L"/" : L"") + folder + L"/";
}

}  // namespace tw

namespace {

// The retry pause sleeps in steps this long, so a stop request is seen within about one step.
constexpr int kPauseStepMs = 100;

// Without a proxy the default settings are returned; otherwise the proxy's text fields are
// converted to UTF-8.
tw::ProxySettings ProxyOf(const TFTPConnect& s) {
    if (!s.UseProxy) return {};
    const auto& p = s.ProxyServer;
    return tw::MakeProxySettings(p.ProxyType, p.AuthenticationMethod, tw::WideToUtf8(p.Domain), tw::WideToUtf8(p.Host),
                                 p.Port, tw::WideToUtf8(p.Username), tw::WideToUtf8(p.Password));
}

// A file whose size cannot be read counts as 0 bytes, and the upload's size check then compares
// against 0.
std::uint64_t LocalSize(const std::wstring& path) {
    std::error_code ec;
    const auto size = fs::file_size(tw::WideToPath(path), ec);
    return ec ? 0 : size;
}

// The folder's levels: "a/b/c/" -> "a", "a/b", "a/b/c"; "/a/b/" -> "/a", "/a/b".
std::vector<std::string> Levels(const std::string& folder) {
    std::vector<std::string> levels;
    const std::string root = !folder.empty() && folder.front() == '/' ? "/" : "";
    std::string current;
    std::size_t start = 0;
    while (start < folder.size()) {
        std::size_t end = folder.find('/', start);
        if (end == std::string::npos) end = folder.size();
        // Empty pieces, from a leading or doubled slash, add no level.
        if (end > start) {
            current += (current.empty() ? "" : "/") + folder.substr(start, end - start);
            levels.push_back(root + current);
        }
        start = end + 1;
    }
    return levels;
}

// One upload with the retry rule shared by FTP and SFTP. `put` makes one attempt (resume or
// not) and reports the bytes it sent; `size` asks the server for the stored size.
template <typename Put, typename Size>
int UploadWithRetries(const TFTPConnect& settings, std::uint64_t localSize, Put put, Size size,
                      const std::function<bool()>& pause, const std::function<bool()>& stopped,
                      const std::function<void(const std::string&)>& fail) {
    // A resumed attempt continues from the size on the server. That is only this upload's own
    // data when one of its attempts sent bytes; otherwise an older remote file of the same name
    // would get the new file's tail appended.
    bool ownDataOnServer = false;
    // Retries happen only with UseBrokenTransfer, and a negative TryTimes counts as 0; TryTimes 3
    // gives four attempts in all.
    const int retries = settings.UseBrokenTransfer ? std::max(0, settings.TryTimes) : 0;
    for (int attempt = 0; attempt <= retries; ++attempt) {
        // Every attempt but the first is preceded by the pause; a pause ended by a stop ends the
        // upload with 1.
        if (attempt > 0 && !pause()) return 1;
        std::uint64_t sent = 0;
        std::string why;
        if (put(ownDataOnServer, &sent, &why)) {
            const auto stored = size();
            // Success (0) needs the server's size to equal the local size; a put that reports
            // success is not enough.
            if (stored && *stored == localSize) return 0;
            // A size mismatch names both sizes; when the size is unknown, the put's own text is
            // used if it left one, else a generic message.
            fail(stored ? "The remote file has " + std::to_string(*stored) + " bytes instead of " +
                              std::to_string(localSize) + "."
                 : why.empty() ? std::string("The remote file size could not be checked.")
                               : why);
            // After a mismatch the server's file is not taken as this upload's data, so the next
            // attempt starts over instead of resuming.
            ownDataOnServer = false;
            continue;
        }
        fail(why);
        // Once a failed attempt has sent bytes, later attempts resume, until a size mismatch
        // clears this again.
        if (sent > 0) ownDataOnServer = true;
        if (stopped()) return 1;
    }
    // Every attempt failed: 1.
    return 1;
}

}  // namespace

CRemoteUploader::CRemoteUploader(const TFTPConnect& settings) : m_Settings(settings) {
    // An SFTP folder typed with a leading "/" is the server's own; FTP folders, as stored files
    // have always had them, lie in the login's folder.
    m_Settings.RemoteFloder = tw::NormaliseRemoteFolder(m_Settings.RemoteFloder, m_Settings.FTPType != 0);
    // Any non-zero FTPType selects SFTP.
    if (m_Settings.FTPType != 0)
        ConfigureSftp();
    else
        ConfigureFtp();
}

CRemoteUploader::~CRemoteUploader() { Disconnect(); }

void CRemoteUploader::SetError(const std::string& text) { m_ErrorText = tw::Utf8ToWide(text); }

// The check is kept and handed to whichever client exists; the Configure methods also pass m_Stop
// to the client they make.
void CRemoteUploader::SetStopCheck(tw::StopCheck stop) {
    m_Stop = std::move(stop);
    if (m_Ftp) m_Ftp->SetStopCheck(m_Stop);
    if (m_Sftp) m_Sftp->SetStopCheck(m_Stop);
}

// Without a recorded error a generic connect failure is reported.
std::wstring CRemoteUploader::GetErrorText() const {
    return m_ErrorText.empty() ? std::wstring(L"FTP connect failed!") : m_ErrorText;
}

void CRemoteUploader::ConfigureFtp() {
    tw::FtpSettings s;
    s.host = tw::WideToUtf8(m_Settings.Host);
    s.port = m_Settings.Port;
    s.user = tw::WideToUtf8(m_Settings.Username);
    s.password = tw::WideToUtf8(m_Settings.Password);
    // Protocol 1 is implicit TLS, 2 explicit TLS, and any other value plain FTP.
    s.tls = m_Settings.Protocol == 1   ? tw::FtpTls::Implicit
            : m_Settings.Protocol == 2 ? tw::FtpTls::Explicit
                                       : tw::FtpTls::None;
    // Only ConnectType 1 selects active mode.
    s.passive = m_Settings.ConnectType != 1;
    s.proxy = ProxyOf(m_Settings);
    s.trust.extraCaFile = tw::WideToPath(tw::TrustedCertificatesPath());
    m_Ftp = std::make_unique<tw::FtpClient>(std::move(s));
    m_Ftp->SetStopCheck(m_Stop);
}

void CRemoteUploader::ConfigureSftp() {
    tw::SftpSettings s;
    s.host = tw::WideToUtf8(m_Settings.Host);
    s.port = m_Settings.Port;
    s.user = tw::WideToUtf8(m_Settings.Username);
    // FTPType 1 uses a key, 2 a password, 3 both.
    s.usePassword = m_Settings.FTPType == 2 || m_Settings.FTPType == 3;
    s.useKey = m_Settings.FTPType == 1 || m_Settings.FTPType == 3;
    s.password = tw::WideToUtf8(m_Settings.Password);
    s.privateKey = tw::WideToPath(m_Settings.PrivateKey);
    // With both methods the password also opens a key that has a pass phrase.
    if (m_Settings.FTPType == 3) s.keyPassphrase = s.password;
    // The same file that the SSH tunnel of server connections checks host keys against.
    s.hostKeyCheck = [host = s.host, port = s.port, file = tw::KnownHostsFile()](const char* key, std::size_t keyLength,
                                                                                 std::string& error) {
        // A result of 0 accepts the host key; host, port and file are captured when the settings
        // are built.
        return tw::CheckSshHostKeyBlob(key, keyLength, host, port, file, error) == 0;
    };
    s.proxy = ProxyOf(m_Settings);
    // Both the connect and the idle time-out are 15 seconds.
    s.connectTimeoutMs = 15000;
    s.idleTimeoutMs = 15000;
    m_Sftp = std::make_unique<tw::SftpClient>(std::move(s));
    m_Sftp->SetStopCheck(m_Stop);
}

// 0 when connected and in the folder, -1 on failure with the reason in m_ErrorText.
int CRemoteUploader::Connect() { return m_Settings.FTPType != 0 ? ConnectSftp() : ConnectFtp(); }

// For SFTP a leading "/" makes a path absolute: no folder at all ("/") is the login's own.
std::string CRemoteUploader::SftpFolder() const {
    // Any other normalised folder already ends in "/", so UploadSftp can append a file name
    // directly.
    return m_Settings.RemoteFloder == L"/" ? std::string() : tw::WideToUtf8(m_Settings.RemoteFloder);
}

// Records that the folder could not be entered and was not to be created, keeps the reason, drops
// the connection and returns -1.
int CRemoteUploader::FolderMissing(const std::string& why) {
    m_FolderMissing = true;
    SetError(why);
    Disconnect();
    return -1;
}

void CRemoteUploader::CreateLevels(bool sftp) {
    // Levels are created from the shallowest down; CreateDir ignores levels that exist, so
    // failures only show when the folder is entered again afterwards.
    for (const auto& level : Levels(tw::WideToUtf8(m_Settings.RemoteFloder))) {
        if (sftp)
            m_Sftp->CreateDir(level);
        else
            m_Ftp->CreateDir(level);
    }
}

int CRemoteUploader::ConnectFtp() {
    if (!m_Ftp) {
        // m_ErrorCode is set only for a client that was never built.
        m_ErrorCode = -1;
        SetError("The FTP client was not prepared.");
        return -1;
    }
    if (!m_Ftp->Connect()) {
        SetError(m_Ftp->LastError());
        return -1;
    }
    const std::string folder = tw::WideToUtf8(m_Settings.RemoteFloder);
    // When the folder cannot be entered and creation is allowed, its levels are created and the
    // change is tried once more.
    if (!m_Ftp->ChangeDir(folder)) {
        if (!m_CreateFolder) return FolderMissing(m_Ftp->LastError());
        CreateLevels(false);
        if (!m_Ftp->ChangeDir(folder)) {
            SetError(m_Ftp->LastError());
            m_Ftp->Disconnect();
            return -1;
        }
    }
    // Binary mode is set after the folder is entered; a failure here also drops the connection.
    if (!m_Ftp->SetBinary()) {
        SetError(m_Ftp->LastError());
        m_Ftp->Disconnect();
        return -1;
    }
    return 0;
}

int CRemoteUploader::ConnectSftp() {
    if (!m_Sftp) {
        m_ErrorCode = -1;
        SetError("The SFTP client was not prepared.");
        return -1;
    }
    if (!m_Sftp->Connect()) {
        SetError(m_Sftp->LastError());
        return -1;
    }
    const std::string folder = SftpFolder();
    // An empty folder opens the login's own.
    if (!m_Sftp->OpenDir(folder)) {
        if (!m_CreateFolder) return FolderMissing(m_Sftp->LastError());
        CreateLevels(true);
        if (!m_Sftp->OpenDir(folder)) {
            SetError(m_Sftp->LastError());
            m_Sftp->Disconnect();
            return -1;
        }
    }
    return 0;
}

bool CRemoteUploader::PauseBeforeRetry() {
    // A negative WaitSeconds counts as 0, and then only the final stop check remains.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(std::max(0, m_Settings.WaitSeconds));
    while (std::chrono::steady_clock::now() < until) {
        if (tw::StopRequested(m_Stop)) {
            SetError("Stopped");
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(kPauseStepMs));
    }
    return !tw::StopRequested(m_Stop);
}

// 0 on success, 1 on failure, as UploadWithRetries returns; without a connection nothing is tried.
int CRemoteUploader::UploadFtp(const std::wstring& localPath, const std::wstring& remoteName) {
    if (!m_Ftp || !m_Ftp->IsConnected()) {
        SetError("Not connected to the FTP server.");
        return 1;
    }
    const fs::path local = tw::WideToPath(localPath);
    const std::string name = tw::WideToUtf8(remoteName);
    return UploadWithRetries(
        m_Settings, LocalSize(localPath),
        [&](bool resume, std::uint64_t* sent, std::string* why) {
            // For FTP the bare name is used, relative to the folder entered at Connect.
            const bool ok = m_Ftp->Put(local, name, resume, sent);
            if (!ok) *why = m_Ftp->LastError();
            return ok;
        },
        [&] { return m_Ftp->RemoteSize(name); }, [this] { return PauseBeforeRetry(); },
        [this] { return tw::StopRequested(m_Stop); }, [this](const std::string& why) { SetError(why); });
}

int CRemoteUploader::UploadSftp(const std::wstring& localPath, const std::wstring& remoteName) {
    if (!m_Sftp || !m_Sftp->IsConnected()) {
        SetError("Not connected to the SFTP server.");
        return 1;
    }
    const fs::path local = tw::WideToPath(localPath);
    // For SFTP the path is built from the folder and the name, and the same path is used for the
    // size check.
    const std::string path = SftpFolder() + tw::WideToUtf8(remoteName);
    return UploadWithRetries(
        m_Settings, LocalSize(localPath),
        [&](bool resume, std::uint64_t* sent, std::string* why) {
            const bool ok = m_Sftp->Upload(local, path, resume, sent);
            if (!ok) *why = m_Sftp->LastError();
            return ok;
        },
        [&] { return m_Sftp->RemoteSize(path); }, [this] { return PauseBeforeRetry(); },
        [this] { return tw::StopRequested(m_Stop); }, [this](const std::string& why) { SetError(why); });
}

// Both clients are told to disconnect, whichever exists; always 0.
int CRemoteUploader::Disconnect() {
    if (m_Ftp) m_Ftp->Disconnect();
    if (m_Sftp) m_Sftp->Disconnect();
    return 0;
}
