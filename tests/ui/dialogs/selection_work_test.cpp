// The database pages' work against the test MariaDB, on a fixture with two databases whose
// names differ only in letter case: the refresh keeps typed names the server still has, a
// typed name selects its own database and not its namesake, a listing error comes back with
// the server's number and text, and a typed statement with non-ASCII text arrives whole.
#include "ui/dialogs/selection/SelectionWork.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <optional>
#include <thread>

#include "CaseTwinDatabases.h"
#include "engine/MySqlTestPeer.h"
#include "engine/dump/MySQLEngine.h"
#include "platform/TextCodec.h"
#include "support/TestSupport.h"
#include "ui/dialogs/pages/TaskPageChecks.h"
#include "ui/dialogs/selection/SelectDbsLogic.h"
#include "ui/dialogs/selection/SelectionTreeMapping.h"

namespace {

using tw::test::PeerConnection;

const TDatabaseItem* Find(const std::vector<TDatabaseItem>& items, const std::string& name) {
    const auto at = std::find_if(items.begin(), items.end(),
                                 [&](const TDatabaseItem& i) { return i.Name == tw::Utf8ToWide(name); });
    return at == items.end() ? nullptr : &*at;
}

TEST(SelectionWork, RefreshKeepsTypedNamesAndEnteringPicksTheExactDatabase) {
    TW_REQUIRE_PEER(db, tw::test::FindMariaDb());
    CaseTwinDatabases twins(db);

    TSelectionWork refresh;
    refresh.Connection = PeerConnection(db);
    refresh.TypedNames = {L"no_such_database_here", tw::Utf8ToWide(twins.upper)};
    ASSERT_EQ(RunSelectionRefresh(refresh), 0) << tw::WideToUtf8(refresh.ErrorText);
    EXPECT_EQ(refresh.Names, tw::NameCase::Exact);
    ASSERT_TRUE(Find(refresh.Databases, twins.upper));
    ASSERT_TRUE(Find(refresh.Databases, twins.lower));
    EXPECT_TRUE(refresh.TypedNames.empty());  // listed already, or gone

    CSelectDbsLogic page(true);
    CPlainTree tree;
    page.Enter(TBackupOptions{}, tree);
    page.Names = refresh.Names;
    page.ApplyRefresh(tree, refresh.Databases, refresh.TypedNames);
    for (const TDatabaseItem& item : page.Working)
        EXPECT_EQ(item.SelectState, IsSystemSchemaName(item.Name) ? 1 : 3) << tw::WideToUtf8(item.Name);

    // Entering "…Shop" finds the listed "…Shop", never "…shop".
    const ITriStateTree::Item found = page.FindTopItem(tree, tw::Utf8ToWide(twins.upper));
    ASSERT_TRUE(found);
    EXPECT_EQ(tree.TextOf(found), tw::Utf8ToWide(twins.upper));

    // Expanding it loads its own objects.
    TSelectionWork load;
    load.Connection = PeerConnection(db);
    load.DatabaseName = tw::Utf8ToWide(twins.upper);
    ASSERT_EQ(RunDatabaseLoad(load), 0) << tw::WideToUtf8(load.ErrorText);
    const TDatabaseItem& shop = load.Databases.at(0);
    EXPECT_EQ(shop.arrTableList.size(), 2u);
    EXPECT_EQ(shop.arrViewList.size(), 1u);
    EXPECT_EQ(shop.arrTriggerList.size(), 1u);
    EXPECT_EQ(shop.arrStoredProcedures.size(), 1u);
    EXPECT_EQ(shop.arrFunctions.size(), 1u);
    EXPECT_EQ(shop.arrEvents.size(), 1u);
    ASSERT_TRUE(page.NeedsObjects(tree, found));
    page.AddObjects(tree, found, shop);
    TBackupOptions saved;
    ASSERT_EQ(page.Save(tree, saved, false, false), TSelectionSave::Saved);
    const auto it = std::find_if(saved.arrDatabase.begin(), saved.arrDatabase.end(),
                                 [&](const TDatabaseItem& i) { return i.Name == tw::Utf8ToWide(twins.upper); });
    ASSERT_NE(it, saved.arrDatabase.end());
    EXPECT_EQ(it->arrEvents.size(), 1u);

    // Restore pages list every database with its objects.
    TSelectionWork restore;
    restore.Connection = PeerConnection(db);
    restore.IsBackup = 0;
    ASSERT_EQ(RunSelectionRefresh(restore), 0);
    const TDatabaseItem* lower = Find(restore.Databases, twins.lower);
    ASSERT_TRUE(lower);
    EXPECT_EQ(lower->arrTableList.size(), 1u);
}

TEST(SelectionWork, ErrorsComeBackWithNumberAndText) {
    TW_REQUIRE_PEER(db, tw::test::FindMariaDb());
    TSelectionWork load;
    load.Connection = PeerConnection(db);
    load.DatabaseName = L"tw_missing_database_x";
    ASSERT_EQ(RunDatabaseLoad(load), -1);
    EXPECT_NE(load.ErrorNo, 0);
    EXPECT_FALSE(load.ErrorText.empty());
    const std::wstring text = DatabaseErrorText(load.ErrorNo, load.ErrorText, 2);
    EXPECT_EQ(
        text.rfind(L"Failed to retrieve the database information!\n\nError NO. " + std::to_wstring(load.ErrorNo), 0),
        0u);

    TSelectionWork refused;
    refused.Connection = PeerConnection(db);
    refused.Connection.Password = L"wrong password";
    ASSERT_EQ(RunSelectionRefresh(refused), -1);
    EXPECT_EQ(refused.ErrorNo, 1045);
}

// The port of the test server that lets every client in and then says nothing.
std::optional<int> StallingServerPort() {
    const std::string port = tw::test::PeerEnv("TW_STALL_PORT");
    if (port.empty()) return std::nullopt;
    return std::stoi(port);
}

// A server that stalls once the client is in holds the pages' reads until their read time-out
// (no sooner: nothing else ends them), and a stop (the wait's Cancel) ends them under a read
// time-out that nothing in the test outlasts.
TEST(SelectionWork, AServerThatStallsAfterTheLoginEndsAtTheReadTimeOutOrAStop) {
    TW_REQUIRE_PEER(port, StallingServerPort());
    struct Case {
        const char* what;
        bool refresh;
        std::chrono::seconds readTimeout;
        bool stop;
    };
    const Case cases[] = {
        {"refresh, read time-out", true, std::chrono::seconds(2), false},
        {"load, read time-out", false, std::chrono::seconds(2), false},
        {"refresh, stopped", true, std::chrono::hours(24), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TSelectionWork work;
        work.Connection.Host = L"127.0.0.1";
        work.Connection.Port = port;
        work.Connection.Username = L"root";
        work.Connection.Password = L"any";
        work.DatabaseName = L"shop";
        work.ReadTimeout = c.readTimeout;
        const auto start = std::chrono::steady_clock::now();
        std::atomic<int> result{1};
        std::thread worker([&] { result = c.refresh ? RunSelectionRefresh(work) : RunDatabaseLoad(work); });
        if (c.stop) {
            while (work.Collecting == 0 && result == 1) std::this_thread::sleep_for(std::chrono::milliseconds(10));
            StopServerWork(work);
        }
        worker.join();
        EXPECT_EQ(result, -1);
        EXPECT_EQ(work.Collecting, 1);  // it got in: the stall came after the login
        if (!c.stop) {
            EXPECT_GE(std::chrono::steady_clock::now() - start, c.readTimeout);
        }
        EXPECT_NE(work.ErrorNo, 0);
        EXPECT_FALSE(work.ErrorText.empty());
    }
}

TEST(SelectionWork, TypedNonAsciiStatementArrivesWhole) {
    TW_REQUIRE_PEER(db, tw::test::FindMariaDb());
    tw::test::ScratchDatabase scratch(db);
    ASSERT_TRUE(tw::test::RunStockClient(db, "CREATE TABLE t (s VARCHAR(40)) CHARACTER SET utf8mb4;", scratch.name()));
    const std::wstring typed = L"USE `" + scratch.wname() + L"`;\nINSERT INTO t VALUES ('Grüße, Ελλάδα, 日本 €')";
    CMySQLEngine engine;
    ASSERT_EQ(engine.Connect(PeerConnection(db)), 0);
    // As the script runner executes the task's statements: each as UTF-8.
    for (const std::wstring& statement : SplitScriptStatements(typed)) ASSERT_EQ(engine.Execute(statement, 1, 1), 0);
    engine.Disconnect();
    const auto value = tw::test::RunStockClient(db, "SELECT s FROM t;", scratch.name());
    ASSERT_TRUE(value);
    EXPECT_EQ(*value, "Grüße, Ελλάδα, 日本 €\n");
}

}  // namespace
