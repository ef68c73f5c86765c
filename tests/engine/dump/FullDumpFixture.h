// What the full-dump tests share: a receiver that keeps the whole output (and each database's
// own output), the stock client run with comments kept (stored-program bodies hold them), and
// a fingerprint of a database (table checksums and the stored objects' definitions) to compare
// a restored database with its source.
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/records/SelectionRecords.h"
#include "engine/dump/session/MySQLCallBackBase.h"
#include "platform/TextCodec.h"
#include "support/TestSupport.h"

namespace tw::test {

// One database taken whole, by its name as the catalogue lists it: the server's bytes, one per
// character.
inline TBackupOptions OptionsFor(const std::string& database) {
    TBackupOptions options;
    options.BackupNewDatabases = 0;
    TDatabaseItem item;
    item.Name = tw::Cp437ToWide(database);
    options.arrDatabase.push_back(item);
    return options;
}

class FullDumpReceiver : public CMySQLCallBackBase {
public:
    int OnSqlText(std::string text) override {
        all += text;
        if (!currentFile.empty()) files[currentFile] += text;
        ++statements;
        if (!stopAt.empty() && text.rfind(stopAt, 0) == 0) return 0;
        return stopAfterStatements > 0 && statements >= stopAfterStatements ? 0 : 1;
    }
    int OnReport(int code, std::string text) override {
        if (code == DUMP_EVT_FILE_BEGIN) currentFile = text;
        if (code == DUMP_EVT_FILE_END) currentFile.clear();
        if (onReport) onReport(code, text);
        reports.emplace_back(code, std::move(text));
        return 0;
    }
    int OnProgress(int kind, int n) override {
        if (kind == DUMP_PROGRESS_TOTAL) {
            total = n;
            if (onTotal) onTotal();
        } else {
            steps += n;
        }
        return 1;
    }

    // The failure reports (codes below 0) as "code:text" lines.
    std::string Failures() const {
        std::string text;
        for (const auto& [code, name] : reports)
            if (code < 0) text += std::to_string(code) + ":" + name + "\n";
        return text;
    }

    std::string all;
    std::map<std::string, std::string> files;
    std::vector<std::pair<int, std::string>> reports;
    std::string currentFile;
    int statements = 0;
    int stopAfterStatements = 0;
    std::string stopAt;  // stops at the first statement that begins so
    int total = 0;
    int steps = 0;
    std::function<void(int, const std::string&)> onReport;
    std::function<void()> onTotal;
};

// The stock client with comments kept, so that routine bodies reach the server as written.
inline std::optional<std::string> RunClientKeepingComments(const MariaDbPeer& peer, const std::string& sql,
                                                           const std::string& database, std::string* error) {
    std::vector<std::string> args = {"mariadb",
                                     "--no-defaults",
                                     "--batch",
                                     "--skip-column-names",
                                     "--binary-mode",
                                     "--comments",
                                     "--default-character-set=utf8mb4",
                                     "-h",
                                     peer.host,
                                     "-P",
                                     std::to_string(peer.port),
                                     "-u",
                                     peer.user,
                                     "--password=" + peer.password};
    if (!database.empty()) args.push_back("--database=" + database);
    TempDir tmp;
    const std::string errFile = (tmp.path() / "stderr").string();
    std::vector<std::string> shell = {"sh", "-c", "exec \"$@\" 2>\"$0\"", errFile};
    shell.insert(shell.end(), args.begin(), args.end());
    std::string out;
    if (RunCommand(shell, &out, sql) != 0) {
        if (error) *error = ReadFileBytes(errFile);
        return std::nullopt;
    }
    return out;
}

// Every line the stock client answers for the catalogue of `database`, with the database's
// name replaced by "DB" so that a copy under another name compares equal.
inline std::string Fingerprint(const MariaDbPeer& peer, const std::string& database) {
    const std::string schema = "'" + database + "'";
    std::string error;
    const auto tables =
        RunClientKeepingComments(peer,
                                 "SELECT TABLE_NAME FROM information_schema.TABLES WHERE TABLE_SCHEMA=" + schema +
                                     " AND TABLE_TYPE IN ('BASE TABLE','SEQUENCE') ORDER BY BINARY TABLE_NAME;",
                                 {}, &error);
    EXPECT_TRUE(tables) << error;
    std::string sql;
    std::string names = tables ? *tables : std::string();
    for (std::size_t start = 0; start < names.size();) {
        const std::size_t end = names.find('\n', start);
        const std::string name = names.substr(start, end - start);
        sql += "CHECKSUM TABLE `" + database + "`.`" + name + "`;";
        start = end == std::string::npos ? names.size() : end + 1;
    }
    sql += "SELECT TABLE_NAME, TABLE_TYPE FROM information_schema.TABLES WHERE TABLE_SCHEMA=" + schema +
           " ORDER BY BINARY TABLE_NAME;"
           "SELECT ROUTINE_NAME, ROUTINE_TYPE, HEX(ROUTINE_DEFINITION), SQL_MODE, CHARACTER_SET_CLIENT,"
           " COLLATION_CONNECTION, DEFINER, IS_DETERMINISTIC, DTD_IDENTIFIER FROM information_schema.ROUTINES"
           " WHERE ROUTINE_SCHEMA=" +
           schema +
           " ORDER BY 1, 2;"
           "SELECT TABLE_NAME, VIEW_DEFINITION, CHECK_OPTION, SECURITY_TYPE, DEFINER, CHARACTER_SET_CLIENT,"
           " COLLATION_CONNECTION FROM information_schema.VIEWS WHERE TABLE_SCHEMA=" +
           schema +
           " ORDER BY 1;"
           "SELECT TRIGGER_NAME, EVENT_MANIPULATION, EVENT_OBJECT_TABLE, HEX(ACTION_STATEMENT), ACTION_TIMING,"
           " SQL_MODE, DEFINER, CHARACTER_SET_CLIENT FROM information_schema.TRIGGERS WHERE TRIGGER_SCHEMA=" +
           schema +
           " ORDER BY 1;"
           "SELECT EVENT_NAME, HEX(EVENT_DEFINITION), INTERVAL_VALUE, INTERVAL_FIELD, SQL_MODE, TIME_ZONE, STARTS,"
           " STATUS, DEFINER FROM information_schema.EVENTS WHERE EVENT_SCHEMA=" +
           schema + " ORDER BY 1;";
    const auto out = RunClientKeepingComments(peer, sql, {}, &error);
    EXPECT_TRUE(out) << error;
    std::string text = out ? *out : std::string();
    for (std::size_t at = text.find(database); at != std::string::npos; at = text.find(database, at + 2))
        text.replace(at, database.size(), "DB");
    return text;
}

}  // namespace tw::test
