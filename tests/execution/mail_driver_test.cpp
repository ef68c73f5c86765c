/*
 * Sends mail through CMailSender, and once through SmtpMailer directly, to local SMTP sinks and
 * proxies found through environment variables; TW_REQUIRE_PEER skips a test whose peer is not
 * configured. Each test builds TSMTPOptions and a TEmail with the helpers below and sends it. It
 * then asks the sink for a JSON description of the message whose subject holds a unique token, and
 * checks that text by substring. Tests that expect a refusal check that Send returns -1 and that
 * the sink reports no message with that token.
 */
#include "execution/delivery/MailDriver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "execution/upload_test_peers.h"
#include "kit/KitTestFiles.h"
#include "kit/transfer/SmtpMailer.h"
#include "platform/TextCodec.h"

namespace fs = std::filesystem;
using namespace tw;
using namespace tw::test;

namespace {

std::wstring WideOfUtf8(const std::string& s) { return Utf8ToWide(s); }

// The default port variable gives the sink that offers login; other tests pass the no-login or
// implicit-TLS port variable. They share the same user, password, mail folder and host variables,
// and the mail folder becomes the peer's root, which Received reads.
std::optional<TransferPeer> SmtpPeer(const char* portVar = "TW_SMTP_PORT") {
    return FindTransferPeer(portVar, "TW_SMTP_USER", "TW_SMTP_PASSWORD", "TW_SMTP_MAILDIR", "TW_SMTP_HOST");
}

// Login method and SSL are passed as bare integers. Across these tests, method 0 is used against
// the server without login, methods 1 and 2 against the one with login, and SSL 1 yields a session
// the sink reports as "tls": true.
TSMTPOptions Options(const TransferPeer& peer, int auth, int ssl) {
    TSMTPOptions o;
    o.Host = WideOfUtf8(peer.host);
    o.Port = peer.port;
    o.AuthenticationMethod = auth;
    o.Username = WideOfUtf8(peer.user);
    o.Password = WideOfUtf8(peer.password);
    o.UseSSLEncode = ssl;
    return o;
}

// The token in the subject is the only thing Received searches by, so every send needs a fresh
// one. The second To entry has an empty display name, and the BCC entry has a name ("Hidden") that
// the first test checks never appears in what the sink received.
TEmail Mail(const std::string& token) {
    TEmail m;
    m.Subject = WideOfUtf8("Backup " + token);
    m.Body = L"The backup ran.\nLine two.";
    m.FromName = L"Tarnwell";
    m.FromAddress = L"backup@example.org";
    m.ToList = {{L"Ann", L"ann@example.org"}, {L"", L"bob@example.org"}};
    m.CCList = {{L"Carl", L"carl@example.org"}};
    m.BCCList = {{L"Hidden", L"hidden@example.org"}};
    return m;
}

// The sink's description of the message whose subject holds `token` (JSON text).
std::string Received(const TransferPeer& peer, const std::string& token) {
    // The script reads the mail folder at peer.root and prints JSON whose exact spacing the
    // substring checks below depend on. The output is empty if the script prints nothing.
    std::string out;
    RunCommand({"/usr/bin/python3", std::string(TW_SOURCE_DIR) + "/tests/servers/smtp_inspect.py", peer.root, token},
               &out);
    return out;
}

bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

TEST(MailSender, SendsMimeWithAttachmentsOverStartTlsWithLogin) {
    TW_REQUIRE_PEER(peer, SmtpPeer());
    TestDataFolder data(true);
    TempDir tmp;
    WriteFileBytes(tmp.path() / "a.sql", "CREATE TABLE a (id INT);\n");
    // The 70000-byte file is checked below by its exact size, so a large attachment must arrive
    // whole, not just a small one.
    WriteFileBytes(tmp.path() / "b.sql", std::string(70000, 'b'));
    // Both login methods run over TLS (SSL 1), each with its own token so the two messages are
    // told apart.
    for (const int auth : {1, 2}) {
        const std::string token = UniqueName("mime");
        TEmail mail = Mail(token);
        mail.AttachmentsPathList = {PathToWide(tmp.path() / "a.sql"), PathToWide(tmp.path() / "b.sql")};
        // The count is set by hand to match the two paths in the list.
        mail.AttcchmentCount = 2;
        CMailSender sender(Options(peer, auth, 1));
        ASSERT_EQ(sender.Send(mail), 0) << WideToUtf8(sender.GetErrorText());
        const std::string got = Received(peer, token);
        EXPECT_TRUE(Has(got, "\"login\": \"twmail\"")) << got;
        EXPECT_TRUE(Has(got, "\"tls\": true")) << got;
        EXPECT_TRUE(Has(got, "\"type\": \"text/plain\"")) << got;
        EXPECT_TRUE(Has(got, "The backup ran.")) << got;
        // "CREATE TABLE a (id INT);\n" is 25 bytes, the size the sink must report.
        EXPECT_TRUE(Has(got, "\"filename\": \"a.sql\", \"size\": 25")) << got;
        EXPECT_TRUE(Has(got, "\"filename\": \"b.sql\", \"size\": 70000")) << got;
        EXPECT_TRUE(Has(got, "ann@example.org") && Has(got, "carl@example.org")) << got;
        // BCC only in the envelope.
        EXPECT_TRUE(Has(got, "\"hidden@example.org\"]")) << got;
        EXPECT_EQ(got.find("Hidden"), std::string::npos) << got;
        EXPECT_TRUE(Has(got, "\"bcc_header\": false")) << got;
    }
}

TEST(MailSender, HtmlBodyZippedAttachmentsAndEncodedHeaders) {
    TW_REQUIRE_PEER(peer, SmtpPeer());
    TestDataFolder data(true);
    TempDir tmp;
    // The empty token is replaced when the subject is overwritten two lines down, so the non-ASCII
    // subject still carries the unique token Received looks for.
    TEmail mail = Mail("");
    const std::string token = UniqueName("zip");
    mail.Subject = WideOfUtf8("Sicherung \xC3\xBC\xC3\xA4 " + token);
    mail.FromName = WideOfUtf8("J\xC3\xB6rg \"Admin\"");
    // Format 1 is what makes the sink see a text/html body, per the check below.
    mail.Format = 1;
    mail.Body = L"<html><body><b>done</b></body></html>";
    for (const char* name : {"x.sql", "y.sql", "z.sql"}) {
        // Each file holds "-- " plus its name plus a newline, 3 + 5 + 1 = 9 bytes, the member
        // sizes expected inside the zip.
        WriteFileBytes(tmp.path() / name, std::string("-- ") + name + "\n");
        mail.AttachmentsPathList.push_back(PathToWide(tmp.path() / name));
    }
    mail.AttcchmentCount = 3;
    mail.ZipAttachments = 1;
    mail.ZipName = L"run-files.zip";
    CMailSender sender(Options(peer, 1, 0));
    ASSERT_EQ(sender.Send(mail), 0) << WideToUtf8(sender.GetErrorText());
    const std::string got = Received(peer, token);
    EXPECT_TRUE(Has(got, "\"type\": \"text/html\"")) << got;
    EXPECT_TRUE(Has(got, "<b>done</b>")) << got;
    EXPECT_TRUE(Has(got, "\"filename\": \"run-files.zip\"")) << got;
    EXPECT_TRUE(Has(got, "\"members\": {\"x.sql\": 9, \"y.sql\": 9, \"z.sql\": 9}")) << got;
    // With zipping on, the files must appear only as zip members, never as separate attachments.
    EXPECT_FALSE(Has(got, "\"filename\": \"x.sql\"")) << got;
    EXPECT_TRUE(Has(got, "Sicherung \xC3\xBC\xC3\xA4")) << got;
    EXPECT_TRUE(Has(got, "J\xC3\xB6rg")) << got;
    // Non-ASCII subject and sender name must travel as base64 UTF-8 encoded words, while the
    // sink's decoded view still shows the original text.
    EXPECT_TRUE(Has(got, "=?UTF-8?B?")) << "non-ASCII headers travel encoded";
}

// The zip of the attachments is named as asked, with the ending the receiver's mail program
// needs to open it: a backup run names it after its folder, which has none.
TEST(MailSender, ZippedAttachmentsAlwaysEndInZip) {
    TW_REQUIRE_PEER(peer, SmtpPeer());
    TestDataFolder data(true);
    TempDir tmp;
    WriteFileBytes(tmp.path() / "x.sql", "-- x\n");
    // The rules these cases pin down: a name without the ending gets ".zip" appended; an existing
    // ending is kept whatever its case; ".zip" in the middle does not count; an empty name becomes
    // "attachments.zip".
    const struct {
        std::string asked, shown;
    } cases[] = {
        {"2026-12-15_01-02-03", "2026-12-15_01-02-03.zip"},
        {"LogFile.zip", "LogFile.zip"},
        {"Nightly.ZIP", "Nightly.ZIP"},
        {"dump.zip.part", "dump.zip.part.zip"},
        {"", "attachments.zip"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.asked);
        const std::string token = UniqueName("zipname");
        TEmail mail = Mail(token);
        mail.AttachmentsPathList = {PathToWide(tmp.path() / "x.sql")};
        mail.AttcchmentCount = 1;
        mail.ZipAttachments = 1;
        mail.ZipName = WideOfUtf8(c.asked);
        CMailSender sender(Options(peer, 1, 0));
        ASSERT_EQ(sender.Send(mail), 0) << WideToUtf8(sender.GetErrorText());
        const std::string got = Received(peer, token);
        EXPECT_TRUE(Has(got, "\"filename\": \"" + c.shown + "\"")) << got;
        // "-- x\n" is 5 bytes.
        EXPECT_TRUE(Has(got, "\"members\": {\"x.sql\": 5}")) << got;
    }
}

// Attachment names come from database names, which may hold anything: they arrive whole and
// can neither end their header nor add one, as a file and as the name of a zip.
TEST(MailSender, AttachmentNamesAreEncodedWhateverTheyHold) {
    TW_REQUIRE_PEER(peer, SmtpPeer());
    TestDataFolder data(true);
    TempDir tmp;
    // A real file name holding LF and CRLF followed by header-like text; written raw into a header
    // it would add Bcc and X-Injected lines.
    const std::string injected = "shop\nBcc: evil@example.org\r\nX-Injected: 1.sql";
    // Long and beyond ASCII: continued over several lines.
    std::string longName = "J\xC3\xB6rg's \"backup\" ";
    // Sixty two-byte characters make the encoded name long enough that it must be continued over
    // several lines.
    for (int i = 0; i < 60; ++i) longName += "\xC3\xA9";
    longName += ".sql";
    const std::string plain = "plain name.sql";
    for (const std::string& name : {injected, longName, plain}) WriteFileBytes(tmp.path() / name, "-- " + name);
    // Builds the JSON string form of a name by escaping only LF, CR, quote and backslash, which
    // covers every special character in these three names; all other bytes are kept as they are.
    const auto quotedJson = [](const std::string& text) {
        std::string out = "\"";
        for (const char c : text) {
            if (c == '\n')
                out += "\\n";
            else if (c == '\r')
                out += "\\r";
            else if (c == '"' || c == '\\')
                out += std::string("\\") + c;
            else
                out += c;
        }
        return out + "\"";
    };
    for (const bool zipped : {false, true}) {
        SCOPED_TRACE(zipped ? "zipped" : "files");
        const std::string token = UniqueName("names");
        TEmail mail = Mail(token);
        for (const std::string& name : {injected, longName, plain})
            mail.AttachmentsPathList.push_back(PathToWide(tmp.path() / name));
        mail.AttcchmentCount = 3;
        mail.ZipAttachments = zipped ? 1 : 0;
        // The injected name also serves as the zip name, so the zipped round checks the same
        // header rules for the zip.
        mail.ZipName = WideOfUtf8(injected + ".zip");
        CMailSender sender(Options(peer, 1, 0));
        ASSERT_EQ(sender.Send(mail), 0) << WideToUtf8(sender.GetErrorText());
        const std::string got = Received(peer, token);
        ASSERT_TRUE(Has(got, "\"found\": true")) << got;
        for (const std::string& name :
             zipped ? std::vector<std::string>{injected + ".zip"} : std::vector<std::string>{injected, longName, plain})
            EXPECT_TRUE(Has(got, "\"filename\": " + quotedJson(name))) << name << "\n" << got;
        // The message as it came: the names only encoded in it.
        const std::string raw = got.substr(std::min(got.size(), got.find("\"raw\": ")));
        EXPECT_FALSE(Has(raw, "Bcc: evil") || Has(raw, "X-Injected: 1")) << raw;
        // The injected address must not have become an envelope recipient either.
        EXPECT_FALSE(Has(got, "\"evil@example.org\"")) << got;
        EXPECT_TRUE(Has(got, "\"bcc_header\": false")) << got;
    }
}

TEST(MailSender, LoginSettingsAgainstServersWithoutLogin) {
    TW_REQUIRE_PEER(noauth, SmtpPeer("TW_SMTP_NOAUTH_PORT"));
    TestDataFolder data(true);
    const std::string plainToken = UniqueName("noauth");
    // Login method 0 against a server that offers no login sends, and the sink records no login.
    CMailSender plain(Options(noauth, 0, 0));
    ASSERT_EQ(plain.Send(Mail(plainToken)), 0) << WideToUtf8(plain.GetErrorText());
    EXPECT_TRUE(Has(Received(noauth, plainToken), "\"login\": null"));

    // Credentials set but the server offers no login: refused, nothing sent.
    const std::string token = UniqueName("mustauth");
    CMailSender sender(Options(noauth, 1, 0));
    EXPECT_EQ(sender.Send(Mail(token)), -1);
    // The error code matches the -1 from Send.
    EXPECT_EQ(sender.GetErrorCode(), -1);
    EXPECT_TRUE(Has(Received(noauth, token), "\"found\": false"));

    TW_REQUIRE_PEER(peer, SmtpPeer());
    // Method 2 with a wrong password must be refused by the sink that does offer login.
    TSMTPOptions wrong = Options(peer, 2, 0);
    wrong.Password = L"wrong";
    CMailSender denied(wrong);
    EXPECT_EQ(denied.Send(Mail(UniqueName("denied"))), -1);
}

TEST(MailSender, RefusesInjectionUntrustedTlsAndMissingAttachments) {
    TW_REQUIRE_PEER(peer, SmtpPeer());
    TestDataFolder data(true);
    // Captureless lambdas convert to this plain function pointer, so each case is a name plus one
    // edit to a fresh message.
    struct Case {
        const char* name;
        void (*change)(TEmail&);
    };
    // Each case corrupts one field; every one must be refused before anything reaches the sink,
    // including a path that does not exist.
    const Case cases[] = {
        {"address-crlf", [](TEmail& m) { m.ToList[0].Address = L"ann@example.org\r\nRCPT TO:<x@evil.org>"; }},
        {"address-angle", [](TEmail& m) { m.CCList[0].Address = L"carl@example.org>"; }},
        {"name-lf", [](TEmail& m) { m.ToList[0].Name = L"Ann\nBcc: x@evil.org"; }},
        {"name-angle", [](TEmail& m) { m.FromName = L"<evil>"; }},
        {"from-crlf", [](TEmail& m) { m.FromAddress = L"a@b.org\r\n"; }},
        {"subject-crlf", [](TEmail& m) { m.Subject += L"\r\nBcc: x@evil.org"; }},
        {"missing-attachment",
         [](TEmail& m) {
             m.AttachmentsPathList = {L"/nonexistent/file.sql"};
             m.AttcchmentCount = 1;
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string token = UniqueName(c.name);
        TEmail mail = Mail(token);
        c.change(mail);
        CMailSender sender(Options(peer, 1, 0));
        EXPECT_EQ(sender.Send(mail), -1);
        EXPECT_TRUE(Has(Received(peer, token), "\"found\": false"));
    }
    // From here a data folder made with false is in place, and the TLS send below is expected to
    // fail with nothing delivered.
    TestDataFolder untrusted(false);
    const std::string token = UniqueName("untrusted");
    CMailSender tls(Options(peer, 1, 1));
    EXPECT_EQ(tls.Send(Mail(token)), -1);
    EXPECT_TRUE(Has(Received(peer, token), "\"found\": false"));
}

// TLS from the first byte is what the driver picks for port 465; the sink's TLS port is not
// 465, so the kit is asked for it directly.
TEST(SmtpMailer, ImplicitTlsWithPlainLogin) {
    // The implicit-TLS port variable; the trust setting below names the test CA file so the kit
    // accepts the sink's certificate.
    TW_REQUIRE_PEER(peer, SmtpPeer("TW_SMTPS_PORT"));
    SmtpSettings s;
    s.host = peer.host;
    s.port = peer.port;
    s.auth = SmtpAuth::Plain;
    s.user = peer.user;
    s.password = peer.password;
    s.tls = SmtpTls::Implicit;
    s.trust.extraCaFile = PeerEnv("TW_TEST_CA");
    const std::string token = UniqueName("smtps");
    MailMessage m;
    m.subject = "Report " + token;
    m.body = "ok";
    m.from = {"", "backup@example.org"};
    m.to = {{"", "ann@example.org"}};
    SmtpMailer mailer(s);
    ASSERT_TRUE(mailer.Send(m)) << mailer.LastError();
    const std::string got = Received(peer, token);
    EXPECT_TRUE(Has(got, "\"tls\": true") && Has(got, "\"login\": \"twmail\"")) << got;
}

TEST(MailSender, SendsThroughHttpAndSocksProxies) {
    TW_REQUIRE_PEER(peer, SmtpPeer());
    TW_REQUIRE_PEER(proxy, FindTransferPeer("TW_HTTP_PROXY_PORT", "TW_PROXY_USER", "TW_PROXY_PASSWORD", "TW_PROXY_LOG",
                                            "TW_PROXY_HOST"));
    TestDataFolder data(true);
    // Type 0 goes through the HTTP proxy port and type 2 through the SOCKS port; the log check
    // below expects "http" and "socks5" respectively. Both use the same host and credentials.
    for (const int type : {0, 2}) {
        SCOPED_TRACE(type);
        TSMTPOptions o = Options(peer, 1, 1);
        o.UseProxy = 1;
        o.ProxyServer.ProxyType = type;
        o.ProxyServer.Host = WideOfUtf8(proxy.host);
        o.ProxyServer.Port = type == 0 ? proxy.port : std::stoi(PeerEnv("TW_SOCKS_PORT"));
        o.ProxyServer.Username = WideOfUtf8(proxy.user);
        o.ProxyServer.Password = WideOfUtf8(proxy.password);
        const std::string token = UniqueName("proxied");
        CMailSender sender(o);
        ASSERT_EQ(sender.Send(Mail(token)), 0) << WideToUtf8(sender.GetErrorText());
        EXPECT_TRUE(Has(Received(peer, token), "\"tls\": true"));
        const std::string log = ReadFileBytes(proxy.root);
        EXPECT_TRUE(Has(log, std::string(type == 0 ? "http" : "socks5") + " 127.0.0.1:" + std::to_string(peer.port)))
            << log;
    }
}

}  // namespace
