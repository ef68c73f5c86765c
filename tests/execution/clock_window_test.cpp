// A chain whose full backup recorded no place in the binary log (a login that may not read the
// log's status, or a history of an earlier version) reads each window by the server's clock.
// The window's bounds and the events' times are instants: whatever zone the server runs in (its
// system zone with daylight saving, a half-hour offset, a named zone, a zone west of UTC) and
// whatever zone this program runs in, a row committed between two runs lands in exactly one
// fragment. Chains that kept their place read from it and must do the same.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

#include "execution/FailureMakers.h"
#include "execution/RunnerTestSupport.h"
#include "execution/manager/TaskManager.h"
#include "execution/runners/BackupToFilesRunner.h"
#include "stores/BackupHistory.h"

using namespace tw;
using namespace tw::test;

namespace {

// The process's time zone (TZ) while it lives; the earlier one after.
class ProcessZone {
public:
    explicit ProcessZone(const char* zone) {
        if (const char* old = std::getenv("TZ")) {
            had_ = true;
            old_ = old;
        }
        ::setenv("TZ", zone, 1);
        ::tzset();
    }
    ~ProcessZone() {
        if (had_)
            ::setenv("TZ", old_.c_str(), 1);
        else
            ::unsetenv("TZ");
        ::tzset();
    }
    ProcessZone(const ProcessZone&) = delete;
    ProcessZone& operator=(const ProcessZone&) = delete;

private:
    bool had_ = false;
    std::string old_;
};

class ClockWindow : public RunnerTest {
protected:
    std::optional<MariaDbPeer> StartServer() {
        if (!std::getenv("TW_MARIADB_TEMPLATE")) return std::nullopt;
        const std::filesystem::path folder = temp_.path() / "server";
        // The server's own zone, which a SYSTEM time zone follows: daylight saving in its summer
        // (December), an hour off its standard offset.
        const ProcessZone zone("Australia/Sydney");
        const std::string started = server_.Start(
            folder, {"--server-id=7", "--binlog-format=MIXED", "--log-bin=" + (folder / "data" / "binlog").string()});
        EXPECT_EQ(started, "");
        if (!started.empty()) return std::nullopt;
        return server_.Peer();
    }

    static TBackupHistoryEntry Newest(const CTaskListItem& item) {
        TBackupHistoryEntry entry;
        EXPECT_EQ(ReadLastHistoryEntry(HistoryPathOf(item.Task.HistoryFilePath), entry), 0);
        return entry;
    }

    int Backup(CTaskListItem& item) {
        std::wstring errors;
        const int result = RunBackupToFilesTask(errors, g_TaskManager, item);
        last_ = Joined(Log());
        return result;
    }

    PrivateMariaDb server_;
    std::string last_;
};

TEST_F(ClockWindow, ARowCommittedBetweenRunsLandsInExactlyOneFragment) {
    TW_REQUIRE_PEER(peer, StartServer());
    std::string sydney;
    ASSERT_EQ(RunCommand({"mariadb-tzinfo-to-sql", "/usr/share/zoneinfo/Australia/Sydney", "Australia/Sydney"}, &sydney),
              0);
    Sql(peer, "SET SESSION sql_log_bin = 0; USE mysql;\n" + sydney);
    Sql(peer, "CREATE DATABASE w; CREATE TABLE w.t (id INT PRIMARY KEY, note VARCHAR(40)) ENGINE=InnoDB;");

    int id = 0;
    for (const char* serverZone : {"SYSTEM", "+05:30", "Australia/Sydney", "-08:00"}) {
        Sql(peer, std::string("SET GLOBAL time_zone = '") + serverZone + "';");
        for (const char* clientZone : {"UTC", "Australia/Sydney"}) {
            for (const bool placeKept : {true, false}) {
                const std::string what = std::string("server ") + serverZone + ", program " + clientZone +
                                         (placeKept ? ", place kept" : ", by the clock");
                SCOPED_TRACE(what);
                const ProcessZone zone(clientZone);
                TTask task = MakeTask(0, 100 + ++id, PeerConnection(peer), {});
                task.BackupOptions.arrDatabase.push_back(WholeDatabase("w"));
                task.BackupOptions.BackupNewDatabases = 0;
                task.BackupOptions.BackupType = 1;
                task.BackupOptions.OnlyFirstFullBackupByIncremental = 1;
                task.BackupOptions.AdvancedSettings.SingleTransaction = 1;
                task.BackupFilesOptions.DataToNewPath = PathToWide(temp_.path() / ("out" + std::to_string(id)));
                CTaskListItem item = MakeItem(task);
                ASSERT_EQ(Backup(item), 0) << last_;
                if (!placeKept) {
                    // As a full backup that could not read the log's status leaves it.
                    TBackupHistoryEntry entry = Newest(item);
                    entry.ServerLastLogFile.clear();
                    entry.ServerLastLogPos = 0;
                    entry.ServerLastLogGtid.clear();
                    entry.ServerLastLogMade = 0;
                    entry.ServerLastLogSeen = 0;
                    const std::wstring path = HistoryPathOf(item.Task.HistoryFilePath);
                    ASSERT_EQ(ReplaceLastHistoryEntry(entry, path.substr(0, path.rfind(L'/') + 1), path), 0);
                }
                std::vector<std::string> markers;
                for (int round = 1; round <= 2; ++round) {
                    markers.push_back("row " + std::to_string(id) + "." + std::to_string(round));
                    Sql(peer, "SET SESSION binlog_format = STATEMENT; INSERT INTO w.t VALUES (" +
                                  std::to_string(id * 10 + round) + ", '" + markers.back() + "');");
                    // Its second is over before the run reads the clock.
                    WaitForNextServerSecond(peer);
                    ASSERT_EQ(Backup(item), 0) << last_;
                }
                const TBackupHistoryEntry chain = Newest(item);
                ASSERT_EQ(chain.FileList.size(), 3u) << last_;
                for (int round = 1; round <= 2; ++round) {
                    for (std::size_t file = 0; file < chain.FileList.size(); ++file) {
                        const bool holds = ReadFileBytes(WideToPath(chain.FileList[file]))
                                               .find("'" + markers[round - 1] + "'") != std::string::npos;
                        EXPECT_EQ(holds, file == static_cast<std::size_t>(round))
                            << markers[round - 1] << " in " << WideToUtf8(chain.FileList[file]);
                    }
                }
            }
        }
    }
}

}  // namespace
