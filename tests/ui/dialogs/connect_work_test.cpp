// The connection wait's work and the page's test against the test MariaDB: the catalogue in
// its three forms with the system schemas deselected in place, an account that may see a
// database but not open it, the server version, the error of a wrong password, and the server
// certificate check that the SSL dialog now sets.
#include "ui/dialogs/ConnectWork.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>

#include "engine/MySqlTestPeer.h"
#include "platform/TextCodec.h"
#include "support/TestSupport.h"

namespace {

using tw::test::PeerConnection;

const TDatabaseItem* Find(const std::vector<TDatabaseItem>& items, const std::wstring& name) {
    const auto at = std::find_if(items.begin(), items.end(), [&](const TDatabaseItem& i) { return i.Name == name; });
    return at == items.end() ? nullptr : &*at;
}

TEST(ConnectWork, CatalogueInItsThreeForms) {
    TW_REQUIRE_PEER(db, tw::test::FindMariaDb());
    tw::test::ScratchDatabase scratch(db);
    ASSERT_TRUE(tw::test::RunStockClient(db, "CREATE TABLE t (i INT); CREATE VIEW v AS SELECT i FROM t;",
                                         scratch.name()));
    for (const int namesOnly : {0, 1}) {
        SCOPED_TRACE(namesOnly);
        TConnectWork work;
        work.Connection = PeerConnection(db);
        work.NamesOnly = namesOnly;
        ASSERT_EQ(RunConnectWork(work), 0) << tw::WideToUtf8(work.ErrorText);
        EXPECT_EQ(work.Collecting, 1);
        const TDatabaseItem* system = Find(work.Databases, L"information_schema");
        ASSERT_TRUE(system);
        EXPECT_EQ(system->SelectState, 1);
        EXPECT_EQ(system->BackupStruct + system->BackupRecords + system->BackupNewContents, 0);
        for (const auto& object : system->arrTableList) EXPECT_EQ(object.SelectState, 1);
        EXPECT_EQ(namesOnly == 1, system->arrTableList.empty());
        const TDatabaseItem* mine = Find(work.Databases, scratch.wname());
        ASSERT_TRUE(mine);
        EXPECT_EQ(mine->SelectState, 3);
        EXPECT_EQ(mine->arrTableList.size(), namesOnly ? 0u : 1u);
        EXPECT_EQ(mine->arrViewList.size(), namesOnly ? 0u : 1u);
    }

    // One database by name, whatever its case: read and left selected.
    TConnectWork one;
    one.Connection = PeerConnection(db);
    one.DatabaseName = L"INFORMATION_SCHEMA";
    ASSERT_EQ(RunConnectWork(one), 0);
    ASSERT_EQ(one.Databases.size(), 1u);
    EXPECT_EQ(one.Databases[0].SelectState, 3);
    EXPECT_FALSE(one.Databases[0].arrTableList.empty());
}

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
    EXPECT_EQ(RunConnectWork(work), 0) << tw::WideToUtf8(work.ErrorText);
    const TDatabaseItem* item = Find(work.Databases, locked.wname());
    ASSERT_TRUE(item);
    EXPECT_TRUE(item->arrTableList.empty());
    for (const TDatabaseItem& each : work.Databases) EXPECT_FALSE(each.Name.empty());

    TConnectWork single;
    single.Connection = work.Connection;
    single.DatabaseName = locked.wname();
    EXPECT_EQ(RunConnectWork(single), -1);
    EXPECT_NE(single.ErrorNo, 0);
    tw::test::RunStockClient(db, "DROP USER IF EXISTS '" + user + "'@'%';");
}

TEST(ConnectionTest, VersionWrongPasswordAndServerCertificate) {
    TW_REQUIRE_PEER(db, tw::test::FindMariaDb());
    std::wstring version;
    int errorNo = 0;
    std::wstring errorText;
    ASSERT_EQ(TestMySqlConnection(PeerConnection(db), version, errorNo, errorText), 0);
    EXPECT_NE(version.find(L"MariaDB"), std::wstring::npos);

    TConnection wrong = PeerConnection(db);
    wrong.Password = L"not-the-password";
    ASSERT_EQ(TestMySqlConnection(wrong, version, errorNo, errorText), -1);
    EXPECT_EQ(errorNo, 1045);
    const std::wstring shown = ConnectionErrorText(errorNo, errorText);
    EXPECT_EQ(shown.rfind(L"Failed to connect to the MySQL server!\n\nError NO. 1045\n", 0), 0u);
    EXPECT_NE(shown.find(L"Access denied"), std::wstring::npos);

    TConnection verified = PeerConnection(db);
    verified.Host = L"localhost";
    verified.UseSSL = 1;
    verified.SSLOptions.CA = tw::Utf8ToWide(tw::test::PeerEnv("TW_TEST_CA"));
    verified.SSLVerifyServerCert = 1;
    EXPECT_EQ(TestMySqlConnection(verified, version, errorNo, errorText), 0) << tw::WideToUtf8(errorText);
    verified.Host = L"127.1";  // the loopback address under a name the certificate lacks
    EXPECT_EQ(TestMySqlConnection(verified, version, errorNo, errorText), -1);
    verified.SSLVerifyServerCert = 0;
    EXPECT_EQ(TestMySqlConnection(verified, version, errorNo, errorText), 0) << tw::WideToUtf8(errorText);
}

}  // namespace
