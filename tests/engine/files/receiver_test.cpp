// The receiver contract as the dump engine meets it: a stop request in the dumping thread's
// queue is seen by the next statement, not by reports; a receiver that cannot go on stops the
// dump without claiming a user's stop.
#include <string>
#include <vector>

#include "engine/MySqlTestPeer.h"
#include "engine/dump/MySQLEngine.h"
#include "engine/dump/session/MySQLCallBackBase.h"
#include "engine/dump/session/MySQLDumpSession.h"
#include "engine/files/ReceiverHelpers.h"
#include "platform/Messages.h"
#include "platform/ThreadRegistry.h"
#include "support/TestSupport.h"

namespace {

using tw::test::ScratchDatabase;

// A task thread owns its queue before anyone posts to it.
void PostStopToThisThread() {
    ASSERT_TRUE(tw::CurrentThreadQueue());
    ASSERT_TRUE(tw::PostThreadMessage(tw::CurrentThreadId(), WM_STOP_THREAD));
}

// Follows the contract: the stop request is looked for at the start of every statement and
// progress call, never in a report.
class ContractReceiver : public CMySQLCallBackBase {
public:
    int OnSqlText(std::string text) override {
        if (tw::TakeStopRequest()) {
            Cancelled = 1;
            return 0;
        }
        texts.push_back(std::move(text));
        if (texts.back().rfind("INSERT", 0) == 0) {
            if (stopAfterFirstInsert) PostStopToThisThread();
            if (failWrites) return 0;
        }
        return 1;
    }
    int OnReport(int code, std::string) override {
        codes.push_back(code);
        return 0;
    }
    int OnProgress(int, int) override {
        if (tw::TakeStopRequest()) {
            Cancelled = 1;
            return 0;
        }
        return 1;
    }

    int Cancelled = 0;
    bool stopAfterFirstInsert = false;
    bool failWrites = false;
    std::vector<std::string> texts;
    std::vector<int> codes;
};

class Receiver : public ::testing::Test {
protected:
    void Prepare(const tw::test::MariaDbPeer& peer, const ScratchDatabase& source) {
        ASSERT_TRUE(tw::test::RunStockClient(
            peer, "CREATE TABLE s (i INT); INSERT INTO s SELECT seq FROM seq_1_to_100;", source.name()));
        TConnection connection = tw::test::PeerConnection(peer);
        connection.Charset = L"\r\r";
        ASSERT_EQ(engine.Connect(connection), 0);
        ASSERT_EQ(session().SelectDatabase(source.name()), 0);
        session().Receiver = &receiver;
        session().LineTerminator = "\r\n";
        options.AdvancedSettings.AddSetAutoCommit = 1;
        session().Settings = options.AdvancedSettings;
    }
    CMySQLDumpSession& session() { return engine.GetDumpSession(); }
    void TearDown() override {
        tw::ThreadMessage left;
        while (tw::PeekThreadMessage(left, true)) {}
    }

    CMySQLEngine engine;
    ContractReceiver receiver;
    TBackupOptions options;
};

TEST_F(Receiver, AStopRequestEndsTheDumpAtTheNextStatement) {
    TW_REQUIRE_PEER(db, tw::test::FindMariaDb());
    ScratchDatabase source(db);
    Prepare(db, source);
    receiver.stopAfterFirstInsert = true;
    EXPECT_EQ(session().DumpTable(options, "s", 1, 1), 2);
    EXPECT_EQ(receiver.Cancelled, 1);
    EXPECT_EQ(receiver.texts.back().rfind("INSERT", 0), 0u);
}

TEST_F(Receiver, ReportsLeaveTheStopRequestWaiting) {
    TW_REQUIRE_PEER(db, tw::test::FindMariaDb());
    ScratchDatabase source(db);
    Prepare(db, source);
    session().ContinueOnError = 1;
    PostStopToThisThread();
    // Only failures to report: no statement, so the stop is not seen yet.
    EXPECT_EQ(session().DumpTable(options, "missing", 1, 1), 0);
    EXPECT_FALSE(receiver.codes.empty());
    EXPECT_TRUE(receiver.texts.empty());
    EXPECT_EQ(receiver.Cancelled, 0);
    EXPECT_EQ(session().DumpTable(options, "s", 1, 1), 2);
    EXPECT_EQ(receiver.Cancelled, 1);
    EXPECT_TRUE(receiver.texts.empty());
}

TEST_F(Receiver, AReceiverThatCannotGoOnStopsWithoutCancelling) {
    TW_REQUIRE_PEER(db, tw::test::FindMariaDb());
    ScratchDatabase source(db);
    Prepare(db, source);
    receiver.failWrites = true;
    EXPECT_EQ(session().DumpTable(options, "s", 1, 1), 2);
    EXPECT_EQ(receiver.Cancelled, 0);
    EXPECT_EQ(receiver.texts.back().rfind("INSERT", 0), 0u);
}

}  // namespace
