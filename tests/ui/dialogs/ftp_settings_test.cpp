// The Test button of the FTP settings against the real servers: FTP plain, with explicit and
// implicit TLS, and SFTP by password and by ed25519 key; each reports a remote folder that is
// missing, creates nothing, and goes into one that is there. An SFTP folder with a leading "/"
// is the server's own. A changed SFTP host key is refused and the box shows its fingerprint.
#include "ui/dialogs/connection/FtpConnectionTest.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "execution/upload_test_peers.h"
#include "platform/TextCodec.h"

namespace {

namespace fs = std::filesystem;
using namespace tw::test;

// One row per connection kind: portVar names the environment variable that holds the peer's port,
// and ftpType and protocol are copied straight into TFTPConnect. The loop treats any non-zero
// ftpType as SFTP and ftpType 1 as a key login; the protocol values are tied to the TLS kinds only
// by the row names.
struct FtpTestCase {
    const char* name;
    const char* portVar;
    int ftpType;
    int protocol;
};

TEST(FtpConnectionTest, EveryKindReportsAMissingFolderAndCreatesNothing) {
    const FtpTestCase cases[] = {
        {"plain", "TW_FTP_PORT", 0, 0},
        {"explicit TLS", "TW_FTPS_EXPLICIT_PORT", 0, 2},
        {"implicit TLS", "TW_FTPS_IMPLICIT_PORT", 0, 1},
        {"SFTP password", "TW_SSH_PORT", 2, 0},
        {"SFTP ed25519 key", "TW_SSH_PORT", 1, 0},
    };
    TestDataFolder data(true);
    for (const FtpTestCase& c : cases) {
        // SCOPED_TRACE tags every failure in the loop body with the case name, so a failing kind
        // can be told apart from the others.
        SCOPED_TRACE(c.name);
        const bool sftp = c.ftpType != 0;
        // SFTP rows read the SSH variables plus a host variable; FTP rows read the FTP root
        // instead, which becomes peer.root.
        TW_REQUIRE_PEER(
            peer, sftp ? FindTransferPeer(c.portVar, "TW_SSH_USER", "TW_SSH_PASSWORD", "TW_SSH_HOME", "TW_SSH_HOST")
                       : FindTransferPeer(c.portVar, "TW_FTP_USER", "TW_FTP_PASSWORD", "TW_FTP_ROOT"));
        const std::string top = UniqueName("tw-test");
        // The FTP server's "/" is the login's folder; an SFTP "/" is the server's root.
        const fs::path base = sftp ? fs::temp_directory_path() : fs::path(peer.root);
        TFTPConnect settings;
        settings.FTPType = c.ftpType;
        settings.Protocol = c.protocol;
        settings.Host = tw::Utf8ToWide(peer.host);
        settings.Port = peer.port;
        settings.Username = tw::Utf8ToWide(peer.user);
        // The key row sends only the private key text taken from TW_SSH_KEY; every other row sends
        // only the password.
        if (c.ftpType == 1)
            settings.PrivateKey = tw::Utf8ToWide(PeerEnv("TW_SSH_KEY"));
        else
            settings.Password = tw::Utf8ToWide(peer.password);
        // For SFTP the path is absolute, e.g. a temp folder "/tmp" gives "/tmp/" + top +
        // "/inner/"; for FTP it is "/" + top + "/inner/", below the login folder. Either way two
        // levels are missing, so a test that created folders would leave base / top behind.
        settings.RemoteFloder = tw::Utf8ToWide((sftp ? base.string() : std::string()) + "/" + top + "/inner/");
        std::wstring error;
        // With the folder absent, 1 means the login worked but the folder could not be opened; the
        // error text is printed if the code differs.
        EXPECT_EQ(TestFtpConnection(settings, error), 1) << tw::WideToUtf8(error);
        const std::string shown = tw::WideToUtf8(FtpTestMessage(1, error, settings));
        EXPECT_NE(shown.find("the remote folder \"" + tw::WideToUtf8(settings.RemoteFloder) + "\" cannot be opened"),
                  std::string::npos)
            << shown;
        // rfind(prefix, 0) == 0 is a starts-with test: the message opens with the connected line
        // before the folder complaint.
        EXPECT_EQ(shown.rfind(sftp ? "Connected to the SFTP Server, " : "Connected to the FTP Server, ", 0), 0u)
            << shown;
        // Both places are checked because for SFTP base is not peer.root; neither may gain the top
        // folder.
        EXPECT_FALSE(fs::exists(base / top));
        EXPECT_FALSE(fs::exists(fs::path(peer.root) / top));

        fs::create_directories(base / top / "inner");
        // Every permission bit is set on both levels, so entering them does not depend on the
        // account the server works as.
        fs::permissions(base / top, fs::perms::all);
        fs::permissions(base / top / "inner", fs::perms::all);
        error.clear();
        EXPECT_EQ(TestFtpConnection(settings, error), 0) << tw::WideToUtf8(error);
        EXPECT_EQ(FtpTestMessage(0, error, settings),
                  sftp ? L"Successfully connected to the SFTP Server!" : L"Successfully connected to the FTP Server!");
        // Removed per case, so the next row starts again from a missing folder.
        fs::remove_all(base / top);
    }
}

TEST(FtpConnectionTest, RefusedHostKeyAndWrongPasswordAreShownWhole) {
    TW_REQUIRE_PEER(ssh,
                    FindTransferPeer("TW_SSH_PORT", "TW_SSH_USER", "TW_SSH_PASSWORD", "TW_SSH_HOME", "TW_SSH_HOST"));
    TW_REQUIRE_PEER(ftp, FindTransferPeer("TW_FTP_PORT", "TW_FTP_USER", "TW_FTP_PASSWORD", "TW_FTP_ROOT"));
    TestDataFolder data(false);
    TempDir keys;
    const fs::path other = keys.path() / "other";
    // A new ed25519 key pair without a passphrase; its public half is written as the known key for
    // the server below, so the server's real host key cannot match it.
    ASSERT_EQ(RunCommand({"ssh-keygen", "-q", "-t", "ed25519", "-N", "", "-f", other.string()}), 0);
    const std::string line = ReadFileBytes(other.string() + ".pub");
    WriteFileBytes(data.path() / "known_hosts",
                   "[127.0.0.1]:" + std::to_string(ssh.port) + " " + line.substr(0, line.rfind(' ')) + "\n");
    std::string print;
    // ssh-keygen -l prints the bit count, the fingerprint, a comment and the type; the next two
    // steps keep only the second field, the SHA256 fingerprint of the server's actual host key.
    ASSERT_EQ(RunCommand({"ssh-keygen", "-l", "-E", "sha256", "-f", PeerEnv("TW_SSH_HOST_KEY")}, &print), 0);
    print = print.substr(print.find(' ') + 1);
    print = print.substr(0, print.find(' '));

    TFTPConnect sftp;
    sftp.FTPType = 2;
    sftp.Host = tw::Utf8ToWide(ssh.host);
    sftp.Port = ssh.port;
    sftp.Username = tw::Utf8ToWide(ssh.user);
    sftp.Password = tw::Utf8ToWide(ssh.password);
    std::wstring error;
    // -1 is a refused connection; the shown message must start with the two failure lines and
    // carry that fingerprint somewhere.
    ASSERT_EQ(TestFtpConnection(sftp, error), -1);
    const std::string shown = tw::WideToUtf8(FtpTestMessage(-1, error, sftp));
    EXPECT_EQ(shown.rfind("Failed to connect to the SFTP server!\n\nError: SFTP connect failed!\n", 0), 0u) << shown;
    EXPECT_NE(shown.find(print), std::string::npos) << shown;

    // Only host, port and login are set; a wrong password must give -1 and some error text, whose
    // wording is not checked.
    TFTPConnect wrong;
    wrong.Host = tw::Utf8ToWide(ftp.host);
    wrong.Port = ftp.port;
    wrong.Username = tw::Utf8ToWide(ftp.user);
    wrong.Password = L"not-the-password";
    error.clear();
    EXPECT_EQ(TestFtpConnection(wrong, error), -1);
    EXPECT_FALSE(error.empty());
}

}  // namespace
