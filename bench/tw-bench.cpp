// The benchmark driver: each command runs one of the program's hot paths exactly as its task
// runner does (same receivers, same options from g_Options), so that bench/run can time it
// against the stock tool that does the same job. A development tool, not part of the program.
//
//   tw-bench dump    HOST PORT USER PASSWORD DATABASE OUT.sql
//   tw-bench dump-default HOST PORT USER PASSWORD DATABASE OUT.sql   (a new task's options)
//   tw-bench read-rows HOST PORT USER PASSWORD DATABASE    (every row read and dropped: the floor)
//   tw-bench restore HOST PORT USER PASSWORD FILE.sql
//   tw-bench copy    HOST PORT USER PASSWORD DATABASE HOST2 PORT2 USER2 PASSWORD2   (server to server)
//   tw-bench replay  HOST PORT USER PASSWORD FILE.sql   (one fragment, without the files before it)
//   tw-bench place   HOST PORT USER PASSWORD PLACE   (the place in the binary log a full backup
//                    of a chain records, with all it records of its log, written to PLACE: the
//                    log, the position, when the server made the log, the clock read before the
//                    place, the GTID position there, one a line)
//   tw-bench binlog  HOST PORT USER PASSWORD DATABASE START END OUT.sql [PLACE]
//                    (seconds since 1970, UTC; with PLACE the run starts there, as a chain's next
//                    run starts where the last one stopped, and the times only count)
//   tw-bench split   FILE.sql
//   tw-bench seed-tasks HOME COUNT   (a user's data folder below HOME with COUNT tasks, for the start)
//
// The exit status is 0 only when the run succeeded and logged no error line.
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <mysql.h>

#include "SeedTasks.h"
#include "core/program/ProgramGlobals.h"
#include "core/records/BackupKinds.h"
#include "core/records/TaskRecord.h"
#include "engine/binlog/BinlogStream.h"
#include "engine/dump/MySQLEngine.h"
#include "engine/files/BackupChainReader.h"
#include "engine/files/BackupToFileCallBack.h"
#include "engine/files/ReceiverHelpers.h"
#include "engine/files/RestoreFormFileCallBack.h"
#include "engine/files/RestoreStatementRunner.h"
#include "engine/files/RestoreToDatabaseCallBack.h"
#include "engine/script/SqlScriptParser.h"
#include "execution/runners/RunnerSupport.h"
#include "platform/TextCodec.h"

