/*
 * Drives SFTP through the curl handle of the CurlSession base. Each operation calls PrepareRequest
 * to reset the handle and reapply the login, host-key and timeout options, then sets its own URL
 * and options and calls Run. Connect lists the home folder once to prove the login, and the public
 * operations refuse until it has succeeded. Listings serve both OpenDir and RemoteSize, which
 * reads the size from ls -l lines.
 */
#include "kit/transfer/SftpClient.h"

#include <sstream>
#include <system_error>

#include "kit/transfer/RemotePath.h"
#include "platform/CallbackGuard.h"

namespace tw {
namespace {

// A listing larger than 64 MiB aborts the transfer: OnListing then returns 0, which curl treats as
// a write error.
constexpr std::size_t kMaxListing = 64u << 20;

// Without its trailing "/"; a leading "/" stays, alone: it makes the path absolute.
std::string Trimmed(std::string path) {
    // Example: "//a/b//" becomes "/a/b", "a/b/" becomes "a/b", and "///" becomes "/".
    const bool absolute = IsAbsoluteRemotePath(path);
    while (!path.empty() && path.front() == '/') path.erase(0, 1);
    while (!path.empty() && path.back() == '/') path.pop_back();
    return absolute ? "/" + path : path;
}

// A path argument of a curl SFTP quote command, in double quotes.
std::string QuotedArgument(const std::string& path) {
    std::string out = "\"";
    for (const char c : path) {
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    return out + "\"";
}

}  // namespace

SftpClient::SftpClient(SftpSettings settings) : CurlSession(std::move(settings)) {}

SftpClient::~SftpClient() { Disconnect(); }

// A path with a leading "/" names the server's own folder; any other lies in the login's home.
std::string SftpClient::Url(const std::string& path) const {
    const std::string server = "sftp://" + UrlHost(settings_.host) + ":" + std::to_string(settings_.port);
    // EscapeRemotePath drops an absolute path's leading "/", so "/tmp/up" gives ".../tmp/up". A
    // relative path goes under "/~/", which curl maps to the login's home.
    if (IsAbsoluteRemotePath(path)) return server + "/" + EscapeRemotePath(path);
    return server + "/~/" + EscapeRemotePath(path);
}

int SftpClient::OnHostKey(void* self, int, const char* key, std::size_t keyLength) {
    auto* me = static_cast<SftpClient*>(self);
    std::string error;
    // Without a check function every key is refused. The function's own reason is kept for
    // FailureReason, with a generic text when it gives none.
    if (me->settings_.hostKeyCheck && me->settings_.hostKeyCheck(key, keyLength, error)) return CURLKHMATCH_OK;
    me->hostKeyError_ = error.empty() ? "The host key of " + me->settings_.host + " cannot be checked." : error;
    return CURLKHMATCH_MISMATCH;
}

void SftpClient::PrepareRequest() {
    hostKeyError_.clear();
    curl_->ResetRequest();
    CURL* h = curl_->get();
    curl_easy_setopt(h, CURLOPT_USERNAME, settings_.user.c_str());
    long auth = 0;
    if (settings_.usePassword) {
        curl_easy_setopt(h, CURLOPT_PASSWORD, settings_.password.c_str());
        auth |= CURLSSH_AUTH_PASSWORD;
    }
    // Connect sets keyReadable_. An unreadable key is left out when a password is also allowed, so
    // the login then uses only the password.
    if (settings_.useKey && keyReadable_) {
        curl_easy_setopt(h, CURLOPT_SSH_PRIVATE_KEYFILE, settings_.privateKey.c_str());
        // An empty public key file name lets libcurl derive the public key from the private one.
        curl_easy_setopt(h, CURLOPT_SSH_PUBLIC_KEYFILE, "");
        if (!settings_.keyPassphrase.empty()) curl_easy_setopt(h, CURLOPT_KEYPASSWD, settings_.keyPassphrase.c_str());
        auth |= CURLSSH_AUTH_PUBLICKEY;
    }
    curl_easy_setopt(h, CURLOPT_SSH_AUTH_TYPES, auth);
    // The key is checked here rather than against curl's known-hosts file: curl looks only for
    // keys of the type the server shows, and would trust a host recorded with another type.
    curl_easy_setopt(h, CURLOPT_SSH_HOSTKEYFUNCTION, (GuardedCallback<&SftpClient::OnHostKey, CURLKHMATCH_MISMATCH>));
    curl_easy_setopt(h, CURLOPT_SSH_HOSTKEYDATA, this);
    curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS, settings_.connectTimeoutMs);
    curl_easy_setopt(h, CURLOPT_LOW_SPEED_LIMIT, 1L);
    // The transfer aborts when less than 1 byte per second moves for the idle time in whole
    // seconds, at least 1. For example, 15000 ms gives 15 s and 500 ms gives 1 s.
    curl_easy_setopt(h, CURLOPT_LOW_SPEED_TIME, std::max(1L, settings_.idleTimeoutMs / 1000));
    // Backups and the folders made for them are the login's alone on the server, as they are here.
    curl_easy_setopt(h, CURLOPT_NEW_FILE_PERMS, 0600L);
    curl_easy_setopt(h, CURLOPT_NEW_DIRECTORY_PERMS, 0700L);
}

std::string SftpClient::FailureReason() const { return hostKeyError_.empty() ? curl_->ErrorText() : hostKeyError_; }

std::size_t SftpClient::OnListing(char* data, std::size_t size, std::size_t count, void* target) {
    auto* text = static_cast<std::string*>(target);
    const std::size_t n = size * count;
    // A null target, as Connect and OpenDir pass, accepts and discards the data, so the listing
    // only proves access.
    if (!text) return n;
    if (text->size() + n > kMaxListing) return 0;
    text->append(data, n);
    return n;
}

bool SftpClient::List(const std::string& folder, std::string* listing, bool namesOnly) {
    PrepareRequest();
    CURL* h = curl_->get();
    const std::string path = Trimmed(folder);
    // A trailing "/" makes curl list the folder rather than fetch a file. "" (home) and "/" (root)
    // already map to folder URLs.
    curl_easy_setopt(h, CURLOPT_URL, Url(path.empty() || path == "/" ? path : path + "/").c_str());
    curl_easy_setopt(h, CURLOPT_DIRLISTONLY, namesOnly ? 1L : 0L);
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, (GuardedCallback<&SftpClient::OnListing, 0>));
    curl_easy_setopt(h, CURLOPT_WRITEDATA, listing);
    return Run();
}

