/*
 * CRemoteUploader owns one RemoteTransfer, made from the settings in the constructor, and every
 * choice by protocol (folder form, connect step, upload step, message names) asks that transfer. A
 * connect goes through OpenRemoteFolder: open the connection, then enter the normalised folder,
 * which either creates the missing levels and tries again or reports the folder as missing. FTP
 * then calls Ready. An upload needs a live connection and goes through RetryUpload, which pauses
 * between attempts, checks for a stop request and compares the remote size with the local one.
 * Every failure reason is kept as wide text for GetErrorText.
 */
#include "execution/delivery/UploadDriver.h"

#include <chrono>
#include <filesystem>
#include <thread>
#include <vector>

#include "core/program/ProgramGlobals.h"
#include "platform/PathText.h"
#include "platform/TextCodec.h"

namespace fs = std::filesystem;

namespace tw {

// Empty when no data folder is known. Otherwise the file name is appended with no separator, so
// the folder text has to end in one.
std::wstring TrustedCertificatesPath() {
    return g_DataFolder.empty() ? std::wstring() : g_DataFolder + L"trusted-certs.pem";
}

std::wstring NormaliseRemoteFolder(std::wstring folder, bool keepAbsolute) {
    const bool absolute = keepAbsolute && !folder.empty() && folder.front() == L'/';
    for (auto& c : folder)
        if (c == L'\\') c = L'/';
    while (!folder.empty() && folder.front() == L'/') folder.erase(0, 1);
    while (!folder.empty() && folder.back() == L'/') folder.pop_back();
    // Each replace removes one slash, so a run of slashes shrinks until none is left: "a///b" ->
    // "a//b" -> "a/b".
    for (std::size_t at; (at = folder.find(L"//")) != std::wstring::npos;) folder.replace(at, 2, L"/");
    // A folder of slashes alone stays the login's own.
    return (absolute && !folder.empty() ? L"/" : L"") + folder + L"/";
}

}  // namespace tw

namespace {

// The pause between attempts is slept in 100 ms steps, so a stop request is seen within about one
// step.
constexpr int kPauseStepMs = 100;

std::uint64_t LocalSize(const std::wstring& path) {
    std::error_code ec;
    const auto size = fs::file_size(tw::WideToPath(path), ec);
    // A local file that is missing or unreadable counts as 0 bytes, and the size check after a put
    // then compares the remote size with 0.
    return ec ? 0 : size;
}

// The folder's levels: "a/b/c/" -> "a", "a/b", "a/b/c"; "/a/b/" -> "/a", "/a/b".
std::vector<std::string> Levels(const std::string& folder) {
    std::vector<std::string> levels;
    // Every level carries the root, so "/a/b/" gives "/a" and "/a/b". Empty parts between doubled
    // slashes are skipped by the end > start test.
    const std::string root = !folder.empty() && folder.front() == '/' ? "/" : "";
    std::string current;
    std::size_t start = 0;
    while (start < folder.size()) {
        std::size_t end = folder.find('/', start);
        if (end == std::string::npos) end = folder.size();
        if (end > start) {
            current += (current.empty() ? "" : "/") + folder.substr(start, end - start);
            levels.push_back(root + current);
        }
        // Steps past the slash. At the last part end equals the size, so start goes beyond it and
        // the loop stops.
        start = end + 1;
    }
    return levels;
}

// One upload with the retry rule shared by FTP and SFTP. `put` makes one attempt (resume or
// not) and reports the bytes it sent; `size` asks the server for the stored size.
template <typename Put, typename Size>
int RetryUpload(const TFTPConnect& settings, std::uint64_t localSize, Put put, Size size,
                const std::function<bool()>& pause, const std::function<bool()>& stopped,
                const std::function<void(const std::string&)>& fail) {
    // A resumed attempt continues from the size on the server. That is only this upload's own
    // data when one of its attempts sent bytes; otherwise an older remote file of the same name
    // would get the new file's tail appended.
    bool ownDataOnServer = false;
    // Retries only with UseBrokenTransfer, and a negative TryTimes counts as 0. TryTimes 3 allows
    // up to 4 attempts.
    const int retries = settings.UseBrokenTransfer ? std::max(0, settings.TryTimes) : 0;
    for (int attempt = 0; attempt <= retries; ++attempt) {
        // Every attempt after the first waits first. A stop during the wait ends the upload as a
        // failure.
        if (attempt > 0 && !pause()) return 1;
        std::uint64_t sent = 0;
        std::string why;
        if (put(ownDataOnServer, &sent, &why)) {
            const auto stored = size();
            // Success needs the stored size to equal the local size exactly. A size the server
            // cannot report is a failure, and its message uses the put's reason when there is one.
            if (stored && *stored == localSize) return 0;
            fail(stored ? "The remote file has " + std::to_string(*stored) + " bytes instead of " +
                              std::to_string(localSize) + "."
                 : why.empty() ? std::string("The remote file size could not be checked.")
                               : why);
            // The next attempt writes the file whole instead of appending to a remote file of the
            // wrong size.
            ownDataOnServer = false;
            continue;
        }
        fail(why);
        // A failed attempt that sent nothing leaves the flag as it was, so data from an earlier
        // attempt can still be resumed.
        if (sent > 0) ownDataOnServer = true;
        // A stop is only checked after a failed put, and then no further attempt is made.
        if (stopped()) return 1;
    }
    // All attempts are used up. The last message given to fail stays as the error.
    return 1;
}

}  // namespace

