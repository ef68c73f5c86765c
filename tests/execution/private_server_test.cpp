// The server of one test alone: tests kill, reset and reconfigure it, so it must be its own and
// no other test's, even where two of them chose the same port.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "execution/FailureMakers.h"
#include "support/TestSupport.h"

namespace {

using tw::test::PrivateMariaDb;
using tw::test::RunStockClient;
using tw::test::TempDir;

std::string DataFolderOf(const tw::test::MariaDbPeer& peer) {
    const auto folder = RunStockClient(peer, "SELECT @@datadir;");
    return folder ? *folder : std::string("<no answer>");
}

// Another server holds the port the second one chose, and lets anyone in as the private servers
// do: the second one starts on a port of its own and answers there itself.
TEST(PrivateServer, StartsOnAPortOfItsOwnWhenItsPortIsTaken) {
    TW_REQUIRE_PEERS_FOUND(std::getenv("TW_MARIADB_TEMPLATE"), "TW_MARIADB_TEMPLATE");
    TempDir temp;
    PrivateMariaDb first;
    ASSERT_EQ(first.Start(temp.path() / "first"), "");
    PrivateMariaDb second;
    second.UsePort(first.Peer().port);
    ASSERT_EQ(second.Start(temp.path() / "second"), "");
    EXPECT_NE(second.Peer().port, first.Peer().port);
    EXPECT_EQ(DataFolderOf(second.Peer()), (temp.path() / "second" / "data").string() + "/\n");
    EXPECT_EQ(DataFolderOf(first.Peer()), (temp.path() / "first" / "data").string() + "/\n");
}

}  // namespace
