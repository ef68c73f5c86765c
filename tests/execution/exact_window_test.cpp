// A chain of backups or copies taken while a writer commits transactions all the time: during
// the full dump and between the runs. Every transaction must reach the restored or copied
// tables exactly once, so that they equal the source; a counter row that every transaction
// raises shows a lost or repeated one, a duplicate key fails the restore outright.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "core/text/TextHelpers.h"
#include "execution/RunnerTestSupport.h"
#include "execution/manager/TaskManager.h"
#include "execution/runners/BackupToFilesRunner.h"
#include "execution/runners/CopyRunners.h"
#include "execution/runners/RestoreFromFilesRunner.h"
#include "execution/runners/RunnerSupport.h"
#include "stores/BackupHistory.h"

using namespace tw;
using namespace tw::test;

namespace {

// Commits small transactions on its own connection until told to stop: a multi-statement one
// that inserts and raises the counter, and a single statement without a transaction around it.
class Writer {
public:
    Writer(const MariaDbPeer& peer, std::string database) : database_(std::move(database)) {
        connected_ = engine_.Connect(PeerConnection(peer)) == 0;
        if (connected_) thread_ = std::thread([this] { Loop(); });
    }
    ~Writer() { Stop(); }
    Writer(const Writer&) = delete;
    Writer& operator=(const Writer&) = delete;

    bool Connected() const { return connected_; }
    int Committed() const { return committed_; }
    bool Failed() const { return failed_; }
    // Read after Stop only.
    const std::string& Failure() const { return failure_; }

    // Returns once `more` transactions beyond those committed now are in, or the writer failed.
    void WaitForMore(int more) const {
        const int target = committed_ + more;
        while (committed_ < target && !failed_) std::this_thread::yield();
    }

    void Stop() {
        stop_ = true;
        if (thread_.joinable()) thread_.join();
        engine_.Disconnect();
    }

private:
    bool Run(const std::string& statement) {
        CMySQLDumpSession& session = engine_.GetDumpSession();
        if (session.ExecuteQuery(statement) == 0 && session.DrainResults() == 0) return true;
        failure_ = statement + ": " + ErrorText(engine_);
        failed_ = true;
        return false;
    }

    void Loop() {
        const std::string w = Quoted(database_) + ".w";
        const std::string c = Quoted(database_) + ".c";
        for (int i = 1; !stop_; ++i) {
            const std::string n = std::to_string(i);
            const bool ok = i % 3 == 0
                                ? Run("UPDATE " + c + " SET n = n + 1, s = s + " + n + " WHERE k = 1")
                                : Run("BEGIN") &&
                                      Run("INSERT INTO " + w + " (v, pad) VALUES (" + n + ", REPEAT('w', " +
                                          std::to_string(i % 50) + "))") &&
                                      Run("UPDATE " + c + " SET n = n + 1, s = s + " + n + " WHERE k = 1") &&
                                      Run("UPDATE " + w + " SET v = v + 1 WHERE id = " + std::to_string(1 + i % 7)) &&
                                      Run("COMMIT");
            if (!ok) return;
            ++committed_;
            // Paced only to keep the fragments small; nothing waits for it.
            if (!Run("DO SLEEP(0.002)")) return;
        }
    }

    std::string database_;
    CMySQLEngine engine_;
    bool connected_ = false;
    std::atomic<bool> stop_{false};
    std::atomic<bool> failed_{false};
    std::atomic<int> committed_{0};
    std::string failure_;
    std::thread thread_;
};

enum class Road { Files, Copy };

struct WindowCase {
    const char* name;
    Road road;
    int backupType;  // 1 incremental, 2 differential
};

void PrintTo(const WindowCase& c, std::ostream* os) { *os << c.name; }

class ExactWindow : public RunnerTest, public ::testing::WithParamInterface<WindowCase> {
protected:
    void SetUp() override {
        RunnerTest::SetUp();
        peer_ = FindMariaDb();
        peer2_ = FindMariaDb("MARIADB2");
        if (!peer_ || !peer2_) return;
        drop_ = std::make_unique<DropDatabases>(*peer_);
        drop2_ = std::make_unique<DropDatabases>(*peer2_);
        database_ = drop_->Add(UniqueDatabaseName("tw_exact"));
        drop2_->Add(database_);
        std::string rows = "INSERT INTO w (v, pad) VALUES (0, 'first')";
        for (int i = 1; i < 3000; ++i)
            rows += ", (" + std::to_string(i) + ", REPEAT('p', " + std::to_string(i % 90) + "))";
        Sql(*peer_,
            "CREATE DATABASE " + Quoted(database_) +
                ";"
                "USE " +
                Quoted(database_) +
                ";"
                "CREATE TABLE w (id INT PRIMARY KEY AUTO_INCREMENT, v INT NOT NULL, pad VARCHAR(100)) ENGINE=InnoDB;"
                "CREATE TABLE c (k INT PRIMARY KEY, n INT NOT NULL, s BIGINT NOT NULL) ENGINE=InnoDB;"
                "INSERT INTO c VALUES (1, 0, 0);" +
                rows + ";");
    }

