// Connections through the SSH tunnel against the test sshd and MariaDB: every login and proxy,
// the host key check, refusals that say why, two tunnels at once, a tunnel that only this
// process can use and that is gone after the disconnect, and a stop while it opens.
#include <arpa/inet.h>
#include <errmsg.h>
#include <mysql.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <thread>

#include "engine/MySqlTestPeer.h"
#include "engine/dump/MySQLEngine.h"
#include "platform/TextCodec.h"
#include "platform/UniqueFd.h"
#include "support/TestSupport.h"

namespace {

using tw::Utf8ToWide;
using tw::test::ErrorText;
using tw::test::PeerConnection;
using tw::test::PeerEnv;
using tw::test::SilentServer;
using tw::test::Value;

// Address and credentials of the test sshd, all read from the environment: `key` is a private key
// that opens without a pass phrase, `lockedKey` needs `passphrase`, and `hostKeyFile` holds the
// server's host key as an OpenSSH public-key line, which `KeyField` and `Fingerprint` read.
struct SshPeer {
    std::string host;
    int port = 0;
    std::string user;
    std::string password;
    std::string key;
    std::string lockedKey;
    std::string passphrase;
    std::string hostKeyFile;
};

// An empty optional means the environment names no SSH peer, so callers can tell a missing peer
// apart from one that refuses.
std::optional<SshPeer> FindSsh() {
    SshPeer peer{PeerEnv("TW_SSH_HOST"),
                 0,
                 PeerEnv("TW_SSH_USER"),
                 PeerEnv("TW_SSH_PASSWORD"),
                 PeerEnv("TW_SSH_KEY"),
                 PeerEnv("TW_SSH_LOCKED_KEY"),
                 PeerEnv("TW_SSH_KEY_PASSPHRASE"),
                 PeerEnv("TW_SSH_HOST_KEY")};
    // The port variable is tested for emptiness before `std::stoi`, because `std::stoi` throws on
    // an empty string instead of returning zero.
    if (peer.host.empty() || PeerEnv("TW_SSH_PORT").empty()) return std::nullopt;
    // A non-numeric port still throws here. `std::stoi` also accepts a leading number, so "2222x"
    // gives 2222.
    peer.port = std::stoi(PeerEnv("TW_SSH_PORT"));
    return peer;
}

// Address and login of the test SOCKS and HTTP proxies. `log` is a file that the tests scan for
// lines starting with a proxy kind such as "socks5 ".
struct ProxyPeer {
    std::string host;
    int socksPort = 0;
    int httpPort = 0;
    std::string user;
    std::string password;
    std::string log;
};

// Both ports must be set. Host, user, password and log may be empty and are passed on as they are.
std::optional<ProxyPeer> FindProxies() {
    if (PeerEnv("TW_SOCKS_PORT").empty() || PeerEnv("TW_HTTP_PROXY_PORT").empty()) return std::nullopt;
    return ProxyPeer{
        PeerEnv("TW_PROXY_HOST"), std::stoi(PeerEnv("TW_SOCKS_PORT")), std::stoi(PeerEnv("TW_HTTP_PROXY_PORT")),
        PeerEnv("TW_PROXY_USER"), PeerEnv("TW_PROXY_PASSWORD"),        PeerEnv("TW_PROXY_LOG")};
}

// The MySQL peer reached through the SSH peer with its password.
TConnection TunnelledConnection(const tw::test::MariaDbPeer& db, const SshPeer& ssh) {
    // Starts from the direct connection to `db`, so the MySQL host, port and login stay the ones
    // behind the SSH server. Only the SSH fields are added, with password login.
    TConnection connection = PeerConnection(db);
    connection.UseSSH = 1;
    TSSHOptions& options = connection.SSHOptions;
    options.Host = Utf8ToWide(ssh.host);
    options.Port = ssh.port;
    options.Username = Utf8ToWide(ssh.user);
    options.Password = Utf8ToWide(ssh.password);
    return connection;
}

// The public-key field of an OpenSSH ".pub" line.
std::string KeyField(const std::string& line) {
    // Takes the second whitespace-separated word. For "ssh-ed25519 AAAAC3Nz… user@host" that is
    // "AAAAC3Nz…"; a line with fewer than two words gives "".
    std::istringstream words(line);
    std::string type, key;
    words >> type >> key;
    return key;
}

// "SHA256:..." of a public key file, as ssh-keygen prints it.
std::string Fingerprint(const std::string& publicKeyFile) {
    // `ssh-keygen -l` prints "<bits> SHA256:<hash> <comment> (<type>)", so the second word is the
    // fingerprint. A failed run is reported by the `EXPECT` and yields "".
    std::string out;
    EXPECT_EQ(tw::test::RunCommand({"ssh-keygen", "-l", "-E", "sha256", "-f", publicKeyFile}, &out), 0);
    std::istringstream words(out);
    std::string bits, fingerprint;
    words >> bits >> fingerprint;
    return fingerprint;
}

// A new RSA key without a pass phrase, which the test sshd does not know.
std::string MakeRsaKey(const std::filesystem::path& folder) {
    // `-N ""` gives the key an empty pass phrase, and the per-test folder means no earlier key
    // sits at this path.
    const std::string path = (folder / "id_rsa").string();
    EXPECT_EQ(tw::test::RunCommand({"ssh-keygen", "-q", "-t", "rsa", "-b", "2048", "-N", "", "-f", path}), 0);
    return path;
}

// True when something accepts a TCP connection on 127.0.0.1:`port`.
bool Accepts(int port) {
    // The socket is blocking, so `connect` waits for a refusal or an accept. If `socket` fails,
    // `connect` on the bad descriptor fails too and the answer is false.
    tw::UniqueFd fd(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return ::connect(fd.get(), reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
}

// An engine that checks and records host keys in the given known-hosts file.
class TunnelEngine : public CMySQLEngine {
public:
    // The known-hosts file is set before any `Connect`. Tests that must withhold it use a plain
    // `CMySQLEngine` instead.
    explicit TunnelEngine(const std::filesystem::path& knownHosts) { SetKnownHostsFile(knownHosts); }
};

// Every test keeps its known hosts in a folder of its own.
class SshTunnel : public ::testing::Test {
protected:
    // gtest builds a new fixture for each test, so each test gets a fresh `TempDir` and starts
    // with no recorded host keys.
    std::filesystem::path KnownHosts() const { return dataFolder_.path() / "known_hosts"; }

    tw::test::TempDir dataFolder_;
};

// `adjust` edits the options after `TunnelledConnection` has filled in the password login.
struct LoginCase {
    const char* name;
    std::function<void(TSSHOptions&, const SshPeer&, const ProxyPeer&)> adjust;
    const char* proxyLogKind;  // the proxy that must have carried the session, or nullptr
};

// `rfind(prefix, 0) == 0` is a starts-with test. A log file that cannot be opened counts as zero
// lines.
int CountLines(const std::string& file, const std::string& prefix) {
    std::ifstream in(file);
    int count = 0;
    for (std::string line; std::getline(in, line);) count += line.rfind(prefix, 0) == 0;
    return count;
}

TEST_F(SshTunnel, ConnectsWithEveryLoginAndProxy) {
    TW_REQUIRE_PEER(db, tw::test::FindMariaDb());
    TW_REQUIRE_PEER(ssh, FindSsh());
    TW_REQUIRE_PEER(proxies, FindProxies());
    // This RSA key is unknown to the sshd, so using it must fail at the key step.
    const std::string rsaKey = MakeRsaKey(dataFolder_.path());
    // An empty path selects the peer's unlocked key. The password is cleared so the key alone has
    // to log in; `AuthenticationMethod` 1 is the key setting these cases use.
    const auto key = [](const std::string& path, const std::string& passphrase) {
        return [path, passphrase](TSSHOptions& o, const SshPeer& peer, const ProxyPeer&) {
            o.AuthenticationMethod = 1;
            o.PrivateKeyPath = Utf8ToWide(path.empty() ? peer.key : path);
            o.PassPhrase = Utf8ToWide(passphrase);
            o.Password.clear();
        };
    };
    // Type 0 (HTTP CONNECT) goes to the HTTP port; types 1 and 2 (SOCKS4, SOCKS5) go to the SOCKS
    // port.
    const auto proxy = [](int type) {
        return [type](TSSHOptions& o, const SshPeer&, const ProxyPeer& p) {
            o.UseProxy = 1;
            o.ProxyServer.ProxyType = type;
            o.ProxyServer.Host = Utf8ToWide(p.host);
            o.ProxyServer.Port = type == 0 ? p.httpPort : p.socksPort;
            o.ProxyServer.Username = Utf8ToWide(p.user);
            o.ProxyServer.Password = Utf8ToWide(p.password);
        };
    };
    // The RSA case keeps the password set by `TunnelledConnection` and still expects success,
    // whereas the same key with the password cleared is refused in the next test.
    const LoginCase cases[] = {
        {"password", [](TSSHOptions&, const SshPeer&, const ProxyPeer&) {}, nullptr},
        {"key without a pass phrase", key("", ""), nullptr},
        {"key with its pass phrase", key(ssh.lockedKey, ssh.passphrase), nullptr},
        {"RSA key the server refuses, with the right password beside it",
         [&rsaKey](TSSHOptions& o, const SshPeer&, const ProxyPeer&) {
             o.AuthenticationMethod = 1;
             o.PrivateKeyPath = Utf8ToWide(rsaKey);
         },
         nullptr},
        {"HTTP CONNECT proxy with Basic login", proxy(0), "http "},
        {"SOCKS4 proxy", proxy(1), "socks4 "},
        {"SOCKS5 proxy with a login", proxy(2), "socks5 "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TConnection connection = TunnelledConnection(db, ssh);
        c.adjust(connection.SSHOptions, ssh, proxies);
        // Counting before the connect means growth in the log can only come from this case, not
        // from earlier proxy cases.
        const int before = c.proxyLogKind ? CountLines(proxies.log, c.proxyLogKind) : 0;
        // Each case gets a new engine on the same known-hosts file. The first case records the
        // server's key and the later ones are checked against it.
        TunnelEngine engine(KnownHosts());
        ASSERT_EQ(engine.Connect(connection), 0) << ErrorText(engine);
        EXPECT_EQ(Value(engine, "SELECT 1"), "1");
        // `@@port` equal to the peer's port shows that the tunnel reached the intended server.
        EXPECT_EQ(Value(engine, "SELECT @@port"), std::to_string(db.port));
        if (c.proxyLogKind) {
            EXPECT_GT(CountLines(proxies.log, c.proxyLogKind), before);
        }
        engine.Disconnect();
    }
    // The first connect trusted the server and recorded its key.
    const std::string hostKey = tw::test::ReadFileBytes(ssh.hostKeyFile);
    const std::string known = tw::test::ReadFileBytes(KnownHosts());
    // A non-standard port makes the host appear as "[host]:port", as OpenSSH writes it.
    EXPECT_NE(known.find("[" + ssh.host + "]:" + std::to_string(ssh.port)), std::string::npos) << known;
    EXPECT_NE(known.find(KeyField(hostKey)), std::string::npos) << known;
}

// `knownHosts` defaults to true, so only a case that passes false leaves the engine without a
// known-hosts file.
struct RefusalCase {
    const char* name;
    std::function<void(TConnection&, const SshPeer&, const ProxyPeer&)> adjust;
    const char* says;        // a part of the error text
    bool knownHosts = true;  // the engine is given a known-hosts file
};

TEST_F(SshTunnel, RefusesWithTheTunnelsOwnReason) {
    TW_REQUIRE_PEER(db, tw::test::FindMariaDb());
    TW_REQUIRE_PEER(ssh, FindSsh());
    TW_REQUIRE_PEER(proxies, FindProxies());
    const std::string rsaKey = MakeRsaKey(dataFolder_.path());
    // The port comes from a `SilentServer` that is destroyed when the lambda returns. The last
    // case relies on nothing listening there afterwards.
    const int closedPort = [] {
        SilentServer probe;
        return probe.port();
    }();

    const RefusalCase cases[] = {
        {"wrong password", [](TConnection& c, const SshPeer&, const ProxyPeer&) { c.SSHOptions.Password = L"wrong"; },
         "refused the password"},
        {"encrypted key without its pass phrase, the right password beside it",
         [](TConnection& c, const SshPeer& s, const ProxyPeer&) {
             c.SSHOptions.AuthenticationMethod = 1;
             c.SSHOptions.PrivateKeyPath = Utf8ToWide(s.lockedKey);
         },
         "cannot be loaded"},
        {"encrypted key with a wrong pass phrase",
         [](TConnection& c, const SshPeer& s, const ProxyPeer&) {
             c.SSHOptions.AuthenticationMethod = 1;
             c.SSHOptions.PrivateKeyPath = Utf8ToWide(s.lockedKey);
             c.SSHOptions.PassPhrase = L"not the phrase";
         },
         "pass phrase may be wrong"},
        {"key file that is not there",
         [](TConnection& c, const SshPeer&, const ProxyPeer&) {
             c.SSHOptions.AuthenticationMethod = 1;
             c.SSHOptions.PrivateKeyPath = L"/nonexistent/id_ed25519";
         },
         "Cannot read the private key file"},
        {"RSA key",
         [&rsaKey](TConnection& c, const SshPeer&, const ProxyPeer&) {
             c.SSHOptions.AuthenticationMethod = 1;
             c.SSHOptions.PrivateKeyPath = Utf8ToWide(rsaKey);
             c.SSHOptions.Password.clear();
         },
         "ed25519 or ECDSA"},
        {"SOCKS5 proxy with a wrong password",
         [](TConnection& c, const SshPeer&, const ProxyPeer& p) {
             c.SSHOptions.UseProxy = 1;
             // Fields in aggregate order: type, a second field (1 only in the NTLM case), an empty
             // string, host, port, user and password.
             c.SSHOptions.ProxyServer = {2, 0, L"", Utf8ToWide(p.host), p.socksPort, Utf8ToWide(p.user), L"wrong"};
         },
         "through the proxy"},
        {"HTTP proxy with a wrong password",
         [](TConnection& c, const SshPeer&, const ProxyPeer& p) {
             c.SSHOptions.UseProxy = 1;
             c.SSHOptions.ProxyServer = {0, 0, L"", Utf8ToWide(p.host), p.httpPort, Utf8ToWide(p.user), L"wrong"};
         },
         "through the proxy"},
        {"NTLM asked of an HTTP proxy that takes only Basic",
         [](TConnection& c, const SshPeer&, const ProxyPeer& p) {
             c.SSHOptions.UseProxy = 1;
             c.SSHOptions.ProxyServer = {
                 0, 1, L"", Utf8ToWide(p.host), p.httpPort, Utf8ToWide(p.user), Utf8ToWide(p.password)};
         },
         "through the proxy"},
        {"no known-hosts file to keep the host keys in", [](TConnection&, const SshPeer&, const ProxyPeer&) {},
         "No known-hosts file", false},
        {"nothing listens at the MySQL port behind the SSH server",
         [closedPort](TConnection& c, const SshPeer&, const ProxyPeer&) { c.Port = closedPort; },
         "could not open a connection"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TConnection connection = TunnelledConnection(db, ssh);
        c.adjust(connection, ssh, proxies);
        // A plain engine is used so the known-hosts file can be withheld for the one case that
        // needs it missing.
        CMySQLEngine engine;
        if (c.knownHosts) engine.SetKnownHostsFile(KnownHosts());
        EXPECT_EQ(engine.Connect(connection), -1);
        // Set after the failure so the retry below has a known-hosts file even in the case that
        // lacked one. The error checks that follow rely on this call leaving the last error in
        // place.
        engine.SetKnownHostsFile(KnownHosts());
        // Every refusal is reported as `CR_CONN_HOST_ERROR`, with text prefixed "SSH tunnel: " and
        // the case's own reason.
        EXPECT_EQ(mysql_errno(engine.GetHandle()), static_cast<unsigned>(CR_CONN_HOST_ERROR)) << ErrorText(engine);
        EXPECT_NE(ErrorText(engine).find("SSH tunnel: "), std::string::npos) << ErrorText(engine);
        EXPECT_NE(ErrorText(engine).find(c.says), std::string::npos) << ErrorText(engine);
        // The same engine connects once the settings are right.
        ASSERT_EQ(engine.Connect(TunnelledConnection(db, ssh)), 0) << ErrorText(engine);
        EXPECT_EQ(Value(engine, "SELECT 1"), "1");
    }
}

TEST_F(SshTunnel, RefusesAChangedHostKeyNamingItsFingerprint) {
    TW_REQUIRE_PEER(db, tw::test::FindMariaDb());
    TW_REQUIRE_PEER(ssh, FindSsh());
    // The server shows only its ed25519 key: another ed25519 key, or a key of another type,
    // recorded for it is a changed host.
    for (const std::string type : {"ed25519", "ecdsa"}) {
        SCOPED_TRACE(type);
        const std::string otherKey = (dataFolder_.path() / ("other_host_" + type)).string();
        ASSERT_EQ(tw::test::RunCommand({"ssh-keygen", "-q", "-t", type, "-N", "", "-f", otherKey}), 0);
        const std::string line = tw::test::ReadFileBytes(otherKey + ".pub");
        // Builds a known-hosts line "[host]:port <type> <key>", taking the type and key words from
        // the generated ".pub" line.
        const std::string recorded = "[" + ssh.host + "]:" + std::to_string(ssh.port) + " " +
                                     line.substr(0, line.find(' ')) + " " + KeyField(line) + "\n";
        // Overwrites the file, so each loop pass starts with only the one wrong key.
        tw::test::WriteFileBytes(KnownHosts(), recorded);

        TunnelEngine engine(KnownHosts());
        EXPECT_EQ(engine.Connect(TunnelledConnection(db, ssh)), -1);
        const std::string error = ErrorText(engine);
        EXPECT_NE(error.find("has changed"), std::string::npos) << error;
        // The error names the fingerprint of the key the server actually showed, not of the
        // recorded one.
        EXPECT_NE(error.find(Fingerprint(ssh.hostKeyFile)), std::string::npos) << error;
        // The recorded key stays: a changed key is never trusted in its place.
        EXPECT_EQ(tw::test::ReadFileBytes(KnownHosts()), recorded);
    }
}

TEST_F(SshTunnel, TwoTunnelsAtOnceCarryLargeResults) {
    TW_REQUIRE_PEER(db, tw::test::FindMariaDb());
    TW_REQUIRE_PEER(ssh, FindSsh());
    // Both engines share one known-hosts file and hold their tunnels open at the same time.
    TunnelEngine first(KnownHosts());
    TunnelEngine second(KnownHosts());
    ASSERT_EQ(first.Connect(TunnelledConnection(db, ssh)), 0) << ErrorText(first);
    ASSERT_EQ(second.Connect(TunnelledConnection(db, ssh)), 0) << ErrorText(second);
    // Different connection ids prove these are two server sessions, not one connection being
    // reused.
    EXPECT_NE(Value(first, "SELECT CONNECTION_ID()"), Value(second, "SELECT CONNECTION_ID()"));
    // Megabytes each way, interleaved on the two tunnels: the forwarding holds back and
    // resumes without losing or reordering a byte.
    const std::string big(3 * 1024 * 1024, 'q');
    // A second round shows both tunnels still carry data after several megabytes have passed
    // through them.
    for (int round = 0; round < 2; ++round) {
        // The first engine sends 3 MiB of 'q' upstream; the second has the server build the same
        // 3145728 (3 × 1024 × 1024) bytes. Equal MD5 values mean the upload arrived intact.
        EXPECT_EQ(Value(first, "SELECT MD5('" + big + "')"), Value(second, "SELECT MD5(REPEAT('q', 3145728))"));
        // 2000000 × "ab" is 4000000 bytes coming back downstream.
        const std::string text = Value(second, "SELECT REPEAT('ab', 2000000)");
        EXPECT_EQ(text.size(), 4000000u);
        EXPECT_EQ(text.find_first_not_of("ab"), std::string::npos);
        EXPECT_EQ(Value(first, "SELECT LENGTH(REPEAT('z', 5000000))"), "5000000");
    }
}

TEST_F(SshTunnel, ServesOnlyThisProcessAndCloses) {
    TW_REQUIRE_PEER(db, tw::test::FindMariaDb());
    TW_REQUIRE_PEER(ssh, FindSsh());
    TunnelEngine engine(KnownHosts());
    ASSERT_EQ(engine.Connect(TunnelledConnection(db, ssh)), 0) << ErrorText(engine);
    // "via TCP/IP" shows the client library dialled a local TCP port, the tunnel's listener.
    const std::string info = mysql_get_host_info(engine.GetHandle());
    EXPECT_NE(info.find("via TCP/IP"), std::string::npos) << info;
    const int port = static_cast<int>(engine.GetHandle()->port);
    ASSERT_GT(port, 0);
    // That port differs from the server's own, so it is the tunnel's local end.
    ASSERT_NE(port, static_cast<int>(db.port));

    // Another program on this machine gets no MySQL greeting through the tunnel.
    const std::string probe =
        "import socket\n"
        "s = socket.create_connection(('127.0.0.1', " +
        std::to_string(port) +
        "), 10)\n"
        "s.settimeout(10)\n"
        "try:\n"
        "    print('bytes', len(s.recv(100)))\n"
        "except OSError as e:\n"
        "    print('failed', type(e).__name__)\n";
    std::string out;
    // The script catches `OSError` itself, so it exits 0 either way. A timeout would print "failed
    // …" and fail the next check.
    ASSERT_EQ(tw::test::RunCommand({"python3", "-c", probe}, &out), 0);
    // "bytes 0" means the connection was accepted and then closed with no data, so no greeting
    // reached the foreign process.
    EXPECT_EQ(out, "bytes 0\n");
    // Turning the stranger away leaves the engine's own connection working.
    EXPECT_EQ(Value(engine, "SELECT 2"), "2");

    engine.Disconnect();
    // After `Disconnect` nothing accepts on the tunnel's port any more.
    EXPECT_FALSE(Accepts(port));
}

TEST_F(SshTunnel, ASocketFileSettingStillGoesThroughTheTunnel) {
    TW_REQUIRE_PEER(db, tw::test::FindMariaDb());
    TW_REQUIRE_PEER(other, tw::test::FindMariaDb("MARIADB2"));
    TW_REQUIRE_PEER(ssh, FindSsh());
    TConnection connection = TunnelledConnection(other, ssh);
    connection.UseSocketFile = 1;
    // The socket file belongs to the first server while host and port name the second. A `@@port`
    // of the second server shows the tunnel ignored the socket file.
    connection.SocketFilePath = Utf8ToWide(db.socket);
    TunnelEngine engine(KnownHosts());
    ASSERT_EQ(engine.Connect(connection), 0) << ErrorText(engine);
    EXPECT_EQ(Value(engine, "SELECT @@port"), std::to_string(other.port));
}

TEST_F(SshTunnel, AStopEndsATunnelThatIsStillOpening) {
    TW_REQUIRE_PEER(db, tw::test::FindMariaDb());
    TW_REQUIRE_PEER(ssh, FindSsh());
    SilentServer silent;  // takes the SSH connection and never sends its banner
    TConnection connection = TunnelledConnection(db, ssh);
    connection.SSHOptions.Port = silent.port();
    TunnelEngine engine(KnownHosts());
    // Waiting until the silent server accepts means `Connect` is already inside the SSH handshake
    // when `Stop` is called.
    std::thread stopper([&] {
        silent.AcceptOne();
        engine.GetStopper()->Stop();
    });
    EXPECT_EQ(engine.Connect(connection), -1);
    // The thread holds references to `silent` and `engine`, so it is joined before the error is
    // read and before they are destroyed.
    stopper.join();
    EXPECT_NE(ErrorText(engine).find("Stopped"), std::string::npos) << ErrorText(engine);
}

}  // namespace