namespace {

struct Server {
    std::string Host, Port, User, Password;
};

TConnection ConnectionTo(const Server& server) {
    TConnection connection;
    connection.Host = tw::Utf8ToWide(server.Host);
    connection.Port = std::stoi(server.Port);
    connection.Username = tw::Utf8ToWide(server.User);
    connection.Password = tw::Utf8ToWide(server.Password);
    connection.NormalizeCharset();
    return connection;
}

// One database with the options a new task starts with, as most users run it.
TBackupOptions DefaultOptions(const std::string& database) {
    TBackupOptions options;
    TDatabaseItem item;
    item.Name = tw::Utf8ToWide(database);
    options.arrDatabase.push_back(item);
    options.BackupNewDatabases = 0;
    return options;
}

// One database taken whole, read in a consistent snapshot as `--single-transaction` does.
TBackupOptions WholeDatabase(const std::string& database) {
    TBackupOptions options = DefaultOptions(database);
    options.AdvancedSettings.SingleTransaction = 1;
    return options;
}

int FileBufferSize() {
    const std::lock_guard lock(g_OptionsLock);
    return g_Options.FileBuffSize;
}

// Splits a path into the folder (with its "/") and the file name, as the runners pass them.
std::pair<std::wstring, std::wstring> FolderAndName(const std::string& path) {
    const std::filesystem::path absolute = std::filesystem::absolute(path);
    return {tw::Utf8ToWide(absolute.parent_path().string()) + L"/", tw::Utf8ToWide(absolute.filename().string())};
}

int Finish(int result, const std::wstring& errors, const char* what) {
    if (!errors.empty()) std::fprintf(stderr, "%s: %s\n", what, tw::WideToUtf8(errors).c_str());
    if (result != 0) std::fprintf(stderr, "%s: result %d\n", what, result);
    return result != 0 || !errors.empty() ? 1 : 0;
}

int Connect(CMySQLEngine& engine, const Server& server) {
    if (engine.Connect(ConnectionTo(server)) == 0) return 0;
    std::wstring text;
    engine.GetLastErrorText(text);
    std::fprintf(stderr, "connect: %s\n", tw::WideToUtf8(text).c_str());
    return 1;
}

// The backup runner's receiver: one output file under the header, buffered as the options say.
class FileOutput {
public:
    FileOutput(const TBackupOptions& options, BackupType backupKind) {
        item_.Task.Name = L"bench";
        item_.Task.BackupOptions = options;
        writer_ = std::make_unique<CBackupToFileCallBack>(&errors_, &item_, &log_);
        writer_->TimeCode = static_cast<std::int64_t>(std::time(nullptr));
        writer_->BackupKind = backupKind;
        writer_->BufferLimit = tw::OptionBatchSize();
    }
    int Open(CMySQLEngine& engine, const std::string& path) {
        std::wstring version;
        engine.GetDumpSession().GetServerVersionText(version);
        const auto [folder, name] = FolderAndName(path);
        return writer_->CreateOutputFile(folder, name, version, 1) == 1 ? 0 : 1;
    }
    // The file takes its name only once it is whole, as a task's run does.
    int Close() { return writer_->CloseOutputFile() == 1 && writer_->CommitOutputFiles() == 1 ? 0 : 1; }
    CBackupToFileCallBack* Receiver() { return writer_.get(); }
    const std::wstring& Errors() const { return errors_; }

private:
    CTaskListItem item_;
    TLogEntry log_;
    std::wstring errors_;
    std::unique_ptr<CBackupToFileCallBack> writer_;
};

#ifndef TW_BENCH_TABLE_DUMP_ONLY
int FullDump(CMySQLEngine& engine, FileOutput& output, const TBackupOptions& options) {
    std::int64_t serverTime = 0;
    return engine.Dump(&serverTime, 0, output.Receiver(), L"", 1, options);
}
#else
// Until the full dump exists: every table of the database through the table dump, framed by
// the script's header and footer settings, which is the bulk of a full dump's work.
int FullDump(CMySQLEngine& engine, FileOutput& output, const TBackupOptions& options) {
    const std::wstring& database = options.arrDatabase.front().Name;
    TDatabaseItem objects;
    if (engine.ListObjects(objects, database) != 0 || engine.SelectDatabase(database) != 0) return 1;
    CMySQLDumpSession& session = engine.GetDumpSession();
    session.Receiver = output.Receiver();
    session.LineTerminator = tw::WideToCp437(tw::TaskLineTerminator(options.AdvancedSettings));
    int result = session.EmitHeaderSettings("utf8mb4", "utf8mb4_general_ci");
    for (const TDatabaseObjectItem& table : objects.arrTableList) {
        if (result != 0) break;
        result = session.DumpTable(options, tw::WideToCp437(table.Name), 1, 1);
    }
    if (result == 0) result = session.EmitFooterSettings();
    session.Receiver = nullptr;
    return result;
}
#endif

int Dump(const Server& server, const TBackupOptions& options, const std::string& out) {
    CMySQLEngine engine;
    if (Connect(engine, server) != 0) return 1;
    FileOutput output(options, BackupType::Full);
    if (output.Open(engine, out) != 0) return Finish(1, output.Errors(), "dump: cannot create the file");
    const int result = FullDump(engine, output, options);
    const int closed = output.Close();
    return Finish(result != 0 ? result : closed, output.Errors(), "dump");
}

// A chain's place in the log, as the backup history hands it to the next run.
struct LogPlace {
    std::string Log;
    std::uint64_t Position = 0;
    std::int64_t Made = 0;
    std::int64_t Seen = 0;
    std::string Gtid;
};

// What a chain's full backup records of its consistent point: the server's clock read once it
// is past the second its current log was made, then the place, the log's identity and the GTID
// position there, as the full dump reads them.
int Place(const Server& server, const std::string& out) {
    CMySQLEngine engine;
    if (Connect(engine, server) != 0) return 1;
    CMySQLDumpSession& session = engine.GetDumpSession();
    const CBinlogStreamSource source(ConnectionTo(server), {}, engine.GetStopper());
    session.LogSource = &source;
    session.ReadConsistentLogClock();
    session.ReadConsistentLogPosition();
    session.LogSource = nullptr;
    if (session.ConsistentLogClock == 0 || session.ConsistentLogFile.empty() ||
        !session.ConsistentLogFailure.empty()) {
        std::fprintf(stderr, "place: no place a chain could record: %s%s\n", session.ConsistentLogClockFailure.c_str(),
                     session.ConsistentLogFailure.c_str());
        return 1;
    }
    std::FILE* file = std::fopen(out.c_str(), "w");
    if (!file) return 1;
    std::fprintf(file, "%s\n%llu\n%lld\n%lld\n%s\n", session.ConsistentLogFile.c_str(),
                 static_cast<unsigned long long>(session.ConsistentLogPosition),
                 static_cast<long long>(session.ConsistentLogMade), static_cast<long long>(session.ConsistentLogClock),
                 session.ConsistentLogGtid.c_str());
    return std::fclose(file) == 0 ? 0 : 1;
}

bool ReadPlace(const std::string& path, LogPlace& place) {
    std::ifstream file(path);
    std::string position, made, seen;
    if (!std::getline(file, place.Log) || !std::getline(file, position) || !std::getline(file, made) ||
        !std::getline(file, seen))
        return false;
    std::getline(file, place.Gtid);
    place.Position = std::stoull(position);
    place.Made = std::stoll(made);
    place.Seen = std::stoll(seen);
    return !place.Log.empty();
}

int Binlog(const Server& server, const std::string& database, std::int64_t start, std::int64_t end,
           const std::string& out, const LogPlace& place) {
    CMySQLEngine engine;
    if (Connect(engine, server) != 0) return 1;
    if (!place.Log.empty()) {
        // The chain's next run starts from what its full backup recorded, as the runner hands it on.
        TBackupHistoryEntry chain;
        chain.BackupType = 1;
        chain.ServerLastLogFile = tw::Cp437ToWide(place.Log);
        chain.ServerLastLogPos = place.Position;
        chain.ServerLastLogMade = place.Made;
        chain.ServerLastLogSeen = place.Seen;
        chain.ServerLastLogGtid = tw::Cp437ToWide(place.Gtid);
        chain.ServerDate = chain.ServerLastDate = place.Seen;
        tw::StartAtChainLogPosition(engine.GetBinlogSession(), chain);
    }
    const TBackupOptions options = WholeDatabase(database);
    FileOutput output(options, BackupType::Incremental);
    output.Receiver()->SetParentBackup(L"full.sql", start);
    if (output.Open(engine, out) != 0) return Finish(1, output.Errors(), "binlog: cannot create the file");
    const int result = engine.DumpBinlog(start, end, output.Receiver(), 1, options);
    const int closed = output.Close();
    return Finish(result != 0 ? result : closed, output.Errors(), "binlog");
}

// The restore runner's path for one file: chain reader (unless the file is a fragment replayed
// alone), splitter in views of FileBuffSize, statements executed by the restore receiver while
// the file is read.
int Restore(const Server& server, const std::string& file, bool alone) {
    CMySQLEngine engine;
    if (Connect(engine, server) != 0) return 1;
    const std::wstring path = tw::Utf8ToWide(std::filesystem::absolute(file).string());
    std::vector<TBackupFileItem> items;
    if (alone) {
        items.emplace_back();
        items.back().FullPath = path;
    } else {
        CBackupChainReader chain;
        if (chain.AddFile(path, 0, nullptr, L"") < 0) {
            std::fprintf(stderr, "restore: the chain reader refused %s\n", file.c_str());
            return 1;
        }
        chain.GetBackupFileItems(items);
    }

    CTaskListItem item;
    TLogEntry log;
    std::wstring errors;
    CSqlScriptParser parser;
    tw::RestoreStatementRunner statements(engine);
    tw::BinlogStatementEditor rowEvents;
    CRestoreFormFileCallBack receiver(&log, &item, &errors, &engine, &parser);
    receiver.RowEvents = &rowEvents;
    receiver.FileCount = static_cast<int>(items.size());
    receiver.BatchSize = tw::OptionBatchSize();
    receiver.Statements = &statements;
    const int chunk = FileBufferSize();
    for (size_t i = 0; i < items.size(); ++i) {
        receiver.FileIndex = static_cast<int>(i);
        receiver.Chunked = 0;
        if (parser.ReadAndSplitFile(items[i].FullPath, &receiver, chunk) < 0) return Finish(1, errors, "restore");
        if (ExecuteRestoreStatements(&item, &errors, parser, engine, log, &statements, &rowEvents) != 0 ||
            statements.Commit() != 0)
            return Finish(1, errors, "restore");
    }
    return Finish(0, errors, "restore");
}

// A copy from one server into another as its runner makes it, with a new task's options: the
// source's dump goes statement by statement into the copy receiver, which runs it on the
// destination under the same database name.
int Copy(const Server& source, const std::string& database, const Server& destination) {
    CMySQLEngine from;
    CMySQLEngine to;
    if (Connect(from, source) != 0 || Connect(to, destination) != 0) return 1;
    CTaskListItem item;
    item.Task.BackupOptions = DefaultOptions(database);
    TLogEntry log;
    std::wstring errors;
    CRestoreToDatabaseCallBack sink(&errors, &item, &log);
    sink.BatchSize = tw::OptionBatchSize();
    sink.Destination = &to;
    const int result = from.Dump(nullptr, 0, &sink, L"", 0, item.Task.BackupOptions);
    const int executed = result == 0 ? sink.ExecuteQueued() : sink.CommitExecuted();
    return Finish(result != 0 ? result : executed, errors, "copy");
}

// What no dump can beat: the same connection reads every row of every table of the database
// row by row from the server (unbuffered, as a dump does) and drops it.
int ReadRows(const Server& server, const std::string& database) {
    const std::unique_ptr<MYSQL, decltype(&mysql_close)> handle(mysql_init(nullptr), &mysql_close);
    if (!handle || !mysql_real_connect(handle.get(), server.Host.c_str(), server.User.c_str(), server.Password.c_str(),
                                       database.c_str(), std::stoi(server.Port), nullptr, 0)) {
        std::fprintf(stderr, "read-rows: %s\n", handle ? mysql_error(handle.get()) : "no memory");
        return 1;
    }
    MYSQL* mysql = handle.get();
    auto failed = [mysql] {
        std::fprintf(stderr, "read-rows: %s\n", mysql_error(mysql));
        return 1;
    };
    if (mysql_query(mysql, "SHOW FULL TABLES WHERE Table_type = 'BASE TABLE'") != 0) return failed();
    std::vector<std::string> tables;
    {
        const std::unique_ptr<MYSQL_RES, decltype(&mysql_free_result)> list(mysql_store_result(mysql),
                                                                            &mysql_free_result);
        if (!list) return failed();
        while (MYSQL_ROW row = mysql_fetch_row(list.get())) tables.emplace_back(row[0]);
    }
    std::uint64_t rows = 0;
    for (const std::string& table : tables) {
        std::string quoted = "`";
        for (const char c : table) quoted += c == '`' ? std::string("``") : std::string(1, c);
        const std::string query = "SELECT * FROM " + quoted + "`";
        if (mysql_real_query(mysql, query.data(), query.size()) != 0) return failed();
        const std::unique_ptr<MYSQL_RES, decltype(&mysql_free_result)> result(mysql_use_result(mysql),
                                                                              &mysql_free_result);
        if (!result) return failed();
        while (mysql_fetch_row(result.get())) ++rows;
        if (mysql_errno(mysql) != 0) return failed();
    }
    std::fprintf(stderr, "read-rows: %zu tables, %llu rows\n", tables.size(), static_cast<unsigned long long>(rows));
    return 0;
}

// Split and classify without a server: the backup-file analysis.
int Split(const std::string& file) {
    CSqlScriptParser parser;
    const int result =
        parser.AnalyzeFile(tw::Utf8ToWide(std::filesystem::absolute(file).string()), nullptr, FileBufferSize());
    std::vector<TDatabaseItem> catalogue;
    parser.ExportCatalogue(catalogue);
    size_t objects = 0;
    for (const TDatabaseItem& database : catalogue)
        objects += database.arrTableList.size() + database.arrViewList.size() + database.arrTriggerList.size() +
                   database.arrStoredProcedures.size() + database.arrFunctions.size();
    std::fprintf(stderr, "split: %zu databases, %zu objects\n", catalogue.size(), objects);
    return Finish(result, L"", "split");
}

int Usage() {
    std::fputs(
        "usage: tw-bench dump    HOST PORT USER PASSWORD DATABASE OUT.sql\n"
        "       tw-bench dump-default HOST PORT USER PASSWORD DATABASE OUT.sql\n"
        "       tw-bench read-rows HOST PORT USER PASSWORD DATABASE\n"
        "       tw-bench restore HOST PORT USER PASSWORD FILE.sql\n"
        "       tw-bench copy    HOST PORT USER PASSWORD DATABASE HOST2 PORT2 USER2 PASSWORD2\n"
        "       tw-bench replay  HOST PORT USER PASSWORD FILE.sql\n"
        "       tw-bench place   HOST PORT USER PASSWORD PLACE\n"
        "       tw-bench binlog  HOST PORT USER PASSWORD DATABASE START END OUT.sql [PLACE]\n"
        "       tw-bench split   FILE.sql\n"
        "       tw-bench seed-tasks HOME COUNT\n",
        stderr);
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (args.empty()) return Usage();
    const std::string& command = args[0];
    if (command == "split" && args.size() == 2) return Split(args[1]);
    if (command == "seed-tasks" && args.size() == 3) return SeedTasks(args[1], std::stoi(args[2]));
    if (args.size() < 5) return Usage();
    const Server server{args[1], args[2], args[3], args[4]};
    if (command == "dump" && args.size() == 7) return Dump(server, WholeDatabase(args[5]), args[6]);
    if (command == "dump-default" && args.size() == 7) return Dump(server, DefaultOptions(args[5]), args[6]);
    if (command == "read-rows" && args.size() == 6) return ReadRows(server, args[5]);
    if (command == "restore" && args.size() == 6) return Restore(server, args[5], false);
    if (command == "replay" && args.size() == 6) return Restore(server, args[5], true);
    if (command == "copy" && args.size() == 10)
        return Copy(server, args[5], Server{args[6], args[7], args[8], args[9]});
    if (command == "place" && args.size() == 6) return Place(server, args[5]);
    if (command == "binlog" && (args.size() == 9 || args.size() == 10)) {
        LogPlace place;
        if (args.size() == 10 && !ReadPlace(args[9], place)) {
            std::fprintf(stderr, "binlog: %s holds no place\n", args[9].c_str());
            return 1;
        }
        return Binlog(server, args[5], std::stoll(args[6]), std::stoll(args[7]), args[8], place);
    }
    return Usage();
}
