/*
 * Sends one mail per Send call. CheckMessage first validates the addresses, names, subject and
 * attachment files. The attachments are then optionally zipped in a scratch folder, and a shared
 * prepare step sets up the curl handle for each request. When a login is set, a NOOP request first
 * confirms through curl's command trace that AUTH was sent. Then the MIME body, the headers and
 * the envelope are set and the mail is sent, and every failure leaves its reason for LastError
 * through Fail.
 */
#include "kit/transfer/SmtpMailer.h"

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <ctime>
#include <memory>
#include <system_error>

#include "kit/archives/ZipArchive.h"
#include "kit/text/RandomHex.h"
#include "kit/transfer/CurlEasy.h"
#include "kit/transfer/MailHeaders.h"
#include "kit/transfer/RemotePath.h"
#include "platform/CallbackGuard.h"

namespace fs = std::filesystem;

namespace tw {
namespace {

// The name the zip of the attachments shows: a name without the ending (a run's folder name,
// say) gets it, or the receiver's mail program cannot tell what the file is.
std::string ZipAttachmentName(const std::string& wanted) {
    // Example: "run-1" gives "run-1.zip", "Logs.ZIP" stays as it is, and an empty name gives
    // "attachments.zip".
    if (wanted.empty()) return "attachments.zip";
    const std::string ending = ".zip";
    const bool hasEnding =
        wanted.size() >= ending.size() &&
        std::equal(ending.begin(), ending.end(), wanted.end() - static_cast<std::ptrdiff_t>(ending.size()),
                   [](char a, char b) { return a == std::tolower(static_cast<unsigned char>(b)); });
    return hasEnding ? wanted : wanted + ending;
}

struct MimeFree {
    void operator()(curl_mime* mime) const { curl_mime_free(mime); }
};

const char* LoginOption(SmtpAuth auth) {
    switch (auth) {
        case SmtpAuth::Login:
            return "AUTH=LOGIN";
        case SmtpAuth::Plain:
            return "AUTH=PLAIN";
        case SmtpAuth::CramMd5:
            return "AUTH=CRAM-MD5";
        case SmtpAuth::Ntlm:
            return "AUTH=NTLM";
        case SmtpAuth::None:
            break;
    }
    return nullptr;
}

// Whether curl logged in, seen through its trace of the commands it sent.
struct SessionTrace {
    bool authSent = false;
};

int OnTrace(CURL*, curl_infotype type, char* data, std::size_t size, void* target) {
    auto* trace = static_cast<SessionTrace*>(target);
    // curl calls this only while CURLOPT_VERBOSE is on. SMTP commands curl sends arrive as
    // CURLINFO_HEADER_OUT, so a line starting "AUTH " means a login was attempted. Returning 0 is
    // what curl requires of this callback.
    if (type == CURLINFO_HEADER_OUT && std::string_view(data, size).substr(0, 5) == "AUTH ") trace->authSent = true;
    return 0;
}

// A temporary folder removed with its content when the send ends.
class ScratchDir {
public:
    explicit ScratchDir(const fs::path& base) {
        std::error_code ec;
        const fs::path root = base.empty() ? fs::temp_directory_path(ec) : base;
        path_ = root / ("mail-" + RandomHex(7));
        // create_directories also returns false when the folder already exists. The path is then
        // cleared, so the destructor removes nothing it did not make.
        if (!fs::create_directories(path_, ec)) path_.clear();
    }
    ~ScratchDir() {
        std::error_code ec;
        if (!path_.empty()) fs::remove_all(path_, ec);
    }
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;
    const fs::path& path() const { return path_; }

private:
    fs::path path_;
};

// Line breaks of the body as CRLF, which the quoted-printable encoding keeps as line breaks.
std::string WithCrLf(const std::string& text) {
    std::string out;
    out.reserve(text.size() + text.size() / 32);
    for (std::size_t i = 0; i < text.size(); ++i) {
        // A "\n" already preceded by "\r" is kept as it is, so "a\nb\r\nc" becomes "a\r\nb\r\nc".
        // The reserve adds about 3% for the inserted bytes.
        if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) out += '\r';
        out += text[i];
    }
    return out;
}

std::string MessageIdDomain(const std::string& from) {
    const auto at = from.rfind('@');
    // The Message-ID domain is the part after the last "@"; "localhost" covers an address without
    // one.
    return at == std::string::npos ? "localhost" : from.substr(at + 1);
}

}  // namespace

