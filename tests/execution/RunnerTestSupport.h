// What the runner tests share: a data folder of their own, databases with unique names on the
// test servers, a task item to hand to a runner, the run's log lines, and the stock client's
// CHECKSUM TABLE as the independent check of what a run wrote.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "core/program/LogQueue.h"
#include "core/program/ProgramGlobals.h"
#include "core/program/TaskTable.h"
#include "core/text/TextHelpers.h"
#include "core/text/TimeSource.h"
#include "engine/MySqlTestPeer.h"
#include "platform/PathText.h"
#include "platform/TextCodec.h"
#include "platform/ThreadRegistry.h"
#include "support/TestSupport.h"

namespace tw::test {

// A database name no other test (or test process) uses.
inline std::string UniqueDatabaseName(const std::string& prefix) {
    static std::atomic<int> counter{0};
    return prefix + "_" + std::to_string(::getpid()) + "_" + std::to_string(counter++);
}

// A name between backquotes, backquotes inside doubled.
inline std::string Quoted(const std::string& name) {
    std::string out = "`";
    for (const char c : name) out += c == '`' ? std::string("``") : std::string(1, c);
    return out + "`";
}

// Drops the named databases on the server when the test ends.
class DropDatabases {
public:
    explicit DropDatabases(const MariaDbPeer& peer) : peer_(peer) {}
    ~DropDatabases() {
        for (const std::string& name : names_) RunStockClient(peer_, "DROP DATABASE IF EXISTS " + Quoted(name) + ";");
    }
    DropDatabases(const DropDatabases&) = delete;
    DropDatabases& operator=(const DropDatabases&) = delete;
    const std::string& Add(const std::string& name) { return names_.emplace_back(name); }

private:
    const MariaDbPeer& peer_;
    std::vector<std::string> names_;
};

// Holds a named lock of the server while it lives (GET_LOCK), against the tests that change what
// the whole server shares (a global variable) and those that read it: it holds across test
// processes, which a lock of the test runner does not.
class ServerLock {
public:
    ServerLock(const MariaDbPeer& peer, const std::string& name) {
        held_ = engine_.Connect(PeerConnection(peer)) == 0 &&
                Value(engine_, "SELECT GET_LOCK('" + name + "', 31536000)") == "1";
    }
    bool Held() const { return held_; }

private:
    CMySQLEngine engine_;
    bool held_ = false;
};

// SQL through the stock client; the test fails when it does.
inline std::string Sql(const MariaDbPeer& peer, const std::string& sql, const std::string& database = {}) {
    std::string error;
    const auto out = RunStockClient(peer, sql, database, &error);
    EXPECT_TRUE(out) << error << "\nSQL: " << sql;
    return out ? *out : std::string();
}

// XA transactions a test prepares on a server, each in a session of its own that then ends, so
// that any session may end it. Whatever is still prepared when the test ends is rolled back, out
// of the binary log that other tests read.
class PreparedXa {
public:
    explicit PreparedXa(const MariaDbPeer& peer) : peer_(peer) {}
    PreparedXa(const PreparedXa&) = delete;
    PreparedXa& operator=(const PreparedXa&) = delete;
    ~PreparedXa() {
        for (const std::string& xid : xids_)
            RunStockClient(peer_, "SET SESSION sql_log_bin = 0; XA ROLLBACK '" + xid + "';");
    }
    // `session` runs first (a setting of the transaction's session).
    void Prepare(const std::string& xid, const std::string& body, const std::string& session = {}) {
        xids_.push_back(xid);
        Sql(peer_, session + "XA START '" + xid + "'; " + body + " XA END '" + xid + "'; XA PREPARE '" + xid + "';");
    }

private:
    const MariaDbPeer& peer_;
    std::vector<std::string> xids_;
};

// Text for a single-quoted literal.
inline std::string Escaped(const std::string& text) {
    std::string out;
    for (const char c : text)
        out += c == '\'' ? std::string("''") : c == '\\' ? std::string("\\\\") : std::string(1, c);
    return out;
}

// "table\tchecksum" per table of the database, in name order.
inline std::map<std::string, std::string> TableChecksums(const MariaDbPeer& peer, const std::string& database) {
    std::map<std::string, std::string> sums;
    const std::string tables = Sql(peer, "SELECT table_name FROM information_schema.tables WHERE table_schema='" +
                                             Escaped(database) + "' AND table_type='BASE TABLE' ORDER BY table_name;");
    std::size_t from = 0;
    for (std::size_t end = tables.find('\n'); end != std::string::npos; end = tables.find('\n', from)) {
        const std::string table = tables.substr(from, end - from);
        from = end + 1;
        if (table.empty()) continue;
        const std::string line = Sql(peer, "CHECKSUM TABLE " + Quoted(database) + "." + Quoted(table) + ";");
        sums[table] = line.substr(line.find('\t') + 1);
    }
    return sums;
}

// Two tables with awkward values and a view over one of them.
inline void MakeSampleDatabase(const MariaDbPeer& peer, const std::string& name) {
    Sql(peer, "CREATE DATABASE " + Quoted(name) +
                  " CHARACTER SET utf8mb4;"
                  "USE " +
                  Quoted(name) +
                  ";"
                  "CREATE TABLE t1 (id INT PRIMARY KEY AUTO_INCREMENT, name VARCHAR(40), amount DECIMAL(10,2),"
                  " note TEXT NULL) ENGINE=InnoDB;"
                  "INSERT INTO t1 (name, amount, note) VALUES ('plain', 1.50, NULL), ('qu''ote\\back', -2.25, 'x;y'),"
                  " ('Ünïcødé 東', 0, '-- not a comment'), ('', 99999999.99, 'line\nbreak');"
                  "CREATE TABLE t2 (k VARCHAR(20) PRIMARY KEY, data BLOB) ENGINE=InnoDB;"
                  "INSERT INTO t2 VALUES ('zero', 0x00FF0A0D27), ('empty', ''), ('null', NULL);"
                  "CREATE VIEW v1 AS SELECT id, name FROM t1 WHERE amount > 0;");
}

// Changes to both tables: an insert, an update and a delete.
inline void ChangeSampleDatabase(const MariaDbPeer& peer, const std::string& name, int round) {
    const std::string r = std::to_string(round);
    Sql(peer,
        "INSERT INTO t1 (name, amount) VALUES ('round " + r + "', " + r +
            ");"
            "UPDATE t1 SET amount = amount + 1 WHERE id = 1;"
            "DELETE FROM t1 WHERE name = '';"
            "INSERT INTO t2 VALUES ('k" +
            r + "', 0x" + r + "0);",
        name);
}

// The task asked also for a table the database lacks, going on after errors: each run backs up
// what there is, names what it lacks and ends as failed.
inline void AskForAMissingTable(TTask& task) {
    TDatabaseItem& chosen = task.BackupOptions.arrDatabase.at(0);
    chosen.BackupNewContents = 0;
    for (const wchar_t* name : {L"t1", L"gone_table"}) {
        chosen.arrTableList.push_back(TDatabaseObjectItem{});
        chosen.arrTableList.back().Name = name;
    }
    task.BackupOptions.AdvancedSettings.ContinueEvenIfError = 1;
}

// Waits until the server's clock shows a later second than now, so that the changes made
// before fall into an earlier second than anything the next run reads from the binary log.
inline void WaitForNextServerSecond(const MariaDbPeer& peer) {
    const std::string first = Sql(peer, "SELECT UNIX_TIMESTAMP();");
    while (Sql(peer, "SELECT UNIX_TIMESTAMP();") == first) std::this_thread::sleep_for(std::chrono::milliseconds(10));
}

// The system clock moved on by the seconds a test stepped it. A run that reads it after a step
// begins in a later second than every read before the step, as after a wait of a second: its
// folder and files get names of their own.
class SteppedClock {
public:
    void Step() { ++offset_; }
    // Reads this clock, which must outlive the runs that read it.
    TimeSource Source() {
        return [this] { return CurrentLocalTime64() + offset_.load(); };
    }

private:
    std::atomic<std::int64_t> offset_{0};
};

// A data folder per test, the program-wide lists emptied, and the log queue drained.
class RunnerTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_DataFolder = PathToWide(temp_.path()) + L"/data/";
        for (const char* sub : {"Logs", "History", "Temp"}) std::filesystem::create_directories(Data(sub));
        ReplaceOptions(TOptions{});
        InitTaskTable();
        Log();
    }
    void TearDown() override { DestroyTaskTable(); }

    std::filesystem::path Data(const std::string& relative) const { return WideToPath(g_DataFolder) / relative; }

    // A type's task against the peer as source and destination.
    static TTask MakeTask(int type, int id, const TConnection& source, const TConnection& destination) {
        TTask task;
        task.ID = id;
        task.Name = L"Runner task " + std::to_wstring(id);
        task.Type = type;
        task.SourceServer = source;
        task.DestinationServer = destination;
        return task;
    }

    static TDatabaseItem WholeDatabase(const std::string& name) {
        TDatabaseItem database;
        database.Name = Utf8ToWide(name);
        return database;
    }

    // A restore task (type 3) of backup files onto the server.
    static TTask RestoreTask(int id, const TConnection& destination, const std::vector<std::wstring>& files) {
        TTask task = MakeTask(3, id, {}, destination);
        for (const std::wstring& path : files) {
            TBackupFileItem file;
            file.FullPath = path;
            const std::size_t slash = path.find_last_of(L'/');
            file.FileName = slash == std::wstring::npos ? path : path.substr(slash + 1);
            task.SoureBackupList.push_back(file);
        }
        return task;
    }

    static CTaskListItem MakeItem(const TTask& task) {
        CTaskListItem item;
        item.Task = task;
        item.LogSetId = 1;
        return item;
    }

    // The log lines posted since the last call.
    static std::vector<std::wstring> Log() {
        std::vector<std::wstring> lines;
        TLogEntry entry;
        while (g_LogEventQueue.PopOldest(entry) >= 0) lines.push_back(entry.LogInformation);
        return lines;
    }

    static bool Logged(const std::vector<std::wstring>& lines, const std::wstring& part) {
        for (const std::wstring& line : lines)
            if (line.find(part) != std::wstring::npos) return true;
        return false;
    }

    static std::string Joined(const std::vector<std::wstring>& lines) {
        std::string text;
        for (const std::wstring& line : lines) text += WideToUtf8(line) + "\n";
        return text;
    }

    // A stop request as the task manager sends it, waiting in this thread's queue.
    static void RequestStop() {
        CurrentThreadQueue();
        ASSERT_TRUE(PostThreadMessage(CurrentThreadId(), WM_STOP_THREAD));
    }

    TempDir temp_;
};

// Both test servers and the sample database, under a unique name, on the first; the name is
// dropped on both when the test ends (a restore writes it on the second).
class TwoServerRunnerTest : public RunnerTest {
protected:
    void SetUpServers(const std::string& prefix) {
        peer_ = FindMariaDb();
        peer2_ = FindMariaDb("MARIADB2");
        if (!peer_ || !peer2_) return;
        drop_ = std::make_unique<DropDatabases>(*peer_);
        drop2_ = std::make_unique<DropDatabases>(*peer2_);
        database_ = drop_->Add(UniqueDatabaseName(prefix));
        drop2_->Add(database_);
        MakeSampleDatabase(*peer_, database_);
    }

    bool PeersMissing() const { return !peer_ || !peer2_; }

    std::optional<MariaDbPeer> peer_;
    std::optional<MariaDbPeer> peer2_;
    std::unique_ptr<DropDatabases> drop_;
    std::unique_ptr<DropDatabases> drop2_;
    std::string database_;
};

}  // namespace tw::test
