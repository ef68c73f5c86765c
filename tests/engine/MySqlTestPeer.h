// What the engine tests share: a connection record for a test peer, a scratch database of
// their own, reading one value back through the stock client or the engine, and a fixture
// whose engine works in a scratch database.
#pragma once

#include <unistd.h>

#include <atomic>
#include <memory>
#include <optional>
#include <string>

#include "core/records/ConnectionRecords.h"
#include "core/records/OptionsRecords.h"
#include "core/records/TaskRecord.h"
#include "engine/dump/MySQLEngine.h"
#include "platform/TextCodec.h"
#include "support/TestSupport.h"

namespace tw::test {

inline TConnection PeerConnection(const MariaDbPeer& peer) {
    TConnection connection;
    connection.Host = Utf8ToWide(peer.host);
    connection.Port = static_cast<int>(peer.port);
    connection.Username = Utf8ToWide(peer.user);
    connection.Password = Utf8ToWide(peer.password);
    return connection;
}

// A database only this test uses (parallel test processes each get their own), dropped
// again at the end.
class ScratchDatabase {
public:
    explicit ScratchDatabase(const MariaDbPeer& peer) : peer_(peer) {
        static std::atomic<int> counter{0};
        name_ = "tw_eng_" + std::to_string(::getpid()) + "_" + std::to_string(counter++);
        std::string error;
        const auto made = RunStockClient(
            peer_, "DROP DATABASE IF EXISTS " + name_ + "; CREATE DATABASE " + name_ + " CHARACTER SET utf8mb4;", {},
            &error);
        EXPECT_TRUE(made) << error;
    }
    ~ScratchDatabase() { RunStockClient(peer_, "DROP DATABASE IF EXISTS " + name_ + ";"); }
    ScratchDatabase(const ScratchDatabase&) = delete;
    ScratchDatabase& operator=(const ScratchDatabase&) = delete;

    const std::string& name() const { return name_; }
    std::wstring wname() const { return Utf8ToWide(name_); }

    // The first line of the stock client's answer, without its line end.
    std::string Query(const std::string& sql) const {
        std::string error;
        const auto out = RunStockClient(peer_, sql, name_, &error);
        EXPECT_TRUE(out) << error;
        std::string line = out ? *out : std::string();
        if (const auto end = line.find('\n'); end != std::string::npos) line.resize(end);
        return line;
    }

private:
    const MariaDbPeer& peer_;
    std::string name_;
};

// The first column of the first row of a query on the session's connection, or "<error>".
inline std::string Value(CMySQLDumpSession& session, const std::string& sql) {
    CMySQLDumpSession::FirstValue value;
    if (session.QueryFirstValue(sql, value) != 0) return "<error>";
    return value.Null ? "<null>" : value.Text;
}

inline std::string Value(CMySQLEngine& engine, const std::string& sql) { return Value(engine.GetDumpSession(), sql); }

inline std::string ErrorText(CMySQLEngine& engine) {
    std::wstring text;
    engine.GetLastErrorText(text);
    return WideToUtf8(text);
}

// An engine connected to the MariaDB peer and working in a scratch database, with the task
// item, log entry and error text that a receiver reports to.
class ScratchDatabaseTest : public ::testing::Test {
protected:
    void SetUp() override {
        peer = FindMariaDb();
        TW_REQUIRE_PEERS_FOUND(peer, "MARIADB");
        db = std::make_unique<ScratchDatabase>(*peer);
        ASSERT_EQ(engine.Connect(PeerConnection(*peer)), 0);
        ASSERT_EQ(engine.SelectDatabase(db->wname()), 0);
        item.Task.BackupOptions.AdvancedSettings.ContinueEvenIfError = 0;
    }
    // The values of column n of a table, in order and comma-separated.
    std::string Rows(const std::string& table = "log") const {
        return db->Query("SELECT COALESCE(GROUP_CONCAT(n ORDER BY n), '') FROM " + table);
    }

    std::optional<MariaDbPeer> peer;
    std::unique_ptr<ScratchDatabase> db;
    CMySQLEngine engine;
    CTaskListItem item;
    TLogEntry entry;
    std::wstring errors;
};

}  // namespace tw::test