bool SmtpMailer::Fail(std::string text) {
    error_ = std::move(text);
    return false;
}

bool SmtpMailer::CheckMessage(const MailMessage& message) {
    if (!IsValidMailAddress(message.from.address))
        return Fail("Invalid sender address \"" + message.from.address + "\".");
    if (!IsSafeDisplayName(message.from.name)) return Fail("The sender name holds a line break or angle bracket.");
    if (!IsSafeHeaderText(message.subject)) return Fail("The subject holds a line break.");
    std::size_t recipients = 0;
    // Recipients are counted over To, CC and BCC together, so a mail with only BCC recipients is
    // accepted.
    for (const auto* list : {&message.to, &message.cc, &message.bcc}) {
        for (const auto& r : *list) {
            if (!IsValidMailAddress(r.address)) return Fail("Invalid recipient address \"" + r.address + "\".");
            if (!IsSafeDisplayName(r.name)) return Fail("A recipient name holds a line break or angle bracket.");
            ++recipients;
        }
    }
    if (recipients == 0) return Fail("The mail has no recipient.");
    for (const auto& file : message.attachments) {
        std::error_code ec;
        // Unreadable files are caught here, before any connection is made.
        if (!fs::is_regular_file(file, ec) || ::access(file.c_str(), R_OK) != 0)
            return Fail("Cannot read the attachment " + file.string());
    }
    return true;
}

