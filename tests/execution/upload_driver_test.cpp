/*
 * Tests the remote uploader against live test servers. Pure cases come first: the remote folder is
 * normalised, and the stored kind and TLS fields choose the protocol and login. Live cases follow:
 * FTP and FTPS uploads, retries against a fault-injecting FTP server, stop requests, SFTP logins
 * and host-key trust, and uploads through HTTP and SOCKS proxies. Each live test finds its server
 * through environment variables with TW_REQUIRE_PEER and builds settings with Settings. It then
 * runs Connect, one upload call and Disconnect on a CRemoteUploader, and checks the result on the
 * server's disk. TestDataFolder gives each test its own data folder, so trusted certificates and
 * known_hosts never leak between tests.
 */
#include "execution/delivery/UploadDriver.h"

#include <unistd.h>

#include <gtest/gtest.h>
#include <chrono>
#include <fstream>

#include "execution/upload_test_peers.h"
#include "kit/KitTestFiles.h"
#include "platform/TextCodec.h"

namespace fs = std::filesystem;
using namespace tw;
using namespace tw::test;

namespace {

// The uploader's settings hold wide strings, while the peers and test names are UTF-8.
std::wstring W(const std::string& s) { return Utf8ToWide(s); }

// The plain, explicit-TLS and implicit-TLS servers share one login and root and differ only in the
// port variable passed here.
std::optional<TransferPeer> FtpPeer(const char* portVar) {
    return FindTransferPeer(portVar, "TW_FTP_USER", "TW_FTP_PASSWORD", "TW_FTP_ROOT");
}
// The fault-injecting server has its own port and root; UploadsSeen finds its log beside that
// root.
std::optional<TransferPeer> FaultyFtpPeer() {
    return FindTransferPeer("TW_FTP_FAULTY_PORT", "TW_FTP_USER", "TW_FTP_PASSWORD", "TW_FTP_FAULTY_ROOT");
}
// Only the SSH peer names its own host variable; the others fall back to TW_FTP_HOST.
std::optional<TransferPeer> SshPeer() {
    return FindTransferPeer("TW_SSH_PORT", "TW_SSH_USER", "TW_SSH_PASSWORD", "TW_SSH_HOME", "TW_SSH_HOST");
}

// `type` goes to FTPType, where 0 is FTP and 1 to 3 are SFTP logins. `folder` is passed raw, so
// the uploader's own normalisation is exercised.
TFTPConnect Settings(const TransferPeer& peer, int type, const std::string& folder) {
    TFTPConnect s;
    s.FTPType = type;
    s.Host = W(peer.host);
    s.Port = peer.port;
    s.Username = W(peer.user);
    s.Password = W(peer.password);
    s.RemoteFloder = W(folder);
    return s;
}

// Fills the buffer with one fixed linear congruential sequence, keeping the low byte of bits 16
// and up. Equal sizes always give equal bytes, and any transfer that alters a byte fails the
// byte-for-byte comparison.
std::string Payload(std::size_t size) {
    std::string data(size, '\0');
    unsigned x = 12345;
    for (auto& c : data) c = static_cast<char>((x = x * 1103515245u + 12345u) >> 16);
    return data;
}

// The number of uploads of `name` the fault-injecting server saw, from its log.
int UploadsSeen(const std::string& faultyRoot, const std::string& name) {
    // The log is read from beside the root, not from inside it. If the file is missing the stream
    // fails and the count stays 0.
    std::ifstream log(fs::path(faultyRoot).parent_path() / "faulty.log");
    int count = 0;
    // Both STOR and APPE lines are counted, so a resumed upload counts as a second transfer. The
    // match is a substring, which is why callers pass a unique folder with the name.
    for (std::string line; std::getline(log, line);)
        if ((line.find("STOR ") != std::string::npos || line.find("APPE ") != std::string::npos) &&
            line.find(name) != std::string::npos)
            ++count;
    return count;
}

// Backslashes become slashes, runs of separators collapse, leading separators go, and exactly one
// trailing slash is added. An empty folder becomes "/".
TEST(RemoteFolder, IsNormalisedToLevelsWithOneTrailingSlash) {
    const std::pair<const wchar_t*, const wchar_t*> cases[] = {
        {L"", L"/"},
        {L"/", L"/"},
        {L"\\a//b\\", L"a/b/"},
        {L"a", L"a/"},
        {L"//a///b//", L"a/b/"},
        {L"a\\\\b\\c", L"a/b/c/"},
    };
    // The input is streamed with the expectation, so a failure names its case.
    for (const auto& [in, out] : cases) EXPECT_EQ(NormaliseRemoteFolder(in), out) << WideToUtf8(in);
    TFTPConnect s;
    s.RemoteFloder = L"\\x//y\\";
    // The uploader applies the same normalisation to the folder in its settings.
    EXPECT_EQ(CRemoteUploader(s).GetRemoteFolder(), L"x/y/");

    // SFTP keeps a leading "/": the folder is the server's own, not one in the login's home.
    const std::pair<const wchar_t*, const wchar_t*> absolute[] = {
        {L"/tmp/up", L"/tmp/up/"},  {L"//tmp//up/", L"/tmp/up/"}, {L"/", L"/"},
        {L"\\tmp\\up", L"tmp/up/"}, {L"tmp/up", L"tmp/up/"},      {L"", L"/"},
    };
    for (const auto& [in, out] : absolute) EXPECT_EQ(NormaliseRemoteFolder(in, true), out) << WideToUtf8(in);
    // FTPType 2 is an SFTP login, so the leading "/" is kept. Switching back to 0, plain FTP,
    // drops it for the same folder text.
    s.FTPType = 2;
    s.RemoteFloder = L"/tmp//up";
    EXPECT_EQ(CRemoteUploader(s).GetRemoteFolder(), L"/tmp/up/");
    s.FTPType = 0;
    EXPECT_EQ(CRemoteUploader(s).GetRemoteFolder(), L"tmp/up/");
}

// The stored kind and TLS choose the protocol and the SFTP login once, where the transfer is
// made; the summary and the messages name the transfer's protocol.
TEST(TransferProtocol, TheStoredKindChoosesTheProtocolAndTheLogin) {
    struct Case {
        int ftpType;
        int tls;
        TransferProtocol protocol;
        std::optional<SftpLogin> login;
        const wchar_t* name;
        const char* server;
    };
    const Case cases[] = {
        {0, 0, TransferProtocol::Ftp, std::nullopt, L"FTP", "FTP"},
        {0, 1, TransferProtocol::FtpsImplicit, std::nullopt, L"FTPS", "FTP"},
        {0, 2, TransferProtocol::FtpsExplicit, std::nullopt, L"FTPS", "FTP"},
        // A TLS no settings page writes: plain FTP, as the upload has always made it.
        {0, 7, TransferProtocol::Ftp, std::nullopt, L"FTP", "FTP"},
        {1, 2, TransferProtocol::Sftp, SftpLogin::Key, L"SFTP", "SFTP"},
        {2, 0, TransferProtocol::Sftp, SftpLogin::Password, L"SFTP", "SFTP"},
        {3, 0, TransferProtocol::Sftp, SftpLogin::KeyAndPassword, L"SFTP", "SFTP"},
        // A kind no settings page writes: SFTP that names no login, which fails saying so.
        {4, 0, TransferProtocol::Sftp, std::nullopt, L"SFTP", "SFTP"},
    };
    // ProtocolOf must agree on the settings and on the transfer MakeTransfer builds from them, so
    // the choice is made in one place.
    for (const Case& c : cases) {
        TFTPConnect s;
        s.FTPType = c.ftpType;
        s.Protocol = c.tls;
        EXPECT_EQ(ProtocolOf(s), c.protocol) << c.ftpType << " " << c.tls;
        EXPECT_EQ(ProtocolOf(*MakeTransfer(s, {})), c.protocol) << c.ftpType << " " << c.tls;
        EXPECT_EQ(SftpLoginOf(s), c.login) << c.ftpType;
        EXPECT_STREQ(ProtocolName(c.protocol), c.name);
        // The uploader's own name tells only FTP from SFTP; it does not separate FTPS.
        EXPECT_STREQ(CRemoteUploader(s).Protocol(), c.server);
    }
}

// `protocol` is the TLS field (0 plain, 1 implicit, 2 explicit, as in the table above);
// `connectType` 0 is passive and 1 active, as the case names show.
struct FtpCase {
    const char* name;
    const char* portVar;
    int protocol;
    int connectType;
};

class FtpUpload : public ::testing::TestWithParam<FtpCase> {};

// The first level exists, the second is created; the file arrives byte for byte.
TEST_P(FtpUpload, CreatesTheMissingLevelAndStoresTheFile) {
    const auto& c = GetParam();
    TW_REQUIRE_PEER(peer, FtpPeer(c.portVar));
    // True copies the test CA into the data folder, so the FTPS servers' certificates verify.
    TestDataFolder data(true);
    const std::string level1 = UniqueName("lvl");
    const fs::path root(peer.root);
    // The test makes the first level itself, then hands it to the login so the server can create
    // "sub two" inside it.
    fs::create_directory(root / level1);
    RunCommand({"chown", peer.user + ":", (root / level1).string()});

    TempDir tmp;
    const std::string payload = Payload(300000);
    WriteFileBytes(tmp.path() / "b.sql", payload);
    // Backslashes, a doubled slash and a space in the folder test normalisation end to end; the
    // file should land in level1/sub two/.
    TFTPConnect s = Settings(peer, 0, "\\" + level1 + "//sub two\\");
    s.Protocol = c.protocol;
    s.ConnectType = c.connectType;
    CRemoteUploader up(s);
    // The program's standard output is the user's (a terminal, the service's journal): the
    // transfer's replies stay out of it.
    ::testing::internal::CaptureStdout();
    // The results are kept and asserted only after the capture ends. An ASSERT inside the capture
    // would return with standard output still captured.
    const int connected = up.Connect();
    // The non-ASCII remote name checks that names reach the server in the right encoding.
    const int uploaded = connected == 0 ? up.UploadFtp(PathToWide(tmp.path() / "b.sql"), L"b ä.sql") : -1;
    const int disconnected = up.Disconnect();
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
    ASSERT_EQ(connected, 0) << WideToUtf8(up.GetErrorText());
    ASSERT_EQ(uploaded, 0) << WideToUtf8(up.GetErrorText());
    EXPECT_EQ(disconnected, 0);
    EXPECT_EQ(ReadFileBytes(root / level1 / "sub two" / "b ä.sql"), payload);
    // Only "sub two" may appear in level1, so a level made under a wrong name is caught.
    EXPECT_EQ(std::distance(fs::directory_iterator(root / level1), fs::directory_iterator()), 1)
        << "no folder made in the wrong place";
}

// Each instance is named after its case, for example FtpUpload/Kinds.PlainActive.
INSTANTIATE_TEST_SUITE_P(Kinds, FtpUpload,
                         ::testing::Values(FtpCase{"PlainPassive", "TW_FTP_PORT", 0, 0},
                                           FtpCase{"PlainActive", "TW_FTP_PORT", 0, 1},
                                           FtpCase{"ExplicitTls", "TW_FTPS_EXPLICIT_PORT", 2, 0},
                                           FtpCase{"ImplicitTls", "TW_FTPS_IMPLICIT_PORT", 1, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(FtpUploadTrust, UntrustedCertificateAndWrongLoginFail) {
    TW_REQUIRE_PEER(peer, FtpPeer("TW_FTPS_EXPLICIT_PORT"));
    // False leaves the test CA untrusted, so the explicit-TLS handshake must fail verification.
    // The error must say more than the generic connect failure.
    TestDataFolder data(false);
    TFTPConnect s = Settings(peer, 0, "");
    s.Protocol = 2;
    CRemoteUploader untrusted(s);
    EXPECT_EQ(untrusted.Connect(), -1);
    EXPECT_NE(untrusted.GetErrorText(), L"FTP connect failed!");

    TW_REQUIRE_PEER(plain, FtpPeer("TW_FTP_PORT"));
    TFTPConnect wrong = Settings(plain, 0, "");
    wrong.Password = L"not-the-password";
    CRemoteUploader denied(wrong);
    EXPECT_EQ(denied.Connect(), -1);

    TFTPConnect closed = Settings(plain, 0, "");
    // Port 1 has nothing listening, so Connect fails on the connection itself.
    closed.Port = 1;
    CRemoteUploader unreachable(closed);
    EXPECT_EQ(unreachable.Connect(), -1);
}

// The fault rule is embedded in the uploaded file's name. `expected` is UploadFtp's return, and
// `uploads` is the number of STOR or APPE lines the server logs for the file.
struct RetryCase {
    const char* name;
    const char* rule;  // see tests/servers/ftp_faulty.py
    int useBrokenTransfer;
    int tryTimes;
    int expected;
    int uploads;
};

class FtpRetry : public ::testing::TestWithParam<RetryCase> {};

TEST_P(FtpRetry, RetriesResumeOnlyTheirOwnDataAndCheckTheSize) {
    const auto& c = GetParam();
    TW_REQUIRE_PEER(peer, FaultyFtpPeer());
    TestDataFolder data(false);
    const std::string folder = UniqueName("retry");
    TempDir tmp;
    const std::string payload = Payload(300000);
    WriteFileBytes(tmp.path() / "f.sql", payload);
    TFTPConnect s = Settings(peer, 0, folder);
    s.UseBrokenTransfer = c.useBrokenTransfer;
    s.TryTimes = c.tryTimes;
    // One second between tries keeps the retry cases quick.
    s.WaitSeconds = 1;
    const std::string name = std::string("dump.") + c.rule + ".sql";
    CRemoteUploader up(s);
    ASSERT_EQ(up.Connect(), 0) << WideToUtf8(up.GetErrorText());
    EXPECT_EQ(up.UploadFtp(PathToWide(tmp.path() / "f.sql"), W(name)), c.expected) << WideToUtf8(up.GetErrorText());
    up.Disconnect();
    // File content is only checked for uploads expected to succeed; failed ones may leave a
    // partial file.
    if (c.expected == 0) {
        EXPECT_EQ(ReadFileBytes(fs::path(peer.root) / folder / name), payload);
    }
    EXPECT_EQ(UploadsSeen(peer.root, folder + "/" + name), c.uploads);
}

// BrokenThenResumed breaks once, and its resumed try makes 2 uploads. AlwaysBroken with TryTimes 2
// makes 3, the first try plus two retries. With UseBrokenTransfer 0, a single upload is made and 1
// is returned.
INSTANTIATE_TEST_SUITE_P(Faults, FtpRetry,
                         ::testing::Values(RetryCase{"BrokenThenResumed", "break100000x1", 1, 3, 0, 2},
                                           // reported complete but short: caught by the size check, sent again whole
                                           RetryCase{"ShortThenWhole", "trunc1000x1", 1, 3, 0, 2},
                                           RetryCase{"ShortWithoutRetries", "trunc1000x1", 0, 3, 1, 1},
                                           RetryCase{"NoRetriesWhenOff", "break100000x1", 0, 3, 1, 1},
                                           RetryCase{"AlwaysBroken", "break1000x99", 1, 2, 1, 3}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(FtpRetryStop, StopRequestEndsTheWaitBetweenTries) {
    TW_REQUIRE_PEER(peer, FaultyFtpPeer());
    TestDataFolder data(false);
    const std::string folder = UniqueName("stop");
    TempDir tmp;
    WriteFileBytes(tmp.path() / "f.sql", Payload(200000));
    TFTPConnect s = Settings(peer, 0, folder);
    s.UseBrokenTransfer = 1;
    s.TryTimes = 3;
    s.WaitSeconds = 600;  // a wait that only a stop request can end within the test's time
    CRemoteUploader up(s);
    ASSERT_EQ(up.Connect(), 0);
    // The stop comes while the uploader waits for its second try.
    const auto stopAt = std::chrono::steady_clock::now() + std::chrono::milliseconds(1500);
    // The check turns true 1.5 s after connecting, after the early break of the first try, while
    // the 600 s wait runs. UploadFtp returns 1, and only one upload is logged, so no second try
    // began.
    up.SetStopCheck([stopAt] { return std::chrono::steady_clock::now() >= stopAt; });
    EXPECT_EQ(up.UploadFtp(PathToWide(tmp.path() / "f.sql"), L"dump.break1000x99.sql"), 1);
    EXPECT_EQ(UploadsSeen(peer.root, folder + "/dump.break1000x99.sql"), 1);

    // A stop request during a transfer ends it at once, without a retry.
    up.SetStopCheck({});
    ASSERT_EQ(up.Connect(), 0);
    // A check that is always true stops the transfer of a file with no fault rule; the error text
    // is exactly "Stopped".
    up.SetStopCheck([] { return true; });
    EXPECT_EQ(up.UploadFtp(PathToWide(tmp.path() / "f.sql"), L"whole.sql"), 1);
    EXPECT_EQ(up.GetErrorText(), L"Stopped");
}

// The SFTP host keys are recorded in known_hosts in the test's data folder.
std::string ReadKnownHosts(const TestDataFolder& data) { return ReadFileBytes(data.path() / "known_hosts"); }

struct SftpCase {
    const char* name;
    // `type` is FTPType: 1 key, 2 password, 3 key and password.
    int type;
    bool useKey;
};

class SftpUpload : public ::testing::TestWithParam<SftpCase> {};

TEST_P(SftpUpload, LogsInCreatesBothLevelsAndStoresTheFile) {
    const auto& c = GetParam();
    TW_REQUIRE_PEER(peer, SshPeer());
    TestDataFolder data(false);
    const std::string top = UniqueName("tw-sftp");
    TempDir tmp;
    const std::string payload = Payload(250000);
    WriteFileBytes(tmp.path() / "s.sql", payload);
    // The folder is relative, so it lands in the login's home, and it mixes separators.
    TFTPConnect s = Settings(peer, c.type, top + "\\inner/");
    if (c.useKey) s.PrivateKey = W(PeerEnv("TW_SSH_KEY"));
    // A key-only login gets no password, so success proves the key alone logs in.
    if (c.type == 1) s.Password.clear();
    CRemoteUploader up(s);
    ::testing::internal::CaptureStdout();
    const int connected = up.Connect();
    const int uploaded = connected == 0 ? up.UploadSftp(PathToWide(tmp.path() / "s.sql"), L"s.sql") : -1;
    up.Disconnect();
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
    ASSERT_EQ(connected, 0) << WideToUtf8(up.GetErrorText());
    ASSERT_EQ(uploaded, 0) << WideToUtf8(up.GetErrorText());
    const fs::path stored = fs::path(peer.root) / top / "inner" / "s.sql";
    EXPECT_EQ(ReadFileBytes(stored), payload);
    // The login's only, as the backups and their folders are here.
    EXPECT_EQ(fs::status(stored).permissions(), fs::perms::owner_read | fs::perms::owner_write);
    for (const fs::path& folder : {fs::path(peer.root) / top, fs::path(peer.root) / top / "inner"})
        EXPECT_EQ(fs::status(folder).permissions(), fs::perms::owner_all) << folder;
    fs::remove_all(fs::path(peer.root) / top);
    // The host was trusted on first use and recorded under the name OpenSSH gives it.
    EXPECT_NE(ReadKnownHosts(data).find("[127.0.0.1]:" + std::to_string(peer.port) + " ssh-ed25519 "),
              std::string::npos)
        << ReadKnownHosts(data);
}

// A folder typed with a leading "/" is where the file lands, not a folder of that name in the
// login's home; its missing levels are created there.
TEST(SftpUpload, AnAbsoluteFolderIsTheServersOwn) {
    TW_REQUIRE_PEER(peer, SshPeer());
    TestDataFolder data(false);
    // This absolute path sits in the local temp folder, which the test reads directly, so the SSH
    // server must share this machine's filesystem.
    const fs::path top = fs::temp_directory_path() / UniqueName("tw-sftp-abs");
    TempDir tmp;
    WriteFileBytes(tmp.path() / "a.sql", "absolute");
    CRemoteUploader up(Settings(peer, 2, top.string() + "/inner/"));
    ASSERT_EQ(up.Connect(), 0) << WideToUtf8(up.GetErrorText());
    ASSERT_EQ(up.UploadSftp(PathToWide(tmp.path() / "a.sql"), L"a.sql"), 0) << WideToUtf8(up.GetErrorText());
    up.Disconnect();
    EXPECT_EQ(ReadFileBytes(top / "inner" / "a.sql"), "absolute");
    // Nothing of that path may appear under the login's home.
    EXPECT_FALSE(fs::exists(fs::path(peer.root) / top.relative_path()));
    fs::remove_all(top);
}

INSTANTIATE_TEST_SUITE_P(Logins, SftpUpload,
                         ::testing::Values(SftpCase{"Key", 1, true}, SftpCase{"Password", 2, false},
                                           SftpCase{"Both", 3, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(SftpTrust, ChangedHostKeyAndWrongLoginAreRefused) {
    TW_REQUIRE_PEER(peer, SshPeer());
    TestDataFolder data(false);
    TFTPConnect s = Settings(peer, 2, "");
    {
        // The first connection trusts and records the host key; the second shows the recorded key
        // is accepted.
        CRemoteUploader first(s);
        ASSERT_EQ(first.Connect(), 0) << WideToUtf8(first.GetErrorText());
    }
    {
        CRemoteUploader again(s);
        EXPECT_EQ(again.Connect(), 0) << WideToUtf8(again.GetErrorText());
    }
    // Another key recorded for the same host and port: the server's own key no longer matches,
    // whether the recorded key has the type of the server's (ed25519) or another one.
    TempDir keys;
    std::string serverKeyPrint;
    // ssh-keygen -l prints the bit count, the fingerprint, the comment and the type. The next two
    // lines keep only the fingerprint, which the refusal must quote.
    ASSERT_EQ(RunCommand({"ssh-keygen", "-l", "-E", "sha256", "-f", PeerEnv("TW_SSH_HOST_KEY")}, &serverKeyPrint), 0);
    serverKeyPrint = serverKeyPrint.substr(serverKeyPrint.find(' ') + 1);
    serverKeyPrint = serverKeyPrint.substr(0, serverKeyPrint.find(' '));
    for (const std::string type : {"ed25519", "ecdsa"}) {
        SCOPED_TRACE(type);
        const fs::path key = keys.path() / type;
        // A new key pair with an empty passphrase supplies a key that is not the server's.
        ASSERT_EQ(RunCommand({"ssh-keygen", "-q", "-t", type, "-N", "", "-f", key.string()}), 0);
        const std::string other = ReadFileBytes(key.string() + ".pub");
        // The .pub line is type, key and comment; cutting at the last space drops the comment. The
        // host is written in OpenSSH's bracketed host:port form.
        const std::string recorded =
            "[127.0.0.1]:" + std::to_string(peer.port) + " " + other.substr(0, other.rfind(' ')) + "\n";
        WriteFileBytes(data.path() / "known_hosts", recorded);
        CRemoteUploader changed(s);
        EXPECT_EQ(changed.Connect(), -1);
        const std::string error = WideToUtf8(changed.GetErrorText());
        EXPECT_NE(error.find("differs"), std::string::npos) << error;
        EXPECT_NE(error.find(serverKeyPrint), std::string::npos) << error;
        // A refused host must leave the recorded line as it was.
        EXPECT_EQ(ReadKnownHosts(data), recorded);
    }

    // A fresh data folder drops the mismatching known_hosts, so the next failures come from the
    // login and not from the host key.
    TestDataFolder fresh(false);
    TFTPConnect wrong = s;
    wrong.Password = L"wrong";
    CRemoteUploader denied(wrong);
    EXPECT_EQ(denied.Connect(), -1);
    TFTPConnect noKey = Settings(peer, 1, "");
    // The key path names a file that was never created in the keys folder.
    noKey.PrivateKey = W((keys.path() / "missing").string());
    CRemoteUploader keyless(noKey);
    EXPECT_EQ(keyless.Connect(), -1);
}

struct ProxyCase {
    const char* name;
    int ftpType;
    // 0 is an HTTP proxy, 1 SOCKS4 and 2 SOCKS5, as the case names below show.
    int proxyType;
    const char* logKind;  // how the proxy peer logs the tunnel
};

class UploadProxy : public ::testing::TestWithParam<ProxyCase> {};

// Through each proxy kind; the proxy peer logs every tunnel it opened.
TEST_P(UploadProxy, UploadsThroughTheProxy) {
    const auto& c = GetParam();
    // For the proxy peer, the root variable names its log file, which is read after the upload.
    TW_REQUIRE_PEER(proxy, FindTransferPeer("TW_HTTP_PROXY_PORT", "TW_PROXY_USER", "TW_PROXY_PASSWORD", "TW_PROXY_LOG",
                                            "TW_PROXY_HOST"));
    TW_REQUIRE_PEER(peer, c.ftpType == 0 ? FtpPeer("TW_FTP_PORT") : SshPeer());
    TestDataFolder data(false);
    const std::string folder = UniqueName("proxy");
    TempDir tmp;
    const std::string payload = Payload(120000);
    WriteFileBytes(tmp.path() / "p.sql", payload);
    TFTPConnect s = Settings(peer, c.ftpType, folder);
    s.UseProxy = 1;
    s.ProxyServer.ProxyType = c.proxyType;
    s.ProxyServer.Host = W(proxy.host);
    // The SOCKS proxy listens on the same host but on its own port.
    s.ProxyServer.Port = c.proxyType == 0 ? proxy.port : std::stoi(PeerEnv("TW_SOCKS_PORT"));
    s.ProxyServer.Username = W(proxy.user);
    s.ProxyServer.Password = W(proxy.password);
    CRemoteUploader up(s);
    ASSERT_EQ(up.Connect(), 0) << WideToUtf8(up.GetErrorText());
    const int uploaded = c.ftpType != 0 ? up.UploadSftp(PathToWide(tmp.path() / "p.sql"), L"p.sql")
                                        : up.UploadFtp(PathToWide(tmp.path() / "p.sql"), L"p.sql");
    ASSERT_EQ(uploaded, 0) << WideToUtf8(up.GetErrorText());
    up.Disconnect();
    EXPECT_EQ(ReadFileBytes(fs::path(peer.root) / folder / "p.sql"), payload);
    // Only the SFTP folder is removed here.
    if (c.ftpType != 0) fs::remove_all(fs::path(peer.root) / folder);
    const std::string log = ReadFileBytes(proxy.root);
    // The log must show a tunnel of this kind to the server's port on 127.0.0.1.
    EXPECT_NE(log.find(std::string(c.logKind) + " 127.0.0.1:" + std::to_string(peer.port)), std::string::npos) << log;
    // An FTP password must never reach an HTTP proxy: the proxy only ever saw tunnels.
    EXPECT_EQ(log.find(peer.password), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Kinds, UploadProxy,
                         ::testing::Values(ProxyCase{"FtpHttp", 0, 0, "http"}, ProxyCase{"FtpSocks5", 0, 2, "socks5"},
                                           ProxyCase{"SftpHttp", 2, 0, "http"}, ProxyCase{"SftpSocks4", 2, 1, "socks4"},
                                           ProxyCase{"SftpSocks5", 2, 2, "socks5"}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
