// The test peers answer as ./test promises: the MariaDB server over TCP with verified TLS
// and over its socket file.
#include <mysql.h>

#include "support/TestSupport.h"

namespace {

// Runs the 8-byte query "SELECT 1" and returns the first field of its first row. A failed query
// returns the server's error text, a missing result set returns "no result", and a missing row or
// NULL field returns an empty string, so a failed comparison with "1" shows the cause.
std::string SelectOne(MYSQL* m) {
    if (mysql_real_query(m, "SELECT 1", 8) != 0) return mysql_error(m);
    MYSQL_RES* res = mysql_store_result(m);
    if (!res) return "no result";
    MYSQL_ROW row = mysql_fetch_row(res);
    std::string v = row && row[0] ? row[0] : "";
    mysql_free_result(res);
    return v;
}

// Each test owns one client handle, closed when the test's scope ends, including when an ASSERT
// returns early or the connect failed.
struct Handle {
    MYSQL* m = mysql_init(nullptr);
    ~Handle() { mysql_close(m); }
};

}  // namespace

TEST(PeerHarness, MariaDbOverTcpWithVerifiedTls) {
    TW_REQUIRE_PEER(db, tw::test::FindMariaDb());
    Handle h;
    const std::string ca = tw::test::PeerEnv("TW_TEST_CA");
    ASSERT_FALSE(ca.empty());
    mysql_optionsv(h.m, MYSQL_OPT_SSL_CA, ca.c_str());
    // With the CA file set and this flag passed by pointer, the connect fails unless the server's
    // certificate verifies against that CA.
    my_bool verify = 1;
    mysql_optionsv(h.m, MYSQL_OPT_SSL_VERIFY_SERVER_CERT, &verify);
    ASSERT_TRUE(
        mysql_real_connect(h.m, db.host.c_str(), db.user.c_str(), db.password.c_str(), nullptr, db.port, nullptr, 0))
        << mysql_error(h.m);
    // A non-null cipher name shows the session really runs over TLS.
    EXPECT_NE(mysql_get_ssl_cipher(h.m), nullptr);
    EXPECT_EQ(SelectOne(h.m), "1");
}

TEST(PeerHarness, MariaDbOverSocket) {
    TW_REQUIRE_PEER(db, tw::test::FindMariaDb());
    Handle h;
    // Port 0 with a socket path and the host "localhost" makes the client connect through the
    // socket file rather than TCP.
    ASSERT_TRUE(
        mysql_real_connect(h.m, "localhost", db.user.c_str(), db.password.c_str(), nullptr, 0, db.socket.c_str(), 0))
        << mysql_error(h.m);
    EXPECT_EQ(SelectOne(h.m), "1");
}

TEST(PeerHarness, StockClientAnswers) {
    // The second test server is looked up by its own name, and the stock client's answer is
    // expected as the bare value and a newline.
    TW_REQUIRE_PEER(db, tw::test::FindMariaDb("MARIADB2"));
    std::string err;
    auto out = tw::test::RunStockClient(db, "SELECT 40+2;", {}, &err);
    ASSERT_TRUE(out) << err;
    EXPECT_EQ(*out, "42\n");
}