bool SftpClient::Connect() {
    Disconnect();
    if (!settings_.hostKeyCheck) return Fail("No known-hosts file is set; the host cannot be checked.");
    keyReadable_ = false;
    if (settings_.useKey) {
        std::FILE* key = std::fopen(settings_.privateKey.c_str(), "rbe");
        keyReadable_ = key != nullptr;
        if (key) std::fclose(key);
        if (!keyReadable_ && !settings_.usePassword)
            return Fail("Cannot read the private key file " + settings_.privateKey.string());
    }
    if (!settings_.usePassword && !settings_.useKey) return Fail("No login method is set.");
    if (!OpenHandle()) return false;
    // This first request connects, checks the host key and logs in. On failure the handle is
    // dropped, so no half-open session remains.
    if (!List("", nullptr, true)) {
        curl_.reset();
        return false;
    }
    connected_ = true;
    return true;
}

void SftpClient::Disconnect() { CloseHandle(); }

bool SftpClient::OpenDir(const std::string& folder) {
    if (!connected_) return Fail("Not connected.");
    return List(folder, nullptr, true);
}

bool SftpClient::CreateDir(const std::string& folder) {
    if (!connected_) return Fail("Not connected.");
    const std::string path = Trimmed(folder);
    // Empty and root paths are refused, and so are CR and LF, which would end the quote command.
    if (path.empty() || path == "/" || path.find_first_of("\r\n") != std::string::npos)
        return Fail("Invalid folder name.");
    CurlSlist commands;
    // A relative path lies in the login folder, an absolute one where it says: curl does not
    // expand "/~/" in commands.
    AppendLine(commands, "mkdir " + QuotedArgument(path));
    PrepareRequest();
    CURL* h = curl_->get();
    curl_easy_setopt(h, CURLOPT_URL, Url("").c_str());
    curl_easy_setopt(h, CURLOPT_NOBODY, 1L);
    curl_easy_setopt(h, CURLOPT_QUOTE, commands.get());
    return Run();
}

bool SftpClient::Upload(const std::filesystem::path& local, const std::string& remotePath, bool resume,
                        std::uint64_t* sent) {
    if (sent) *sent = 0;
    if (!connected_) return Fail("Not connected.");
    const std::string path = Trimmed(remotePath);
    if (path.empty() || path == "/") return Fail("Invalid remote path.");
    return SendFile(local, Url(path), resume, sent);
}

std::optional<std::uint64_t> SftpClient::RemoteSize(const std::string& remotePath) {
    if (!connected_) return Fail("Not connected."), std::nullopt;
    const std::string path = Trimmed(remotePath);
    const std::size_t slash = path.rfind('/');
    // Example: "a/b/c" lists "a/b" to find "c", "/x" lists "/" to find "x", and "c" lists the home
    // folder.
    const std::string folder = slash == std::string::npos ? "" : slash == 0 ? "/" : path.substr(0, slash);
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    std::string listing;
    if (!List(folder, &listing, false)) return std::nullopt;
    // Lines as "ls -l" writes them: mode, links, owner, group, size, month, day, time or
    // year, then the name.
    std::istringstream lines(listing);
    std::string line;
    while (std::getline(lines, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // Only regular files count: lines not starting with "-" (folders, links, totals) are
        // skipped.
        if (line.empty() || line.front() != '-') continue;
        std::istringstream fields(line);
        std::string field[8];
        bool complete = true;
        for (auto& f : field) complete = complete && static_cast<bool>(fields >> f);
        if (!complete) continue;
        std::string rest;
        std::getline(fields, rest);
        // What follows the eight fields is the name, inner spaces included; only the one
        // separating space is removed.
        if (!rest.empty() && rest.front() == ' ') rest.erase(0, 1);
        if (rest != name) continue;
        try {
            return static_cast<std::uint64_t>(std::stoull(field[4]));
        } catch (...) {
            // A size field that is not a number ends the search, since the name has matched but
            // its size cannot be read.
            break;
        }
    }
    return Fail("The server did not report the size of " + remotePath), std::nullopt;
}

}  // namespace tw
