/*
 * An FTP and FTPS client over the shared curl session: each operation prepares a fresh request on
 * the kept handle and builds its URL from host, port and a folder remembered on the client side.
 * Connect logs in by requesting the login folder without a body; ChangeDir checks a folder the
 * same way and then records it, and Put and RemoteSize name files inside it. Every operation but
 * Connect and Disconnect needs a successful Connect first.
 */
#include "kit/transfer/FtpClient.h"

#include "kit/transfer/RemotePath.h"

namespace tw {
namespace {

// A command argument for CURLOPT_QUOTE: CR and LF would start a second command.
bool SafeCommandArgument(const std::string& text) { return text.find_first_of("\r\n") == std::string::npos; }

// Makes a path relative to the login folder, ending in one slash: "/in/box" becomes "in/box/",
// while "" or "/" becomes "".
std::string AsFolder(std::string folder) {
    while (!folder.empty() && folder.front() == '/') folder.erase(0, 1);
    if (!folder.empty() && folder.back() != '/') folder += '/';
    return folder;
}

}  // namespace

FtpClient::FtpClient(FtpSettings settings) : CurlSession(std::move(settings)) {}

FtpClient::~FtpClient() { Disconnect(); }

std::string FtpClient::Url(const std::string& path) const {
    // Implicit TLS needs the ftps scheme; explicit TLS keeps ftp and is requested through
    // CURLOPT_USE_SSL.
    const char* scheme = settings_.tls == FtpTls::Implicit ? "ftps://" : "ftp://";
    return scheme + UrlHost(settings_.host) + ":" + std::to_string(settings_.port) + "/" + EscapeRemotePath(path);
}

void FtpClient::PrepareRequest() {
    curl_->ResetRequest();
    CURL* h = curl_->get();
    curl_easy_setopt(h, CURLOPT_USERNAME, settings_.user.c_str());
    curl_easy_setopt(h, CURLOPT_PASSWORD, settings_.password.c_str());
    curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT, settings_.connectTimeoutSeconds);
    curl_easy_setopt(h, CURLOPT_FTP_RESPONSE_TIMEOUT, 60L);
    if (settings_.tls != FtpTls::None) {
        // Both the control and the data connection must use TLS, or the request fails.
        curl_easy_setopt(h, CURLOPT_USE_SSL, static_cast<long>(CURLUSESSL_ALL));
        // curl 7.88 now and then loses an FTPS upload over TLS 1.3 (426, data gone).
        curl_easy_setopt(h, CURLOPT_SSLVERSION,
                         static_cast<long>(CURL_SSLVERSION_DEFAULT) | static_cast<long>(CURL_SSLVERSION_MAX_TLSv1_2));
    }
    // The value "-" asks for active mode on libcurl's default local address.
    if (!settings_.passive) curl_easy_setopt(h, CURLOPT_FTPPORT, "-");
}

bool FtpClient::Connect() {
    Disconnect();
    // A line break in the credentials would split the USER or PASS command, so such credentials
    // are refused before anything connects.
    if (settings_.user.find_first_of("\r\n") != std::string::npos ||
        settings_.password.find_first_of("\r\n") != std::string::npos)
        return Fail("The user name or password holds a line break.");
    if (!OpenHandle()) return false;
    curl_->SetTrust(settings_.trust);
    PrepareRequest();
    curl_easy_setopt(curl_->get(), CURLOPT_URL, Url("").c_str());
    // Only the login and the move to the root URL run; no listing or file is transferred.
    curl_easy_setopt(curl_->get(), CURLOPT_NOBODY, 1L);
    if (!Run()) {
        curl_.reset();
        return false;
    }
    folder_.clear();
    connected_ = true;
    return true;
}

void FtpClient::Disconnect() {
    CloseHandle();
    folder_.clear();
}

bool FtpClient::ChangeDir(const std::string& folder) {
    if (!connected_) return Fail("Not connected.");
    const std::string target = AsFolder(folder);
    PrepareRequest();
    curl_easy_setopt(curl_->get(), CURLOPT_URL, Url(target).c_str());
    curl_easy_setopt(curl_->get(), CURLOPT_NOBODY, 1L);
    if (!Run()) return false;
    // The folder is kept only here; each later URL starts at the login folder with this prefix.
    folder_ = target;
    return true;
}

bool FtpClient::CreateDir(const std::string& folder) {
    if (!connected_) return Fail("Not connected.");
    std::string name = AsFolder(folder);
    // The slash that AsFolder added is removed: "/logs/" gives "MKD logs", relative to the login
    // folder.
    if (!name.empty()) name.pop_back();
    if (name.empty() || !SafeCommandArgument(name)) return Fail("Invalid folder name.");
    CurlSlist commands;
    AppendLine(commands, "MKD " + name);
    // After the request has gone back to the login folder: commands sent before it would
    // run in whatever folder the reused connection was left in.
    PrepareRequest();
    curl_easy_setopt(curl_->get(), CURLOPT_URL, Url("").c_str());
    curl_easy_setopt(curl_->get(), CURLOPT_NOBODY, 1L);
    curl_easy_setopt(curl_->get(), CURLOPT_POSTQUOTE, commands.get());
    return Run();
}

bool FtpClient::SetBinary() {
    if (!connected_) return Fail("Not connected.");
    // Only checks the connection: libcurl transfers in binary mode unless told otherwise.
    return true;
}

bool FtpClient::Put(const std::filesystem::path& local, const std::string& remoteName, bool resume,
                    std::uint64_t* sent) {
    // Zeroed first, so that a failure before any transfer reports no bytes sent.
    if (sent) *sent = 0;
    if (!connected_) return Fail("Not connected.");
    // A name with a slash would leave the folder chosen by ChangeDir.
    if (remoteName.empty() || remoteName.find('/') != std::string::npos) return Fail("Invalid remote file name.");
    return SendFile(local, Url(folder_ + remoteName), resume, sent);
}

std::optional<std::uint64_t> FtpClient::RemoteSize(const std::string& remoteName) {
    if (!connected_) return Fail("Not connected."), std::nullopt;
    PrepareRequest();
    CURL* h = curl_->get();
    curl_easy_setopt(h, CURLOPT_URL, Url(folder_ + remoteName).c_str());
    curl_easy_setopt(h, CURLOPT_NOBODY, 1L);
    if (!Run()) return std::nullopt;
    curl_off_t length = -1;
    // libcurl reports -1 when the server gave no size for the file.
    if (curl_easy_getinfo(h, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length) != CURLE_OK || length < 0)
        return Fail("The server did not report the size of " + remoteName), std::nullopt;
    return static_cast<std::uint64_t>(length);
}

}  // namespace tw
