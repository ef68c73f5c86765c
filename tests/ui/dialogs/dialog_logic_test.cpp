// The connection page and the proxy, SSL, SSH and FTP settings on the controls of their real
// templates, without a display: what OK refuses (message and focus, in order), what it stores,
// and the rules between controls.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "TemplateFormView.h"
#include "platform/PathText.h"
#include "res/templates/ConnectionDialogIds.h"
#include "res/templates/ConnectionTemplates.h"
#include "support/TestSupport.h"
#include "ui/dialogs/connection/FtpLogic.h"
#include "ui/dialogs/connection/MysqlGeneralLogic.h"
#include "ui/dialogs/connection/ProxyLogic.h"
#include "ui/dialogs/connection/SshLogic.h"
#include "ui/dialogs/connection/SslLogic.h"

namespace {

// A listening Unix socket, removed with the folder.
std::string MakeSocket(const std::filesystem::path& path) {
    // The socket is only created so that bind leaves a socket-type file at the path; closing the
    // descriptor right after does not remove that file. snprintf bounds the copy by the size of
    // sun_path and always ends it with a null.
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::snprintf(address.sun_path, sizeof(address.sun_path), "%s", path.c_str());
    // EXPECT rather than ASSERT: a failed bind is reported, but the path is still returned, and
    // the "real socket" case then fails on its own.
    EXPECT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
    ::close(fd);
    return path.string();
}

// One row of the validation table. A null change leaves the freshly loaded form as it is.
// skipUsername is passed straight to ValidateSettings. An empty expected means OK is accepted;
// otherwise it names the first refusal, both its message and its focus control.
struct PageCase {
    const char* name;
    std::function<void(FakeFormView&, TConnection&)> change;
    bool skipUsername;
    TCheckResult expected;
};

// Each case builds its own form and page, so a case only differs from the loaded defaults by its
// change. Because the expected value is the first refusal only, cases that break two rules show
// which check runs first.
TEST(MysqlGeneralPage, ValidateSettingsRefusesInOrder) {
    tw::test::TempDir folder;
    // There are three kinds of path: a real socket, a regular file ("plain", holding "x"), and a
    // name with "-missing" appended that does not exist. The socket check must refuse the last
    // two.
    const std::wstring socket = tw::PathToWide(MakeSocket(folder.path() / "s"));
    const std::wstring regular = tw::PathToWide(folder.path() / "plain");
    std::ofstream(folder.path() / "plain") << "x";
    // Four cases share this failure: 0 and 65536 fall just outside 1..65535, "12a" is not a
    // number, and an empty field is refused as well. "00080" passes, because the leading zeros
    // parse to 80.
    const TCheckFailure badPort{L"Please enter a number between 1 and 65535 into MySQL Port.", IDC_PORT};
    // Captures the pointer to a string literal, which lasts for the whole run, so the returned
    // closure can be stored in the table.
    const auto portIs = [](const wchar_t* text) {
        return [text](FakeFormView& v, TConnection&) { v[IDC_PORT].Text = text; };
    };
    // Captures the path by value. The closure ticks the socket choice as well as filling the file
    // name, because the file is only checked when the choice is on.
    const auto socketIs = [](std::wstring path) {
        return [path](FakeFormView& v, TConnection&) {
            v[IDC_USE_SOCKET].Check = 1;
            v[IDC_SOCKET_FILE].Text = path;
        };
    };
    const TCheckFailure badSocket{L"Please select or enter a valid file into name of Socket Protocol.",
                                  IDC_SOCKET_FILE};
    const PageCase cases[] = {
        {"valid", nullptr, false, std::nullopt},
        {"port 0", portIs(L"0"), false, badPort},
        {"port 65536", portIs(L"65536"), false, badPort},
        {"port 12a", portIs(L"12a"), false, badPort},
        {"port empty", portIs(L""), false, badPort},
        {"port 00080", portIs(L"00080"), false, std::nullopt},
        {"blank host before the port",
         [](FakeFormView& v, TConnection&) {
             v[IDC_HOST].Text = L"";
             // The port is also bad here, yet the host failure is expected, so the host is checked
             // before the port.
             v[IDC_PORT].Text = L"x";
         },
         false, TCheckFailure{L"Please enter the Host name or IP address.", IDC_HOST}},
        {"no user", [](FakeFormView& v, TConnection&) { v[IDC_USERNAME].Text = L""; }, false,
         TCheckFailure{L"Please enter the Username.", IDC_USERNAME}},
        {"no user, not required", [](FakeFormView& v, TConnection&) { v[IDC_USERNAME].Text = L""; }, true,
         std::nullopt},
        {"typed character set", [](FakeFormView& v, TConnection&) { v[IDC_CHARSET].Text = L"utf8mb4"; }, false,
         std::nullopt},
        {"character set that would leave its quotes",
         [](FakeFormView& v, TConnection&) { v[IDC_CHARSET].Text = L"latin1'; DROP DATABASE x; --"; }, false,
         TCheckFailure{L"Please enter a character set name of letters, digits and \"_\" only.", IDC_CHARSET}},
        {"Do not detect", [](FakeFormView& v, TConnection&) { v[IDC_CHARSET].Text = L"Do not detect"; }, false,
         std::nullopt},
        {"SSL without a CA", [](FakeFormView& v, TConnection&) { v[IDC_USE_SSL].Check = 1; }, false,
         TCheckFailure{L"Please set the SSL protocol Settings if you want to Use SSL protocol.", IDC_SSL_SETTINGS}},
        {"SSL with a CA",
         [](FakeFormView& v, TConnection& c) {
             v[IDC_USE_SSL].Check = 1;
             // The CA is set on page.Connection after Load, not in a control, so the SSL check
             // reads the CA from the record when OK is pressed.
             c.SSLOptions.CA = L"/ca.pem";
         },
         false, std::nullopt},
        {"SSH without a host", [](FakeFormView& v, TConnection&) { v[IDC_USE_SSH].Check = 1; }, false,
         TCheckFailure{L"Please set the SSH Tunneling Settings if you want to Use SSH Tunneling.", IDC_SSH_SETTINGS}},
        {"SSH and HTTP",
         [](FakeFormView& v, TConnection&) {
             // The SSH host is also empty here, so this failure shows that SSH and HTTP excluding
             // each other is checked before the SSH settings.
             v[IDC_USE_SSH].Check = 1;
             v[IDC_USE_HTTP].Check = 1;
         },
         false, TCheckFailure{L"If you want to Use SSH tunneling, then you can't use HTTP tunneling.", IDC_USE_SSH}},
        {"named pipe without a name", [](FakeFormView& v, TConnection&) { v[IDC_USE_NAMED_PIPE].Check = 1; }, false,
         TCheckFailure{L"Please enter the Named PIPE Protocol.", IDC_NAMED_PIPE_NAME}},
        {"socket missing", socketIs(regular + L"-missing"), false, badSocket},
        {"socket path is a regular file", socketIs(regular), false, badSocket},
        {"real socket", socketIs(socket), false, std::nullopt},
    };
    for (const PageCase& c : cases) {
        SCOPED_TRACE(c.name);
        TemplateForm form(MysqlGeneralTemplate());
        CMysqlGeneralLogic page(form.impl);
        // Set before Load, so that every case starts from a record that carries a password.
        page.Connection.Password = L"pw";
        page.Load();
        // The change gets both the view and the record, so a case can edit a control or a stored
        // field.
        if (c.change) c.change(form.view, page.Connection);
        // The comparison covers the whole optional failure, so a right message with the wrong
        // focus control still fails.
        EXPECT_EQ(page.ValidateSettings(c.skipUsername), c.expected);
    }
}

TEST(MysqlGeneralPage, StoresCharsetPortAndTransports) {
    // stored is the record's character set before Load, change edits the combo afterwards, and
    // expected is what Store writes back.
    struct CharsetCase {
        std::wstring stored;
        std::function<void(FakeFormView&)> change;
        std::wstring expected;
    };
    // "Automatically detect" is stored as an empty name, "latin1" survives the round trip, and "Do
    // not detect" is stored as its own text even when it is picked as item 1.
    const CharsetCase cases[] = {
        {L"", [](FakeFormView& v) { v[IDC_CHARSET].Text = L"Automatically detect"; }, L""},
        {L"latin1", nullptr, L"latin1"},
        {L"",
         [](FakeFormView& v) {
             v[IDC_CHARSET].Selection = 1;
             v[IDC_CHARSET].Text = L"Do not detect";
         },
         L"Do not detect"},
    };
    for (const CharsetCase& c : cases) {
        TemplateForm form(MysqlGeneralTemplate());
        CMysqlGeneralLogic page(form.impl);
        page.Connection.Charset = c.stored;
        page.Load();
        // After Load the selection is 0 and the list has 38 items, whatever was stored. A stored
        // name shows only as the combo's text.
        EXPECT_EQ(form.view[IDC_CHARSET].Selection, 0);
        EXPECT_EQ(form.view[IDC_CHARSET].Items.size(), 38u);
        if (!c.stored.empty()) {
            EXPECT_EQ(form.view[IDC_CHARSET].Text, c.stored);
        }
        if (c.change) c.change(form.view);
        // Every case also stores "00080", so each round proves that leading zeros still give port
        // 80.
        form.view[IDC_PORT].Text = L"00080";
        page.Store();
        EXPECT_EQ(page.Connection.Charset, c.expected);
        EXPECT_EQ(page.Connection.Port, 80);
    }

    // The local transports exclude each other; their fields follow. Shared memory and named
    // pipes do not exist here and are not offered: a stored choice stays, shown, until the
    // socket file is chosen; without one their rows are not shown.
    {
        // A fresh record offers only the socket: the shared-memory and named-pipe rows stay
        // hidden.
        TemplateForm plain(MysqlGeneralTemplate());
        CMysqlGeneralLogic fresh(plain.impl);
        fresh.Load();
        for (const int id : {IDC_USE_SHARED_MEMORY, IDC_SHARED_MEMORY_NAME, IDC_USE_NAMED_PIPE, IDC_NAMED_PIPE_NAME}) {
            EXPECT_FALSE(plain.view[id].Shown) << id;
        }
        EXPECT_TRUE(plain.view[IDC_USE_SOCKET].Shown);
    }
    TemplateForm form(MysqlGeneralTemplate());
    CMysqlGeneralLogic page(form.impl);
    // A stored shared-memory choice is shown but disabled. Its named-pipe neighbours stay hidden,
    // since they were not stored. With no password set, Load returns IDC_PASSWORD.
    page.Connection.UseSharedMemory = 1;
    EXPECT_EQ(page.Load(), std::optional<int>(IDC_PASSWORD));
    for (const int id : {IDC_USE_SHARED_MEMORY, IDC_SHARED_MEMORY_NAME, IDC_USE_NAMED_PIPE, IDC_NAMED_PIPE_NAME}) {
        EXPECT_FALSE(form.view[id].Enabled) << id;
    }
    EXPECT_TRUE(form.view[IDC_USE_SHARED_MEMORY].Shown && form.view[IDC_SHARED_MEMORY_NAME].Shown);
    EXPECT_FALSE(form.view[IDC_USE_NAMED_PIPE].Shown || form.view[IDC_NAMED_PIPE_NAME].Shown);
    EXPECT_EQ(form.view[IDC_USE_SHARED_MEMORY].Check, 1);
    EXPECT_FALSE(form.view[IDC_SOCKET_FILE].Enabled);
    // The exclusion runs through the click: a click on the socket unticks shared memory and
    // enables the file field.
    form.Click(IDC_USE_SOCKET);
    EXPECT_EQ(form.view[IDC_USE_SHARED_MEMORY].Check, 0);
    EXPECT_TRUE(form.view[IDC_SOCKET_FILE].Enabled);
    // Store clears both transports that are not offered, so only UseSocketFile remains set.
    page.Store();
    EXPECT_EQ(page.Connection.UseSocketFile, 1);
    EXPECT_EQ(page.Connection.UseSharedMemory, 0);
    EXPECT_EQ(page.Connection.UseNamedPIPE, 0);
}

// The text starts with "TCP/IP", or "Socket" when the socket file is used, and then adds
// Compression, SSL and SSH in that fixed order whatever order they were set in. HTTP adds nothing.
TEST(ConnectionKind, TextOfTheManagerGrid) {
    const std::pair<std::function<void(TConnection&)>, std::wstring> cases[] = {
        {[](TConnection&) {}, L"TCP/IP"},
        {[](TConnection& c) { c.UseSSL = 1; }, L"TCP/IP, SSL"},
        {[](TConnection& c) { c.UseCompression = c.UseSSL = c.UseSSH = 1; }, L"TCP/IP, Compression, SSL, SSH"},
        {[](TConnection& c) { c.UseSocketFile = c.UseCompression = 1; }, L"Socket, Compression"},
        {[](TConnection& c) { c.UseHTTP = 1; }, L"TCP/IP"},
    };
    for (const auto& [change, expected] : cases) {
        TConnection connection;
        change(connection);
        EXPECT_EQ(ConnectionKindText(connection), expected);
    }
}

TEST(ProxyDialog, KindsPasswordRuleAndChecks) {
    TemplateForm form(ProxyServerTemplate());
    CProxyLogic proxy(form.impl);
    // Stored type 2 loads as the SOCKS choice with version item 1. With version 1 the password is
    // enabled and the auth method is not.
    proxy.Proxy.ProxyType = 2;
    proxy.Proxy.Host = L"proxy";
    proxy.Load();
    EXPECT_EQ(form.view[IDC_PROXY_SOCKS].Check, 1);
    EXPECT_EQ(form.view[IDC_PROXY_SOCKS_VERSION].Selection, 1);
    EXPECT_TRUE(form.view[IDC_PASSWORD].Enabled);
    EXPECT_FALSE(form.view[IDC_PROXY_AUTH_METHOD].Enabled);
    form.view[IDC_PROXY_SOCKS_VERSION].Selection = 0;
    // The password rule is applied by an explicit call after the version selection changes:
    // version item 0 disables the password.
    proxy.ApplyPasswordRule();
    EXPECT_FALSE(form.view[IDC_PASSWORD].Enabled);
    form.view[IDC_PROXY_SOCKS_VERSION].Selection = 1;
    // With version 1 back, OK accepts and stores type 2 again.
    EXPECT_EQ(proxy.Ok(), std::nullopt);
    EXPECT_EQ(proxy.Proxy.ProxyType, 2);

    // With no kind ticked, OK refuses and focuses the HTTP choice. Once the port is also bad, the
    // port's focus wins, so the port is checked first.
    form.view[IDC_PROXY_SOCKS].Check = 0;
    EXPECT_EQ(proxy.Ok(), (TCheckFailure{L"Please select the type of Proxy.", IDC_PROXY_HTTP}));
    form.view[IDC_PORT].Text = L"0";
    EXPECT_EQ(proxy.Ok()->FocusId, IDC_PORT);  // the port is checked before the kind
    // The click picks HTTP, which OK stores as type 0, along with port 3128.
    form.Click(IDC_PROXY_HTTP);
    form.view[IDC_PORT].Text = L"3128";
    EXPECT_EQ(proxy.Ok(), std::nullopt);
    EXPECT_EQ(proxy.Proxy.ProxyType, 0);
    EXPECT_EQ(proxy.Proxy.Port, 3128);
}

TEST(SslDialog, FilesCipherAndServerCertificateCheck) {
    tw::test::TempDir folder;
    std::ofstream(folder.path() / "ca.pem") << "x";
    const std::wstring ca = tw::PathToWide(folder.path() / "ca.pem");
    TemplateForm form(SslTemplate());
    CSslLogic ssl(form.impl);
    // The CA path points at a file that does not exist, so the first OK must refuse it. A cipher
    // stored as "D" loads as item 1.
    ssl.Ssl.CA = ca + L"-missing";
    ssl.Ssl.Cipher = L"D";
    ssl.VerifyServerCert = 1;
    ssl.Load();
    EXPECT_EQ(form.view[IDC_SSL_CIPHER].Selection, 1);  // "DHE", the first that begins so
    form.view[IDC_SSL_CIPHER].Text = L"DHE";            // as the list shows its selected item
    EXPECT_EQ(form.view[IDC_SSL_VERIFY_SERVER_CERT].Check, 1);
    // The client key stays disabled while client authentication is off.
    EXPECT_FALSE(form.view[IDC_SSL_CLIENT_KEY].Enabled);
    EXPECT_EQ(ssl.Ok(), (TCheckFailure{L"Please select or enter a valid file into CA Certificate.", IDC_SSL_CA}));
    form.view[IDC_SSL_CA].Text = ca;
    form.view[IDC_SSL_VERIFY_SERVER_CERT].Check = 0;
    // With the CA now real and the server check unticked, OK stores the cipher text "DHE" and the
    // cleared server check.
    EXPECT_EQ(ssl.Ok(), std::nullopt);  // client files unchecked without authentication
    EXPECT_EQ(ssl.Ssl.Cipher, L"DHE");
    EXPECT_EQ(ssl.VerifyServerCert, 0);
    // The click turns on authentication, which makes the client files count: OK now refuses on the
    // client key.
    form.Click(IDC_SSL_USE_AUTH);
    EXPECT_EQ(ssl.Ok()->FocusId, IDC_SSL_CLIENT_KEY);
}

TEST(SshDialog, PassPhraseOrKeyAndProxy) {
    TemplateForm form(SshTemplate());
    CSshLogic ssh(form.impl);
    ssh.Ssh.Host = L"jump";
    ssh.Ssh.Username = L"u";
    // Method 1 loads as the key choice, which disables the password field.
    ssh.Ssh.AuthenticationMethod = 1;
    ssh.Load();
    EXPECT_EQ(form.view[IDC_SSH_BY_KEY].Check, 1);
    EXPECT_FALSE(form.view[IDC_PASSWORD].Enabled);
    EXPECT_EQ(ssh.Ok(), (TCheckFailure{L"Please enter the pass phrase or private key.", IDC_SSH_PASS_PHRASE}));
    // Only presence is required here: a key path that does not exist is accepted.
    form.view[IDC_PRIVATE_KEY].Text = L"/no/such/key";  // one of the two is enough
    EXPECT_EQ(ssh.Ok(), std::nullopt);
    // Ticking the proxy without options set refuses, and the focus stays on the proxy choice
    // itself.
    form.Click(IDC_USE_PROXY);
    EXPECT_EQ(ssh.Ok(), (TCheckFailure{L"Please set the Options if you want to Use Proxy Server.", IDC_USE_PROXY}));
    // The click switches to the password method. The password is then required, and OK stores
    // method 0.
    form.Click(IDC_SSH_BY_PASSWORD);
    form.view[IDC_USE_PROXY].Check = 0;
    EXPECT_EQ(ssh.Ok(), (TCheckFailure{L"Please enter the Password.", IDC_PASSWORD}));
    form.view[IDC_PASSWORD].Text = L"pw";
    EXPECT_EQ(ssh.Ok(), std::nullopt);
    EXPECT_EQ(ssh.Ssh.AuthenticationMethod, 0);
}

TEST(FtpDialog, KindRuleAndChecks) {
    TemplateForm form(FtpTemplate());
    CFtpLogic ftp(form.impl);
    // Kind 1 is "SFTP (key)". It disables the password, protocol and data-connection controls and
    // enables the private key. The retry count stays disabled until resume is ticked.
    ftp.Ftp.FTPType = 1;
    ftp.Ftp.Host = L"h";
    ftp.Ftp.Username = L"u";
    ftp.Load();
    EXPECT_FALSE(form.view[IDC_PASSWORD].Enabled);
    EXPECT_FALSE(form.view[IDC_FTP_PROTOCOL].Enabled);
    EXPECT_FALSE(form.view[IDC_FTP_DATA_CONNECTION].Enabled);
    EXPECT_TRUE(form.view[IDC_PRIVATE_KEY].Enabled);
    EXPECT_FALSE(form.view[IDC_FTP_TRY].Enabled);
    EXPECT_EQ(ftp.Ok(), (TCheckFailure{L"Please select or enter a valid file into Private Key.", IDC_PRIVATE_KEY}));
    form.view[IDC_FTP_TYPE].Selection = 2;
    // After the selection moves to kind 2, the kind rule is applied by an explicit call: it
    // disables the key, so the missing key file no longer blocks OK.
    ftp.ApplyKindRule();
    EXPECT_FALSE(form.view[IDC_PRIVATE_KEY].Enabled);
    EXPECT_EQ(ftp.Ok(), std::nullopt);
    // The resume click enables the retry and wait fields. Both accept 0..99999: a retry of 0
    // passes, and a wait of 100000 is refused.
    form.Click(IDC_FTP_RESUME);
    form.view[IDC_FTP_TRY].Text = L"0";
    EXPECT_EQ(ftp.Ok(), std::nullopt);  // 0 passes
    form.view[IDC_FTP_WAIT].Text = L"100000";
    EXPECT_EQ(ftp.Ok(), (TCheckFailure{L"Please enter a number between 0 and 99999 into Wait seconds.", IDC_FTP_WAIT}));
    form.view[IDC_FTP_WAIT].Text = L"5";
    // The proxy click with no options set makes OK focus the options button, not the proxy choice.
    form.Click(IDC_USE_PROXY);
    EXPECT_EQ(ftp.Ok()->FocusId, IDC_PROXY_OPTIONS);
}

// The kinds say in words what each is, in the order of their stored numbers; choosing one moves
// the port between the two standard ones and leaves any other alone.
TEST(FtpDialog, KindsInWordsAndThePortFollowsTheKind) {
    TemplateForm form(FtpTemplate());
    CFtpLogic ftp(form.impl);
    // A fresh record loads FTP's port, 21.
    ftp.Load();
    EXPECT_EQ(form.view[IDC_FTP_TYPE].Items,
              (std::vector<std::wstring>{L"FTP", L"SFTP (key)", L"SFTP (password)", L"SFTP (password and key)"}));
    EXPECT_EQ(form.view[IDC_FTP_PROTOCOL].Items,
              (std::vector<std::wstring>{L"FTP (standard)", L"FTPS (implicit SSL/TLS)", L"FTPS (explicit SSL/TLS)"}));
    EXPECT_EQ(form.view[IDC_PORT].Text, L"21");

    struct Step {
        int kind;
        const wchar_t* typed;  // the port the user types before choosing, or nullptr
        const wchar_t* port;   // the port after the choice
    };
    // Traced: 0→2 moves 21 to 22, 2→3 keeps 22 (SFTP to SFTP), and 3→0 goes back to 21. A typed
    // 2222 never moves. Kind 0 chosen again keeps a typed 22. A typed 21 moves to 22 on FTP→SFTP,
    // but stays 21 on SFTP→SFTP.
    const Step steps[] = {
        {2, nullptr, L"22"},   {3, nullptr, L"22"},   {0, nullptr, L"21"},  // FTP's 21 to SFTP's 22 and back
        {1, L"2222", L"2222"}, {0, nullptr, L"2222"},                       // a typed port stays
        {0, L"22", L"22"},                                                  // FTP chosen again: no change of kind
        {2, L"21", L"22"},     {1, L"21", L"21"},                           // 21 typed for SFTP stays while SFTP
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(testing::Message() << step.kind << " " << (step.typed ? "typed" : ""));
        if (step.typed) form.view[IDC_PORT].Text = step.typed;
        form.view[IDC_FTP_TYPE].Selection = step.kind;
        // Setting the selection only changes the control, so the choice is reported by calling the
        // handler.
        ftp.KindChosen();
        EXPECT_EQ(form.view[IDC_PORT].Text, step.port);
    }
}

// FTPS with implicit TLS has a standard port of its own: the port follows the protocol as it
// follows the kind, from one standard port to the other, and a typed one stays.
TEST(FtpDialog, ThePortFollowsTheProtocol) {
    // Protocol items are 0 plain, 1 implicit TLS (port 990) and 2 explicit TLS, which shares FTP's
    // 21.
    TemplateForm form(FtpTemplate());
    CFtpLogic ftp(form.impl);
    ftp.Load();
    struct Step {
        int kind;
        int protocol;
        const wchar_t* typed;  // the port the user types before choosing, or nullptr
        const wchar_t* port;   // the port after the choice
    };
    // Traced: 21→990→21→990. Choosing SFTP moves 990 to 22, and FTP with implicit TLS moves it
    // back to 990. A typed 2121 then stays through a change of protocol.
    const Step steps[] = {
        {0, 1, nullptr, L"990"},  {0, 2, nullptr, L"21"},   {0, 1, nullptr, L"990"},  // implicit TLS has 990
        {2, 1, nullptr, L"22"},   {0, 1, nullptr, L"990"},                            // SFTP and back
        {0, 0, L"2121", L"2121"}, {0, 1, nullptr, L"2121"},                           // a typed port stays
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(testing::Message() << step.kind << "/" << step.protocol << " " << (step.typed ? "typed" : ""));
        if (step.typed) form.view[IDC_PORT].Text = step.typed;
        // Only one handler is called per step: KindChosen when the kind changes, otherwise
        // ProtocolChosen, as if the user touched just one control.
        const bool kindChanged = form.view[IDC_FTP_TYPE].Selection != step.kind;
        form.view[IDC_FTP_TYPE].Selection = step.kind;
        form.view[IDC_FTP_PROTOCOL].Selection = step.protocol;
        if (kindChanged)
            ftp.KindChosen();
        else
            ftp.ProtocolChosen();
        EXPECT_EQ(form.view[IDC_PORT].Text, step.port);
    }
}

// A record that holds implicit TLS on its standard port keeps it when the dialog opens, and
// plain FTP chosen then takes FTP's.
TEST(FtpDialog, AnImplicitTlsRecordOpensOnItsPort) {
    TemplateForm form(FtpTemplate());
    CFtpLogic ftp(form.impl);
    ftp.Ftp.Protocol = 1;
    ftp.Ftp.Port = 990;
    // The stored 990 is kept on opening rather than replaced. Switching to plain FTP then treats
    // it as the implicit standard and moves it to 21.
    ftp.Load();
    EXPECT_EQ(form.view[IDC_PORT].Text, L"990");
    form.view[IDC_FTP_PROTOCOL].Selection = 0;
    ftp.ProtocolChosen();
    EXPECT_EQ(form.view[IDC_PORT].Text, L"21");
}

}  // namespace