    TTask Task() const {
        const WindowCase& c = GetParam();
        TTask task = c.road == Road::Files ? MakeTask(0, 31, PeerConnection(*peer_), {})
                                           : MakeTask(1, 32, PeerConnection(*peer_), PeerConnection(*peer2_));
        task.BackupOptions.arrDatabase.push_back(WholeDatabase(database_));
        task.BackupOptions.BackupNewDatabases = 0;
        task.BackupOptions.BackupType = c.backupType;
        task.BackupOptions.OnlyFirstFullBackupByIncremental = 1;
        task.BackupOptions.OnlyFirstFullBackupByDifferential = 1;
        // The full dump reads inside one snapshot while the writer goes on.
        task.BackupOptions.AdvancedSettings.SingleTransaction = 1;
        task.BackupFilesOptions.DataToNewPath = PathToWide(temp_.path() / "out");
        return task;
    }

    // A fragment holds what every test wrote to the shared server in its window, and some of
    // those statements (grants, say) fail on the second server: only the tables below tell.
    int Run(CTaskListItem& item, bool replaysLog) {
        std::wstring errors;
        const int result = GetParam().road == Road::Files ? RunBackupToFilesTask(errors, g_TaskManager, item)
                                                          : RunBackupToServerTask(errors, g_TaskManager, item);
        if (!replaysLog) {
            EXPECT_TRUE(errors.empty()) << WideToUtf8(errors);
        }
        replayErrors_ += errors;
        return result;
    }

    TBackupHistoryEntry Newest(const CTaskListItem& item) const {
        TBackupHistoryEntry entry;
        EXPECT_EQ(ReadLastHistoryEntry(HistoryPathOf(item.Task.HistoryFilePath), entry), 0);
        return entry;
    }

    // The chain's files restored onto the second server by a type-3 run.
    void RestoreFiles(const TBackupHistoryEntry& entry) {
        CTaskListItem item = MakeItem(RestoreTask(33, PeerConnection(*peer2_), entry.FileList));
        std::wstring errors;
        EXPECT_EQ(RunRestoreFromFilesTask(errors, g_TaskManager, item), 0) << Joined(Log());
        replayErrors_ += errors;
    }

    std::string Counts(const MariaDbPeer& peer) {
        return Sql(peer, "SELECT COUNT(*), SUM(v) FROM w; SELECT n, s FROM c;", database_);
    }

    std::optional<MariaDbPeer> peer_;
    std::optional<MariaDbPeer> peer2_;
    std::unique_ptr<DropDatabases> drop_;
    std::unique_ptr<DropDatabases> drop2_;
    std::string database_;
    std::wstring replayErrors_;
};

TEST_P(ExactWindow, EveryTransactionLandsInExactlyOneFile) {
    TW_REQUIRE_PEERS_FOUND(peer_ && peer2_, "MARIADB or MARIADB2");
    const WindowCase& c = GetParam();
    CTaskListItem item = MakeItem(Task());
    Writer writer(*peer_, database_);
    ASSERT_TRUE(writer.Connected());
    writer.WaitForMore(20);

    ASSERT_EQ(Run(item, false), 0) << Joined(Log());
    const TBackupHistoryEntry full = Newest(item);
    // The full dump's consistent point is where the chain goes on.
    ASSERT_FALSE(full.ServerLastLogFile.empty());
    EXPECT_GE(full.ServerLastLogPos, 4u);

    TBackupHistoryEntry previous = full;
    for (int round = 1; round <= 3; ++round) {
        if (round < 3) {
            // Transactions of an earlier second than the run's clock, so that the fragment
            // holds some, while the writer goes on through the run.
            writer.WaitForMore(20);
            WaitForNextServerSecond(*peer_);
            ASSERT_FALSE(writer.Failed());
        } else {
            // The last round runs after the writer has stopped and takes the rest: what
            // committed in the second the run reads the clock in waits for the next window.
            writer.Stop();
            ASSERT_TRUE(writer.Failure().empty()) << writer.Failure();
            WaitForNextServerSecond(*peer_);
        }
        ASSERT_EQ(Run(item, c.road == Road::Copy), 0) << Joined(Log());
        const TBackupHistoryEntry entry = Newest(item);
        EXPECT_EQ(entry.BackupTimes, round + 1);
        if (c.backupType == 2) {
            EXPECT_EQ(entry.ServerLastLogFile, full.ServerLastLogFile);
            EXPECT_EQ(entry.ServerLastLogPos, full.ServerLastLogPos);
        } else {
            EXPECT_TRUE(entry.ServerLastLogFile > previous.ServerLastLogFile ||
                        (entry.ServerLastLogFile == previous.ServerLastLogFile &&
                         entry.ServerLastLogPos > previous.ServerLastLogPos))
                << round;
        }
        previous = entry;
    }
    EXPECT_GT(writer.Committed(), 40);

    if (c.road == Road::Files) RestoreFiles(previous);
    EXPECT_EQ(Counts(*peer2_), Counts(*peer_)) << WideToUtf8(replayErrors_);
    EXPECT_EQ(TableChecksums(*peer2_, database_), TableChecksums(*peer_, database_)) << WideToUtf8(replayErrors_);
}

INSTANTIATE_TEST_SUITE_P(Chains, ExactWindow,
                         ::testing::Values(WindowCase{"FilesIncremental", Road::Files, 1},
                                           WindowCase{"FilesDifferential", Road::Files, 2},
                                           WindowCase{"CopyIncremental", Road::Copy, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