CRemoteUploader::CRemoteUploader(const TFTPConnect& settings)
    : m_Settings(settings), m_Transfer(tw::MakeTransfer(settings, tw::WideToPath(tw::TrustedCertificatesPath()))) {
    // This runs after m_Transfer is made, which KeepsAbsoluteFolder needs. MakeTransfer got the
    // settings with the folder as typed.
    m_Settings.RemoteFloder = tw::NormaliseRemoteFolder(m_Settings.RemoteFloder, KeepsAbsoluteFolder());
}

bool CRemoteUploader::KeepsAbsoluteFolder() const {
    // An SFTP folder typed with a leading "/" is the server's own; FTP folders, as stored files
    // have always had them, lie in the login's folder.
    switch (tw::ProtocolOf(*m_Transfer)) {
        case tw::TransferProtocol::Ftp:
        case tw::TransferProtocol::FtpsImplicit:
        case tw::TransferProtocol::FtpsExplicit:
            return false;
        case tw::TransferProtocol::Sftp:
            return true;
    }
    // Reached only by a value outside the enum.
    return false;
}

CRemoteUploader::~CRemoteUploader() { Disconnect(); }

void CRemoteUploader::SetError(const std::string& text) { m_ErrorText = tw::Utf8ToWide(text); }

void CRemoteUploader::SetStopCheck(tw::StopCheck stop) {
    m_Stop = std::move(stop);
    // One stop check serves the pauses here and the transfer's own checks.
    m_Transfer->SetStopCheck(m_Stop);
}

std::wstring CRemoteUploader::GetErrorText() const {
    // With no recorded reason, the text is "<kind> connect failed!".
    return m_ErrorText.empty() ? tw::Utf8ToWide(std::string(Protocol()) + " connect failed!") : m_ErrorText;
}

int CRemoteUploader::FolderMissing(const std::string& why) {
    // Lets the caller tell a missing folder apart from other connect failures. The connection is
    // dropped and connect's failure value -1 is returned.
    m_FolderMissing = true;
    SetError(why);
    Disconnect();
    return -1;
}

void CRemoteUploader::CreateLevels() {
    // CreateDir makes one level, so the levels go from the outermost inward. The folder "/" has no
    // levels and creates nothing.
    for (const auto& level : Levels(tw::WideToUtf8(m_Settings.RemoteFloder))) m_Transfer->CreateDir(level);
}

int CRemoteUploader::Connect() {
    switch (tw::ProtocolOf(*m_Transfer)) {
        case tw::TransferProtocol::Ftp:
        case tw::TransferProtocol::FtpsImplicit:
        case tw::TransferProtocol::FtpsExplicit:
            return ConnectFtp();
        case tw::TransferProtocol::Sftp:
            return ConnectSftp();
    }
    return -1;
}

