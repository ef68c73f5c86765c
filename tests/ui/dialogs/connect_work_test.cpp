// The connection wait's work and the page's test against the test MariaDB: the catalogue in
// its three forms with the system schemas deselected in place, an account that may see a
// database but not open it, the server version, the error of a wrong password, and the server
// certificate check that the SSL dialog now sets.
#include "ui/dialogs/connection/ConnectWork.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <thread>

#include "core/program/ProgramGlobals.h"
#include "engine/MySqlTestPeer.h"
#include "platform/TextCodec.h"
#include "support/TestSupport.h"

namespace {

using tw::test::PeerConnection;

// Returns nullptr when the name is absent, so a missing schema fails an ASSERT_TRUE instead of
// being dereferenced.
const TDatabaseItem* Find(const std::vector<TDatabaseItem>& items, const std::wstring& name) {
    const auto at = std::find_if(items.begin(), items.end(), [&](const TDatabaseItem& i) { return i.Name == name; });
    return at == items.end() ? nullptr : &*at;
}

TEST(ConnectWork, CatalogueInItsThreeForms) {
    TW_REQUIRE_PEER(db, tw::test::FindMariaDb());
    tw::test::ScratchDatabase scratch(db);
    ASSERT_TRUE(
        tw::test::RunStockClient(db, "CREATE TABLE t (i INT); CREATE VIEW v AS SELECT i FROM t;", scratch.name()));
    // NamesOnly 1 lists databases without their tables and views; 0 lists the objects too, as the
    // size checks below show.
    for (const int namesOnly : {0, 1}) {
        SCOPED_TRACE(namesOnly);
        TConnectWork work;
        work.Connection = PeerConnection(db);
        work.NamesOnly = namesOnly;
        ASSERT_EQ(RunConnectWork(work), 0) << tw::WideToUtf8(work.ErrorText);
        // Collecting is 1 after a catalogue that succeeded. The failed and stopped runs further
        // down leave it at 0.
        EXPECT_EQ(work.Collecting, 1);
        // The server's own schemas (its accounts and grants among them) are never ticked.
        ASSERT_TRUE(Find(work.Databases, L"information_schema"));
        ASSERT_TRUE(Find(work.Databases, L"mysql"));
        for (const wchar_t* own : {L"information_schema", L"performance_schema", L"mysql", L"sys"}) {
            const TDatabaseItem* system = Find(work.Databases, own);
            // Not every server has performance_schema or sys, so only those found are checked.
            // information_schema and mysql were required above.
            if (!system) continue;
            SCOPED_TRACE(tw::WideToUtf8(own));
            // 1 is the unticked state and 3 the ticked one, as the scratch database shows. No
            // backup flag may be set on a system schema.
            EXPECT_EQ(system->SelectState, 1);
            EXPECT_EQ(system->BackupStruct + system->BackupRecords + system->BackupNewContents, 0);
            for (const auto& object : system->arrTableList) EXPECT_EQ(object.SelectState, 1);
            EXPECT_EQ(namesOnly == 1, system->arrTableList.empty());
        }
        const TDatabaseItem* mine = Find(work.Databases, scratch.wname());
        ASSERT_TRUE(mine);
        EXPECT_EQ(mine->SelectState, 3);
        // The scratch database holds the one table and the one view made above.
        EXPECT_EQ(mine->arrTableList.size(), namesOnly ? 0u : 1u);
        EXPECT_EQ(mine->arrViewList.size(), namesOnly ? 0u : 1u);
    }

    // One database by name, whatever its case: read and left selected.
    TConnectWork one;
    one.Connection = PeerConnection(db);
    // Given in upper case, unlike the server's own listing; the single item comes back selected
    // and read with its tables.
    one.DatabaseName = L"INFORMATION_SCHEMA";
    ASSERT_EQ(RunConnectWork(one), 0);
    ASSERT_EQ(one.Databases.size(), 1u);
    EXPECT_EQ(one.Databases[0].SelectState, 3);
    EXPECT_FALSE(one.Databases[0].arrTableList.empty());
}

// The account holds only SHOW DATABASES, so the scratch database appears in its list, but the
// account cannot open it.
TEST(ConnectWork, AnAccountDeniedADatabaseSeesItByName) {
    TW_REQUIRE_PEER(db, tw::test::FindMariaDb());
    tw::test::ScratchDatabase locked(db);
    const std::string user = "tw_cw_" + std::to_string(::getpid());
    ASSERT_TRUE(tw::test::RunStockClient(db, "DROP USER IF EXISTS '" + user + "'@'%'; CREATE USER '" + user +
                                                 "'@'%' IDENTIFIED BY 'tw-cw-pw'; GRANT SHOW DATABASES ON *.* TO '" +
                                                 user + "'@'%';"));
    TConnectWork work;
    work.Connection = PeerConnection(db);
    work.Connection.Username = tw::Utf8ToWide(user);
    work.Connection.Password = L"tw-cw-pw";
    // Listing still succeeds although one database cannot be read. That item simply has no tables.
    EXPECT_EQ(RunConnectWork(work), 0) << tw::WideToUtf8(work.ErrorText);
    const TDatabaseItem* item = Find(work.Databases, locked.wname());
    ASSERT_TRUE(item);
    EXPECT_TRUE(item->arrTableList.empty());
    for (const TDatabaseItem& each : work.Databases) EXPECT_FALSE(each.Name.empty());

    TConnectWork single;
    single.Connection = work.Connection;
    single.DatabaseName = locked.wname();
    // Asking for that database alone fails with -1 and sets a server error number.
    EXPECT_EQ(RunConnectWork(single), -1);
    EXPECT_NE(single.ErrorNo, 0);
    tw::test::RunStockClient(db, "DROP USER IF EXISTS '" + user + "'@'%';");
}

// The connection test: the version only.
int TestConnection(const TConnection& connection, TConnectWork& work) {
    // VersionOnly fetches the server version and no databases, as the first case below checks.
    work.Connection = connection;
    work.VersionOnly = 1;
    return RunConnectWork(work);
}

TEST(ConnectionTest, VersionWrongPasswordAndServerCertificate) {
    TW_REQUIRE_PEER(db, tw::test::FindMariaDb());
    TConnectWork plain;
    ASSERT_EQ(TestConnection(PeerConnection(db), plain), 0);
    EXPECT_NE(plain.ServerVersion.find(L"MariaDB"), std::wstring::npos);
    EXPECT_TRUE(plain.Databases.empty());

    TConnection wrong = PeerConnection(db);
    wrong.Password = L"not-the-password";
    TConnectWork denied;
    ASSERT_EQ(TestConnection(wrong, denied), -1);
    // 1045 is the server's access-denied error number. ConnectionErrorText puts it after a fixed
    // heading.
    EXPECT_EQ(denied.ErrorNo, 1045);
    const std::wstring shown = ConnectionErrorText(denied.ErrorNo, denied.ErrorText);
    // rfind from position 0 can match only at the start, so this checks that the text begins with
    // the heading.
    EXPECT_EQ(shown.rfind(L"Failed to connect to the MySQL server!\n\nError NO. 1045\n", 0), 0u);
    EXPECT_NE(shown.find(L"Access denied"), std::wstring::npos);

    TConnection verified = PeerConnection(db);
    verified.Host = L"localhost";
    verified.UseSSL = 1;
    // The CA file comes from TW_TEST_CA; the certificate is expected to name localhost.
    verified.SSLOptions.CA = tw::Utf8ToWide(tw::test::PeerEnv("TW_TEST_CA"));
    verified.SSLVerifyServerCert = 1;
    const struct {
        const wchar_t* host;
        int verify;
        int result;
    } cases[] = {
        {L"localhost", 1, 0},
        {L"127.1", 1, -1},  // the loopback address under a name the certificate lacks
        {L"127.1", 0, 0},
    };
    // One connection is reused with a new host and verify flag each time. 127.1 fails the
    // certificate check but connects once the check is off.
    for (const auto& c : cases) {
        verified.Host = c.host;
        verified.SSLVerifyServerCert = c.verify;
        TConnectWork work;
        EXPECT_EQ(TestConnection(verified, work), c.result) << tw::WideToUtf8(work.ErrorText);
    }
}

TEST(ConnectWork, AStopEndsAWaitForASilentServer) {
    tw::test::SilentServer silent;
    TConnectWork work;
    work.Connection.Host = L"127.0.0.1";
    work.Connection.Port = silent.port();
    // Starts at 1, a value none of these runs return, so the loop below waits until the worker
    // stores its result.
    std::atomic<int> result{1};
    std::thread worker([&] { result = RunConnectWork(work); });
    // As the wait dialog's Cancel does, until the worker gives up: a stop that comes before the
    // work's connection exists reaches it at the next one.
    while (result == 1) {
        // Repeated every 100 ms because a stop sent before the connection exists takes effect only
        // on the next one.
        StopServerWork(work);
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    worker.join();
    EXPECT_EQ(result, -1);
    // The stop ended it, not the connect's own time limit.
    EXPECT_NE(tw::WideToUtf8(work.ErrorText).find("Stopped"), std::string::npos) << tw::WideToUtf8(work.ErrorText);
    EXPECT_NE(work.ErrorNo, 0);
    // A stopped connect leaves Collecting at 0.
    EXPECT_EQ(work.Collecting, 0);
}

TEST(ConnectWork, TheTunnelRefusesAChangedHostKey) {
    TW_REQUIRE_PEER(db, tw::test::FindMariaDb());
    const std::string sshPort = tw::test::PeerEnv("TW_SSH_PORT");
    TW_REQUIRE_PEERS_FOUND(!sshPort.empty(), "sshd");
    tw::test::TempDir data;
    // The tunnel's known_hosts file lives under g_DataFolder, so a fresh folder makes the first
    // connection trust the server's key.
    g_DataFolder = tw::Utf8ToWide(data.str() + "/");
    TConnectWork work;
    work.Connection = PeerConnection(db);
    work.NamesOnly = 1;
    work.Connection.UseSSH = 1;
    work.Connection.SSHOptions.Host = tw::Utf8ToWide(tw::test::PeerEnv("TW_SSH_HOST"));
    work.Connection.SSHOptions.Port = std::stoi(sshPort);
    work.Connection.SSHOptions.Username = tw::Utf8ToWide(tw::test::PeerEnv("TW_SSH_USER"));
    work.Connection.SSHOptions.Password = tw::Utf8ToWide(tw::test::PeerEnv("TW_SSH_PASSWORD"));
    ASSERT_EQ(RunConnectWork(work), 0) << tw::WideToUtf8(work.ErrorText);  // trusted on first use
    EXPECT_FALSE(work.Databases.empty());

    const std::filesystem::path other = data.path() / "other";
    ASSERT_EQ(tw::test::RunCommand({"ssh-keygen", "-q", "-t", "ed25519", "-N", "", "-f", other.string()}), 0);
    const std::string line = tw::test::ReadFileBytes(other.string() + ".pub");
    // Overwrites known_hosts with one line: "[host]:port" followed by the new public key up to its
    // last space, which drops the key's comment.
    tw::test::WriteFileBytes(data.path() / "known_hosts", "[" + tw::test::PeerEnv("TW_SSH_HOST") + "]:" + sshPort +
                                                              " " + line.substr(0, line.rfind(' ')) + "\n");
    TConnectWork changed;
    changed.Connection = work.Connection;
    // With the recorded key no longer matching, the tunnel refuses the server and the error text
    // says the key has changed.
    EXPECT_EQ(RunConnectWork(changed), -1);
    EXPECT_EQ(changed.Collecting, 0);
    EXPECT_NE(tw::WideToUtf8(changed.ErrorText).find("has changed"), std::string::npos)
        << tw::WideToUtf8(changed.ErrorText);
    // Cleared so later tests do not use this test's temporary folder.
    g_DataFolder.clear();
}

}  // namespace
