// The live catalogue against the test MariaDB: every object kind of a database, stored programs
// of other databases left out (letter case included), and an account that sees a database it
// cannot open or refuses one listing.
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/MySqlTestPeer.h"
#include "engine/dump/MySQLEngine.h"
#include "engine/dump/session/MySQLDumpSession.h"
#include "platform/TextCodec.h"
#include "support/TestSupport.h"

namespace {

using tw::test::MariaDbPeer;
using tw::test::ScratchDatabase;

// Collects item names in listed order and checks each item's kind, that SelectState is 3 and that
// IsDelete is 0. The callers compare with ordered vectors, so the listing's order is part of what
// they check.
std::vector<std::wstring> Names(const std::vector<TDatabaseObjectItem>& items, int kind) {
    std::vector<std::wstring> names;
    for (const TDatabaseObjectItem& item : items) {
        EXPECT_EQ(item.Type, kind);
        EXPECT_EQ(item.SelectState, 3);
        EXPECT_EQ(item.IsDelete, 0);
        names.push_back(item.Name);
    }
    return names;
}

// t2 is created before t1, so the expected order t1, t2 is not simply creation order. The event is
// created disabled so it never runs during the test.
const char kObjects[] =
    "CREATE TABLE t2 (i INT); CREATE TABLE t1 (i INT);"
    "CREATE VIEW v1 AS SELECT i FROM t1;"
    "CREATE TRIGGER tr1 BEFORE INSERT ON t1 FOR EACH ROW SET NEW.i = NEW.i + 1;"
    "CREATE PROCEDURE p1() SELECT 1;"
    "CREATE FUNCTION f1() RETURNS INT DETERMINISTIC RETURN 1;"
    "CREATE EVENT e1 ON SCHEDULE EVERY 1 DAY DISABLE DO SELECT 1;";

// An account of this test process only, removed again at the end.
class LimitedAccount {
public:
    // The name carries the process id so that test processes running at once get separate
    // accounts. The DROP first clears a leftover account of the same name. The grants allow
    // listing every database but reading only `readable`.
    LimitedAccount(const MariaDbPeer& peer, const std::string& readable) : peer_(peer) {
        user_ = "tw_cat_" + std::to_string(::getpid());
        std::string error;
        EXPECT_TRUE(tw::test::RunStockClient(peer_,
                                             "DROP USER IF EXISTS '" + user_ + "'@'%'; CREATE USER '" + user_ +
                                                 "'@'%' IDENTIFIED BY 'tw-cat-pw'; GRANT SHOW DATABASES ON *.* TO '" +
                                                 user_ + "'@'%'; GRANT SELECT ON `" + readable + "`.* TO '" + user_ +
                                                 "'@'%';",
                                             {}, &error))
            << error;
    }
    // Dropping the account is best effort: the client's result is not checked here.
    ~LimitedAccount() { tw::test::RunStockClient(peer_, "DROP USER IF EXISTS '" + user_ + "'@'%';"); }
    // Copies are forbidden so that only one object drops the account.
    LimitedAccount(const LimitedAccount&) = delete;
    LimitedAccount& operator=(const LimitedAccount&) = delete;