bool SmtpMailer::Send(const MailMessage& message) {
    if (!CheckMessage(message)) return false;
    const bool login = settings_.auth != SmtpAuth::None;
    if (login && (!IsSafeHeaderText(settings_.user) || !IsSafeHeaderText(settings_.password)))
        return Fail("The user name or password holds a line break.");

    // The scratch folder is made on every send but needed only for the zip; the check below fails
    // the send only when a zip is wanted and the folder could not be made.
    ScratchDir scratch(settings_.scratchFolder);
    std::vector<std::pair<fs::path, std::string>> files;  // path, name shown
    if (message.zipAttachments && !message.attachments.empty()) {
        if (scratch.path().empty()) return Fail("Cannot create a temporary folder for the zipped attachments.");
        const std::string name = ZipAttachmentName(message.zipName);
        // The zip has a fixed name on disk; the shown name, which may hold any UTF-8, goes only
        // into the header.
        const fs::path zipPath = scratch.path() / "attachments.zip";
        ZipArchive zip;
        zip.SetStopCheck(stop_);
        bool ok = zip.Create(zipPath);
        for (std::size_t i = 0; ok && i < message.attachments.size(); ++i)
            ok = zip.AddFile(message.attachments[i], message.attachments[i].filename().string());
        // Each AddFile runs only while every earlier step has succeeded. Close is skipped after a
        // failure, and the zip's last error is reported.
        if (!ok || !zip.Close()) return Fail("Cannot zip the attachments: " + zip.LastError());
        files.emplace_back(zipPath, name);
    } else {
        for (const auto& file : message.attachments) files.emplace_back(file, file.filename().string());
    }

    CurlEasy curl;
    if (!curl) return Fail("The network library could not be prepared.");
    curl.SetProxy(settings_.proxy);
    curl.SetTrust(settings_.trust);
    curl.SetStopCheck(stop_);
    const std::string url = std::string(settings_.tls == SmtpTls::Implicit ? "smtps://" : "smtp://") +
                            UrlHost(settings_.host) + ":" + std::to_string(settings_.port);
    SessionTrace trace;
    // Both requests go through prepare, so the NOOP probe and the send use the same URL, TLS and
    // login options after ResetRequest.
    auto prepare = [&] {
        curl.ResetRequest();
        CURL* h = curl.get();
        curl_easy_setopt(h, CURLOPT_URL, url.c_str());
        curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT, 30L);
        // 0 sets no limit on the whole transfer; only the connect step gets a timeout.
        curl_easy_setopt(h, CURLOPT_TIMEOUT, 0L);
        curl_easy_setopt(h, CURLOPT_DEBUGFUNCTION, (GuardedCallback<&OnTrace, 0>));
        curl_easy_setopt(h, CURLOPT_DEBUGDATA, &trace);
        curl_easy_setopt(h, CURLOPT_VERBOSE, 1L);
        // With CURLUSESSL_ALL, curl fails when STARTTLS cannot be set up instead of going on in
        // plain text.
        if (settings_.tls == SmtpTls::StartTls) curl_easy_setopt(h, CURLOPT_USE_SSL, static_cast<long>(CURLUSESSL_ALL));
        if (login) {
            curl_easy_setopt(h, CURLOPT_USERNAME, settings_.user.c_str());
            curl_easy_setopt(h, CURLOPT_PASSWORD, settings_.password.c_str());
            curl_easy_setopt(h, CURLOPT_LOGIN_OPTIONS, LoginOption(settings_.auth));
        }
    };

    if (login) {
        // curl quietly skips the login when the server offers none and would then send the
        // mail unauthenticated; ask first, on a command that sends nothing.
        prepare();
        curl_easy_setopt(curl.get(), CURLOPT_CUSTOMREQUEST, "NOOP");
        curl_easy_setopt(curl.get(), CURLOPT_NOBODY, 1L);
        if (curl.Perform() != CURLE_OK) return Fail(curl.ErrorText());
        // A NOOP that succeeded with no AUTH line in the trace means curl skipped the login.
        if (!trace.authSent) return Fail("The SMTP server offers no login; the mail was not sent.");
    }

    prepare();
    CURL* h = curl.get();
    // The MIME tree is owned here and freed on every return. It must outlive the Perform below.
    std::unique_ptr<curl_mime, MimeFree> mime(curl_mime_init(h));
    curl_mimepart* part = curl_mime_addpart(mime.get());
    const std::string body = WithCrLf(message.body);
    curl_mime_data(part, body.data(), body.size());
    curl_mime_type(part, message.html ? "text/html; charset=utf-8" : "text/plain; charset=utf-8");
    curl_mime_encoder(part, "quoted-printable");
    for (const auto& [path, name] : files) {
        part = curl_mime_addpart(mime.get());
        if (curl_mime_filedata(part, path.c_str()) != CURLE_OK)
            return Fail("Cannot read the attachment " + path.string());
        // The name goes into the header encoded, never as curl would quote it: a name made from
        // a database name may hold a line break.
        CurlSlist disposition;
        AppendLine(disposition, AttachmentDisposition(name));
        // With take-ownership set to 1, curl frees the released list together with the part.
        if (curl_mime_headers(part, disposition.release(), 1) != CURLE_OK)
            return Fail("Cannot name the attachment " + path.string());
        // A zip always goes as bytes, even when the files inside it are text.
        const bool text = message.textAttachments && !message.zipAttachments;
        curl_mime_type(part, text ? "text/plain; charset=utf-8" : "application/octet-stream");
        curl_mime_encoder(part, "base64");
    }
    curl_easy_setopt(h, CURLOPT_MIMEPOST, mime.get());

    CurlSlist headers;
    AppendLine(headers, "Date: " + MailDate(std::time(nullptr)));
    AppendLine(headers, "From: " + FormatMailbox(message.from.name, message.from.address));
    auto addressList = [](const std::vector<MailAddress>& list) {
        std::string text;
        // Addresses are joined by a comma and folded onto continuation lines, which keeps each
        // header line short.
        for (const auto& r : list) text += (text.empty() ? "" : ",\r\n ") + FormatMailbox(r.name, r.address);
        return text;
    };
    // BCC never appears in the headers; its addresses go only into the envelope below.
    if (!message.to.empty()) AppendLine(headers, "To: " + addressList(message.to));
    if (!message.cc.empty()) AppendLine(headers, "Cc: " + addressList(message.cc));
    AppendLine(headers, "Subject: " + EncodeHeaderText(message.subject));
    AppendLine(headers, "Message-ID: <" + RandomHex(16) + "@" + MessageIdDomain(message.from.address) + ">");
    // For SMTP, libcurl writes the CURLOPT_HTTPHEADER entries as the mail's header lines.
    curl_easy_setopt(h, CURLOPT_HTTPHEADER, headers.get());

    const std::string from = "<" + message.from.address + ">";
    curl_easy_setopt(h, CURLOPT_MAIL_FROM, from.c_str());
    CurlSlist recipients;
    for (const auto* list : {&message.to, &message.cc, &message.bcc})
        for (const auto& r : *list) AppendLine(recipients, "<" + r.address + ">");
    curl_easy_setopt(h, CURLOPT_MAIL_RCPT, recipients.get());
    if (curl.Perform() != CURLE_OK) return Fail(curl.ErrorText());
    // A successful send clears the error left by an earlier call.
    error_.clear();
    return true;
}

}  // namespace tw
