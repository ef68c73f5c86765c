/*
 * Turns stored SMTP settings and an e-mail record into the mail library's settings and message.
 * The constructor converts the settings to UTF-8 and chooses authentication, TLS, proxy and trust
 * once. Each Send builds a message, sends it through a new mailer that uses those settings and the
 * stop check set at the time, and keeps the error text.
 */
#include "execution/delivery/MailDriver.h"

#include <algorithm>

#include "core/program/ProgramGlobals.h"
#include "execution/delivery/UploadDriver.h"
#include "platform/PathText.h"
#include "platform/TextCodec.h"

namespace {

constexpr int kImplicitTlsPort = 465;

// Stored methods 1 to 4 are mapped; 0 and every other value mean no authentication.
tw::SmtpAuth AuthOf(int method) {
    switch (method) {
        case 1:
            return tw::SmtpAuth::Login;
        case 2:
            return tw::SmtpAuth::Plain;
        case 3:
            return tw::SmtpAuth::CramMd5;
        case 4:
            return tw::SmtpAuth::Ntlm;
        default:
            return tw::SmtpAuth::None;
    }
}

// The mail settings keep a recipient as typed after its ";", so "a@x.org; b@x.org" holds
// " b@x.org": the blanks around it are no part of the address.
std::string WithoutBlanks(const std::wstring& text) {
    const std::size_t first = text.find_first_not_of(L' ');
    if (first == std::wstring::npos) return {};
    return tw::WideToUtf8(text.substr(first, text.find_last_not_of(L' ') - first + 1));
}

std::vector<tw::MailAddress> Recipients(const std::vector<TMailRecipient>& list) {
    std::vector<tw::MailAddress> out;
    out.reserve(list.size());
    // One address per stored recipient, in stored order; an empty one is passed on as it is.
    for (const auto& r : list) out.push_back({WithoutBlanks(r.Name), WithoutBlanks(r.Address)});
    return out;
}

}  // namespace

CMailSender::CMailSender(const TSMTPOptions& settings) {
    m_Settings.host = tw::WideToUtf8(settings.Host);
    m_Settings.port = settings.Port;
    m_Settings.auth = AuthOf(settings.AuthenticationMethod);
    m_Settings.user = tw::WideToUtf8(settings.Username);
    m_Settings.password = tw::WideToUtf8(settings.Password);
    // "SMTP with SSL": TLS from the first byte on the SMTPS port, STARTTLS (required) anywhere
    // else, as mail servers offer it.
    if (settings.UseSSLEncode)
        m_Settings.tls = settings.Port == kImplicitTlsPort ? tw::SmtpTls::Implicit : tw::SmtpTls::StartTls;
    // Without the flag, no proxy is set and the library's default stays.
    if (settings.UseProxy) {
        const auto& p = settings.ProxyServer;
        m_Settings.proxy =
            tw::MakeProxySettings(p.ProxyType, p.AuthenticationMethod, tw::WideToUtf8(p.Domain), tw::WideToUtf8(p.Host),
                                  p.Port, tw::WideToUtf8(p.Username), tw::WideToUtf8(p.Password));
    }
    m_Settings.trust.extraCaFile = tw::WideToPath(tw::TrustedCertificatesPath());
    // The scratch folder is set only when a data folder is known.
    if (!g_DataFolder.empty()) m_Settings.scratchFolder = tw::WideToPath(g_DataFolder + L"Temp/");
}

int CMailSender::Send(const TEmail& mail, bool textAttachments) {
    tw::MailMessage message;
    message.subject = tw::WideToUtf8(mail.Subject);
    if (mail.Body) message.body = tw::WideToUtf8(*mail.Body);
    message.html = mail.Format != 0;
    message.from = {tw::WideToUtf8(mail.FromName), tw::WideToUtf8(mail.FromAddress)};
    message.to = Recipients(mail.ToList);
    message.cc = Recipients(mail.CCList);
    message.bcc = Recipients(mail.BCCList);
    // A negative count gives no attachments, and a count above the list's size is capped: a count
    // of 5 with 3 paths sends 3.
    const auto count = std::min<std::size_t>(static_cast<std::size_t>(std::max(0, mail.AttcchmentCount)),
                                             mail.AttachmentsPathList.size());
    for (std::size_t i = 0; i < count; ++i) message.attachments.push_back(tw::WideToPath(mail.AttachmentsPathList[i]));
    message.textAttachments = textAttachments;
    message.zipAttachments = mail.ZipAttachments != 0;
    message.zipName = tw::WideToUtf8(mail.ZipName);

    // A new mailer is made for each message and given the stop check as it is now.
    tw::SmtpMailer mailer(m_Settings);
    mailer.SetStopCheck(m_Stop);
    if (!mailer.Send(message)) {
        m_ErrorCode = -1;
        m_ErrorText = tw::Utf8ToWide(mailer.LastError());
        return -1;
    }
    // The error text is cleared only on success; it keeps the last failure until then.
    m_ErrorText.clear();
    return 0;
}