    // Uses the peer's connection settings and replaces only the user name and password.
    TConnection Connection() const {
        TConnection connection = tw::test::PeerConnection(peer_);
        connection.Username = tw::Utf8ToWide(user_);
        connection.Password = L"tw-cat-pw";
        return connection;
    }

private:
    // Held by reference: the peer must outlive this account.
    const MariaDbPeer& peer_;
    std::string user_;
};

TEST(Catalogue, ListsEveryObjectKindOfOneDatabase) {
    TW_REQUIRE_PEER(db, tw::test::FindMariaDb());
    ScratchDatabase source(db);
    ScratchDatabase other(db);
    // An upper-case copy of the source name gives a database differing only in letter case. Its
    // procedure p_case must not show up in the source's listing.
    std::string upper = source.name();
    std::transform(upper.begin(), upper.end(), upper.begin(), ::toupper);
    ASSERT_TRUE(tw::test::RunStockClient(db, kObjects, source.name()));
    ASSERT_TRUE(tw::test::RunStockClient(
        db,
        "CREATE PROCEDURE p1() SELECT 2; CREATE FUNCTION fx() RETURNS INT DETERMINISTIC RETURN 2;"
        "CREATE EVENT ex ON SCHEDULE EVERY 1 DAY DISABLE DO SELECT 1;",
        other.name()));
    // This database is not a ScratchDatabase, so it is dropped by hand at the end of the test.
    ASSERT_TRUE(tw::test::RunStockClient(
        db, "CREATE DATABASE `" + upper + "`; USE `" + upper + "`; CREATE PROCEDURE p_case() SELECT 3;"));

    CMySQLEngine engine;
    ASSERT_EQ(engine.Connect(tw::test::PeerConnection(db)), 0);
    CMySQLDumpSession& session = engine.GetDumpSession();

    std::vector<std::wstring> databases;
    ASSERT_EQ(session.ListDatabases(databases), 0);
    EXPECT_NE(std::find(databases.begin(), databases.end(), source.wname()), databases.end());

    TDatabaseItem item;
    ASSERT_EQ(session.ListDatabaseObjects(item, source.wname()), 0);
    EXPECT_EQ(item.Name, source.wname());
    EXPECT_EQ(Names(item.arrTableList, OBJECT_KIND_TABLE), (std::vector<std::wstring>{L"t1", L"t2"}));
    EXPECT_EQ(Names(item.arrViewList, OBJECT_KIND_VIEW), std::vector<std::wstring>{L"v1"});
    EXPECT_EQ(Names(item.arrTriggerList, OBJECT_KIND_TRIGGER), std::vector<std::wstring>{L"tr1"});
    EXPECT_EQ(Names(item.arrStoredProcedures, OBJECT_KIND_PROCEDURE), std::vector<std::wstring>{L"p1"});
    EXPECT_EQ(Names(item.arrFunctions, OBJECT_KIND_FUNCTION), std::vector<std::wstring>{L"f1"});
    EXPECT_EQ(Names(item.arrEvents, OBJECT_KIND_EVENT), std::vector<std::wstring>{L"e1"});

    // A server below 5.0 knows no views: only the table list is filled, the others stay.
    session.ServerVersion = 40100;
    // The view list is seeded with "kept" to show an old server leaves it untouched. v1 then
    // appears among the tables instead.
    TDatabaseItem old;
    old.arrViewList.push_back(TDatabaseObjectItem{OBJECT_KIND_VIEW, L"kept", 3, 0});
    ASSERT_EQ(session.ListDatabaseObjects(old, source.wname()), 0);
    EXPECT_EQ(Names(old.arrTableList, OBJECT_KIND_TABLE), (std::vector<std::wstring>{L"t1", L"t2", L"v1"}));
    EXPECT_EQ(Names(old.arrViewList, OBJECT_KIND_VIEW), std::vector<std::wstring>{L"kept"});

    // Removes the upper-case database created above.
    tw::test::RunStockClient(db, "DROP DATABASE IF EXISTS `" + upper + "`;");
}

TEST(Catalogue, AnAccountThatCannotOpenADatabaseStillListsIt) {
    TW_REQUIRE_PEER(db, tw::test::FindMariaDb());
    ScratchDatabase readable(db);
    ScratchDatabase locked(db);
    ASSERT_TRUE(tw::test::RunStockClient(db, kObjects, readable.name()));
    LimitedAccount account(db, readable.name());

    CMySQLEngine engine;
    ASSERT_EQ(engine.Connect(account.Connection()), 0);
    CMySQLDumpSession& session = engine.GetDumpSession();

    // A failed listing must leave the item as it was, so its Name stays "before".
    TDatabaseItem untouched;
    untouched.Name = L"before";
    EXPECT_NE(session.ListDatabaseObjects(untouched, locked.wname()), 0);
    EXPECT_EQ(untouched.Name, L"before");

    // Other tests create and drop databases meanwhile: the listing counts when the server's list
    // was the same before and after it, however many tries that takes.
    std::vector<std::wstring> databases;
    // Filled afresh on every try, so only the last try's items are checked.
    std::vector<TDatabaseItem> items;
    int result = -1;
    // Takes the database list, the listing with objects and the list again. It repeats until both
    // lists match, so the items line up one for one with `databases`.
    for (;;) {
        std::vector<std::wstring> after;
        ASSERT_EQ(session.ListDatabases(databases), 0);
        items.clear();
        result = session.ListDatabasesWithObjects(items);
        ASSERT_EQ(session.ListDatabases(after), 0);
        if (after == databases) break;
    }
    // One item per database: the locked one is listed, not skipped.
    ASSERT_EQ(items.size(), databases.size());
    // Gives a database's index in `databases`, or databases.size() when absent, so the ASSERT_LT
    // checks below catch a missing name before indexing.
    const auto position = [&](const std::wstring& name) {
        return static_cast<size_t>(std::find(databases.begin(), databases.end(), name) - databases.begin());
    };
    ASSERT_LT(position(locked.wname()), items.size());
    const TDatabaseItem& lockedItem = items[position(locked.wname())];
    EXPECT_EQ(lockedItem.Name, locked.wname());
    // The account cannot open this database, so its table list comes back empty.
    EXPECT_TRUE(lockedItem.arrTableList.empty());

    ASSERT_LT(position(readable.wname()), items.size());
    const TDatabaseItem& readableItem = items[position(readable.wname())];
    EXPECT_EQ(readableItem.Name, readable.wname());
    EXPECT_EQ(Names(readableItem.arrTableList, OBJECT_KIND_TABLE), (std::vector<std::wstring>{L"t1", L"t2"}));
    EXPECT_EQ(Names(readableItem.arrViewList, OBJECT_KIND_VIEW), std::vector<std::wstring>{L"v1"});
    // SHOW EVENTS is refused without the EVENT privilege: the list stays empty.
    EXPECT_TRUE(readableItem.arrEvents.empty());

    // Every database is named, in the server's order; a database that cannot be opened is no failure.
    for (std::size_t i = 0; i < items.size(); ++i) EXPECT_EQ(items[i].Name, databases[i]);
    // The result of the last try must be 0, even though one database could not be opened.
    EXPECT_EQ(result, 0);
}

}  // namespace