int CRemoteUploader::ConnectFtp() {
    if (OpenRemoteFolder() != 0) return -1;
    // Ready comes after the folder is entered, and its failure drops the connection.
    if (!m_Transfer->Ready()) {
        SetError(m_Transfer->LastError());
        m_Transfer->Disconnect();
        return -1;
    }
    return 0;
}

// The login and the SFTP subsystem come with the connection.
int CRemoteUploader::ConnectSftp() { return OpenRemoteFolder(); }

int CRemoteUploader::OpenRemoteFolder() {
    // A failed connect returns without Disconnect.
    if (!m_Transfer->Connect()) {
        SetError(m_Transfer->LastError());
        return -1;
    }
    const std::string folder = tw::WideToUtf8(m_Settings.RemoteFloder);
    if (!m_Transfer->EnterFolder(folder)) {
        // With creation turned off, a folder that cannot be entered is reported as missing, not
        // created.
        if (!m_CreateFolder) return FolderMissing(m_Transfer->LastError());
        CreateLevels();
        // A failure after creating the levels is an ordinary error, so m_FolderMissing stays
        // false.
        if (!m_Transfer->EnterFolder(folder)) {
            SetError(m_Transfer->LastError());
            m_Transfer->Disconnect();
            return -1;
        }
    }
    return 0;
}

bool CRemoteUploader::PauseBeforeRetry() {
    // A negative WaitSeconds means no wait, but the stop check below still runs.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(std::max(0, m_Settings.WaitSeconds));
    while (std::chrono::steady_clock::now() < until) {
        if (tw::StopRequested(m_Stop)) {
            SetError("Stopped");
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(kPauseStepMs));
    }
    // A stop that arrives during the last step returns false without setting "Stopped".
    return !tw::StopRequested(m_Stop);
}

int CRemoteUploader::UploadFtp(const std::wstring& localPath, const std::wstring& remoteName) {
    return UploadWithRetries(localPath, remoteName);
}

// The transfer joins the name to the folder it opened.
int CRemoteUploader::UploadSftp(const std::wstring& localPath, const std::wstring& remoteName) {
    return UploadWithRetries(localPath, remoteName);
}

int CRemoteUploader::Upload(const std::wstring& localPath, const std::wstring& remoteName) {
    switch (tw::ProtocolOf(*m_Transfer)) {
        case tw::TransferProtocol::Ftp:
        case tw::TransferProtocol::FtpsImplicit:
        case tw::TransferProtocol::FtpsExplicit:
            return UploadFtp(localPath, remoteName);
        case tw::TransferProtocol::Sftp:
            return UploadSftp(localPath, remoteName);
    }
    // Reached only by a value outside the enum, and counts as a failed upload.
    return 1;
}

int CRemoteUploader::UploadWithRetries(const std::wstring& localPath, const std::wstring& remoteName) {
    // The caller has to connect first. Nothing is tried and the upload counts as failed.
    if (!m_Transfer->IsConnected()) {
        SetError(std::string("Not connected to the ") + Protocol() + " server.");
        return 1;
    }
    const fs::path local = tw::WideToPath(localPath);
    const std::string name = tw::WideToUtf8(remoteName);
    return RetryUpload(
        m_Settings, LocalSize(localPath),
        [&](bool resume, std::uint64_t* sent, std::string* why) {
            const bool ok = m_Transfer->Put(local, name, resume, sent);
            // The reason is read only on failure. After a successful put, RetryUpload asks for the
            // remote size.
            if (!ok) *why = m_Transfer->LastError();
            return ok;
        },
        [&] { return m_Transfer->RemoteSize(name); }, [this] { return PauseBeforeRetry(); },
        [this] { return tw::StopRequested(m_Stop); }, [this](const std::string& why) { SetError(why); });
}

int CRemoteUploader::Disconnect() {
    m_Transfer->Disconnect();
    return 0;
}
