// One mail sent over SMTP through libcurl: a MIME message with a plain or HTML body and file
// attachments (optionally zipped into one), To/CC/BCC (BCC only in the envelope), login,
// STARTTLS or TLS from the start, and a proxy.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "kit/text/StopCheck.h"
#include "kit/transfer/TransferSettings.h"

namespace tw {

enum class SmtpAuth { None, Login, Plain, CramMd5, Ntlm };
enum class SmtpTls { None, StartTls, Implicit };

struct SmtpSettings {
    std::string host;
    int port = 25;
    SmtpAuth auth = SmtpAuth::None;
    std::string user;
    std::string password;
    SmtpTls tls = SmtpTls::None;
    ProxySettings proxy;
    TlsTrust trust;
    long timeoutSeconds = 60;
    // Where a zip of the attachments is made; the system's temporary folder when empty.
    std::filesystem::path scratchFolder;
};

struct MailAddress {
    std::string name;  // UTF-8
    std::string address;
};

struct MailMessage {
    std::string subject;  // UTF-8
    std::string body;     // UTF-8
    bool html = false;
    MailAddress from;
    std::vector<MailAddress> to;
    std::vector<MailAddress> cc;
    std::vector<MailAddress> bcc;
    std::vector<std::filesystem::path> attachments;
    // The attachments are UTF-8 text and go as such (text/plain), so that a mail client shows
    // them; otherwise they go as files of bytes. A ZIP of them is a file of bytes either way.
    bool textAttachments = false;
    bool zipAttachments = false;
    std::string zipName;  // UTF-8 file name of the one zip attachment
};

class SmtpMailer {
public:
    explicit SmtpMailer(SmtpSettings settings) : settings_(std::move(settings)) {}

    bool Send(const MailMessage& message);

    void SetStopCheck(StopCheck stop) { stop_ = std::move(stop); }
    const std::string& LastError() const { return error_; }

private:
    bool Fail(std::string text);
    bool CheckMessage(const MailMessage& message);

    SmtpSettings settings_;
    StopCheck stop_;
    std::string error_;
};

}  // namespace tw
