#include "execution/runners/RestoreFromFilesRunner.h"

#include <mysql.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <optional>
#include <set>
#include <system_error>
#include <vector>

#include "core/program/LogQueue.h"
#include "core/program/ProgramGlobals.h"
#include "core/records/BackupKinds.h"
#include "core/text/TextHelpers.h"
#include "engine/dump/MySQLEngine.h"
#include "engine/files/BackupChainReader.h"
#include "engine/files/ReceiverHelpers.h"
#include "engine/files/RestoreFormFileCallBack.h"
#include "engine/files/RestoreStatementRunner.h"
#include "engine/script/SqlScriptParser.h"
#include "execution/delivery/ArchiveDriver.h"
#include "execution/delivery/ArchiveUnpack.h"
#include "execution/runners/RecordedBackupCheck.h"
#include "execution/runners/RunnerSupport.h"
#include "execution/runners/ScriptsBeforeAfter.h"
#include "execution/runners/TaskThreadParam.h"
#include "platform/PathText.h"
#include "platform/TextCodec.h"
#include "stores/ScratchFolder.h"

using tw::DescribeArchive;
using tw::FormatLogText;
using tw::ListSqlFiles;
using tw::PostErrorLine;
using tw::PostGeneralLine;

namespace {

// A chosen file in the order the run executes it. An archive is unpacked before any statement of
// the run runs, so that every file it holds is checked first; its folder goes with the run.
struct RunFile {
    TBackupFileItem item;
    bool fragment = false;  // a fragment of a chain rather than a full backup
    std::unique_ptr<tw::RunScratchFolder> unpacked;
    std::vector<std::wstring> parts;  // the archive's files in chain order
    std::vector<bool> partFragments;
};

bool IsArchive(const TBackupFileItem& file) {
    const std::optional<BackupFileKind> kind = BackupFileKindOf(file.Type);
    return kind && IsArchive(*kind);
}

// The line of a backup in one file per database that lacks one of its files: `present` is a file
// of it that is there, `archive` the archive that holds them (empty for files in a folder).
std::wstring MissingSetFileLine(const TMissingSetFile& missing, const std::wstring& present,
                                const std::wstring& archive) {
    std::wstring which = L"file " + std::to_wstring(missing.Number) + L" of them";
    if (!missing.Name.empty())
        which = missing.Name + L", " + which + L",";
    else if (!missing.Before.empty())
        which += L", the one written after " + missing.Before + L",";
    return FormatLogText(
        L"The backup is incomplete and is not restored: %s is one of the %d files its backup wrote, "
        L"one per database, and %s is missing from %s.",
        {present, std::to_wstring(missing.Count), which,
         archive.empty() ? std::wstring(L"its folder") : L"the archive " + archive});
}

class RestoreRun {
public:
    RestoreRun(std::wstring& errorText, CTaskListItem& item)
        : errorText_(errorText), item_(item), run_(tw::CopyRunTask(item)), target_(run_.Target) {}

    int Run();

private:
    int Connect();
    int PrepareServer();
    // The files in the order they run, each checked whole: 0, or the run's result.
    int CollectFiles(std::vector<RunFile>& files);
    // Unpacks an archive into a folder of the run and orders and checks the files it holds.
    int UnpackArchive(RunFile& file);
    // The callback lives in Run and is handed down, so nothing keeps it past the run.
    int RestoreFile(RunFile& file, CRestoreFormFileCallBack& callback);
    int RestoreArchive(RunFile& file, CRestoreFormFileCallBack& callback);
    // Reads one SQL file and executes what it holds: 0, or the run's result. A fragment's
    // statements run as they stand, inside the transactions the file itself opens and ends.
    int ReadAndExecute(const std::wstring& path, bool fragment, CRestoreFormFileCallBack& callback);
    // Fails the run before anything is executed when a file of ours was cut short, or a backup in
    // one file per database lacks one of its files: 0 when every file is whole (or of a kind that
    // names no completion line), else the run's result. `shownName` names the archive.
    int RefuseIncompleteFiles(const CBackupChainReader& reader, const std::wstring& shownName);
    // Fails the run before anything is executed when a file that a backup history names does not
    // hold the backup the history recorded under that name: 0, else the run's result. `held` are
    // the backup files that `path` holds (itself, or an archive's files).
    int RefuseUnrecordedContent(const std::wstring& path, const std::vector<const TBackupChainEntry*>& held);
    // Fails the run before anything is executed when a file (or a file an archive holds) chosen
    // from a task's history is not that task's backup any more: 0, else the run's result.
    int RefuseOtherWriter(const std::wstring& path, const TBackupFileItem& item,
                          const std::optional<tw::BackupFileWriter>& writer);
    int Cancel();
    int Fail(const std::wstring& line);
    // The closing lines that count the failed statements and those a restore of chosen objects
    // left out, when there are any.
    void CountFailedStatements();
    // A restore of chosen objects turns the session's checks of foreign keys off: 0, else the
    // run's result.
    int UncheckForeignKeys();

    std::wstring& errorText_;
    CTaskListItem& item_;
    tw::RunTask run_;
    TLogEntry& target_;
    tw::RunStop stop_;
    CMySQLEngine engine_;
    tw::RestoreStatementRunner statements_{engine_};
    // Knows each file's format description while its row events are edited.
    tw::BinlogStatementEditor rowEvents_;
    CSqlScriptParser parser_;
    int chunk_ = 0;
    // The files restored that lack objects their backup failed to take.
    std::vector<std::wstring> lacking_;
    // The tasks' backup histories, read at the first file there is to judge.
    std::optional<tw::RecordedBackups> recorded_;
};

int RestoreRun::Cancel() {
    engine_.Disconnect();
    const int cancelled = tw::CancelRun(target_);
    if (statements_.ExecutedStatements > 0)
        PostGeneralLine(&target_, L"The databases are partly restored: only what ran before the stop is in them.");
    return cancelled;
}

int RestoreRun::Fail(const std::wstring& line) {
    engine_.Disconnect();
    PostErrorLine(&target_, &errorText_, line);
    CountFailedStatements();
    return -1;
}

void RestoreRun::CountFailedStatements() {
    if (statements_.FailedStatements != 0)
        PostErrorLine(&target_, &errorText_,
                      FormatLogText(L"Failed SQL statements: %d.", {std::to_wstring(statements_.FailedStatements)}));
    // What was left out is missing from the chosen objects: the restore is partly done.
    if (statements_.LeftOutStatements != 0)
        PostErrorLine(&target_, &errorText_,
                      FormatLogText(L"The restore of the chosen objects is partly done: %d statements were left "
                                    L"out, each named above.",
                                    {std::to_wstring(statements_.LeftOutStatements)}));
}

int RestoreRun::UncheckForeignKeys() {
    // As a dump of the stock client does for its rows: no change of the file's rows cascades
    // into a table the choice leaves out (which a login without the PROCESS right cannot even
    // list). A file that turns the checks on has each change judged by what it reaches.
    if (!run_.Task.NotUseAllSoureFile) return 0;
    if (engine_.GetDumpSession().ExecuteQuery("SET SESSION foreign_key_checks = 0") == 0) return 0;
    MYSQL* handle = engine_.GetHandle();
    return Fail(L"Failed to set MySQL server! " + tw::ServerReason(mysql_errno(handle), mysql_error(handle)));
}

int RestoreRun::Connect() {
    const TConnection& destination = run_.Task.DestinationServer;
    PostGeneralLine(&target_, FormatLogText(L"Connecting to the destination MySQL server (%s:%d)... ",
                                            {destination.Host, std::to_wstring(destination.Port)}));
    if (stop_.Requested()) return tw::CancelRun(target_);
    const int connected = tw::ConnectForRun(engine_, destination, target_, errorText_, stop_);
    if (connected == 2) return Cancel();
    if (connected != 0) return -1;
    if (stop_.Requested()) return Cancel();
    return 0;
}

int RestoreRun::PrepareServer() {
    const TTask& task = run_.Task;
    if (task.UseSQLCmd && task.UseSQLCmdBegin && RunBeforeScript(engine_, task.SQLCmdBegin, errorText_, target_) == 2)
        return Cancel();
    const TAdvancedSettings& settings = task.BackupOptions.AdvancedSettings;
    CMySQLDumpSession& session = engine_.GetDumpSession();
    const auto refused = [&](int result) {
        if (result == 0) return false;
        // The server's own reason says which setting it refused and why.
        MYSQL* handle = engine_.GetHandle();
        const unsigned number = mysql_errno(handle);
        PostErrorLine(&target_, &errorText_,
                      number == 0 ? std::wstring(L"Failed to set MySQL server!")
                                  : L"Failed to set MySQL server! " + tw::ServerReason(number, mysql_error(handle)));
        return !settings.ContinueEvenIfError;
    };
    if (settings.SetNetBuffer && refused(session.SetGlobalNetBufferLength(settings.NetBufferLength))) {
        engine_.Disconnect();
        return -1;
    }
    if (settings.SetMaxPacket && refused(session.SetGlobalMaxAllowedPacket(settings.MaxPacketSize))) {
        engine_.Disconnect();
        return -1;
    }
    return 0;
}

int RestoreRun::CollectFiles(std::vector<RunFile>& files) {
    PostGeneralLine(&target_, L"Collecting information from the files.");
    CBackupChainReader reader;
    for (const TBackupFileItem& file : run_.Task.SoureBackupList) {
        const int added = reader.AddFile(file.FullPath, 0, &file, std::wstring());
        if (added == -2)
            return Fail(FormatLogText(L"The incremental/differential backup is uncomplete: %s", {file.FileName}));
        if (added < 0) return Fail(FormatLogText(L"Faild to collect information from the file: %s", {file.FileName}));
    }
    if (const int refused = RefuseIncompleteFiles(reader, std::wstring()); refused != 0) return refused;
    // A file chosen from a task's history must still be that task's backup: another task that
    // writes the same name may have replaced it.
    for (const TBackupChainEntry& entry : reader.Entries) {
        if (IsArchive(entry.Item)) continue;
        for (const TBackupFileItem& file : run_.Task.SoureBackupList) {
            if (file.FullPath != entry.Path) continue;
            if (const int refused = RefuseOtherWriter(entry.Path, file, entry.Writer); refused != 0) return refused;
        }
    }
    // Every file of the chain, and every chosen one: a chosen file that the chain leaves out (the
    // older of two differentials of one run's time) may be the one that was replaced.
    std::set<std::wstring> judged;
    for (const TBackupChainEntry& entry : reader.Entries) {
        judged.insert(entry.Path);
        // An archive is judged by the files it holds, once unpacked.
        if (IsArchive(entry.Item)) continue;
        if (const int refused = RefuseUnrecordedContent(entry.Path, {&entry}); refused != 0) return refused;
    }
    for (const TBackupFileItem& file : run_.Task.SoureBackupList) {
        if (IsArchive(file) || !judged.insert(file.FullPath).second) continue;
        CBackupChainReader alone;
        const int index = alone.AddFile(file.FullPath, 0, &file, std::wstring());
        if (index < 0) continue;
        if (const int refused = RefuseUnrecordedContent(file.FullPath, {&alone.Entries[index]}); refused != 0)
            return refused;
    }
    std::vector<TBackupFileItem> ordered;
    reader.GetBackupFileItems(ordered);
    files.clear();
    for (std::size_t index = 0; index < ordered.size(); ++index) {
        RunFile& file = files.emplace_back();
        file.item = ordered[index];
        file.fragment = reader.Entries[index].Type != BackupType::Full;
    }
    // Every archive is unpacked and checked before the first statement of any file runs.
    for (RunFile& file : files) {
        if (!IsArchive(file.item)) continue;
        if (stop_.Requested()) return Cancel();
        if (const int unpacked = UnpackArchive(file); unpacked != 0) return unpacked;
    }
    return 0;
}

int RestoreRun::RefuseIncompleteFiles(const CBackupChainReader& reader, const std::wstring& shownName) {
    const auto shown = [&shownName](const std::wstring& path) {
        return shownName.empty() ? tw::LastPathPart(path) : shownName + L": " + tw::LastPathPart(path);
    };
    // Each backup in one file per database is looked for once, however many of its files are listed.
    std::set<std::pair<std::wstring, std::wstring>> setsLookedFor;
    for (const TBackupChainEntry& entry : reader.Entries) {
        // An archive chosen among the files is checked when it is unpacked.
        if (shownName.empty() && IsArchive(entry.Item)) continue;
        std::wstring lacks;
        const BackupFileEnd end = CheckBackupFileEnd(entry.Path, &lacks);
        if (end == BackupFileEnd::CutShort)
            return Fail(FormatLogText(
                L"The backup file is incomplete and is not restored: %s. It does not end with the completion line its "
                L"header names: the backup that wrote it did not finish.",
                {shown(entry.Path)}));
        if (end == BackupFileEnd::HeaderCut)
            return Fail(
                FormatLogText(L"The backup file is incomplete and is not restored: %s. It ends inside its "
                              L"header: the backup that wrote it did not finish.",
                              {shown(entry.Path)}));
        if (const std::wstring missing = reader.MissingEarlierFile(entry); !missing.empty())
            return Fail(FormatLogText(
                L"The backup is incomplete and is not restored: %s names %s, the file of another database that the "
                L"same backup wrote before it, and that file is missing from its folder.",
                {shown(entry.Path), missing}));
        if (entry.FileCount > 0 && setsLookedFor.emplace(entry.Folder, entry.TimeCode).second)
            if (const auto missing = reader.MissingSetFile(entry))
                return Fail(MissingSetFileLine(*missing, shown(entry.Path), shownName));
        if (end == BackupFileEnd::Incomplete) {
            // Restored for what it holds; the run ends as failed, since the databases it gives back
            // lack what the backup could not take.
            lacking_.push_back(shown(entry.Path));
            PostErrorLine(&target_, &errorText_,
                          FormatLogText(L"The backup file %s is incomplete: the backup that wrote it went on after "
                                        L"errors and it lacks %s.",
                                        {shown(entry.Path), lacks}));
        }
    }
    return 0;
}

int RestoreRun::RefuseUnrecordedContent(const std::wstring& path, const std::vector<const TBackupChainEntry*>& held) {
    if (!recorded_) recorded_ = tw::RecordedBackups::Read();
    bool last = false;
    const std::wstring writer = held.empty() || !held.front()->Writer ? std::wstring() : held.front()->Writer->Task;
    const TBackupHistoryEntry* entry = recorded_->EntryNaming(path, &last, writer);
    if (!entry) return 0;
    const std::wstring difference = tw::RecordedBackupDifference(*entry, held, last);
    if (difference.empty()) return 0;
    return Fail(FormatLogText(L"The backup file %s is not the backup that its task's history recorded under that name: "
                              L"%s. It was replaced after that backup was made, and nothing was restored. Put the "
                              L"recorded file back, or restore another backup of the history.",
                              {ShortenPathForLog(path), difference}));
}

int RestoreRun::RefuseOtherWriter(const std::wstring& path, const TBackupFileItem& item,
                                  const std::optional<tw::BackupFileWriter>& writer) {
    const std::wstring difference = tw::ChosenBackupDifference(item, writer);
    if (difference.empty()) return 0;
    return Fail(FormatLogText(L"The backup file %s is not the backup of the task's history that was chosen: %s. "
                              L"It was replaced since (another task writes the same name, or it was put there by hand), and nothing "
                              L"was restored. Give each "
                              L"task a file of its own, and restore another backup of the history.",
                              {ShortenPathForLog(path), difference}));
}

int RestoreRun::ReadAndExecute(const std::wstring& path, bool fragment, CRestoreFormFileCallBack& callback) {
    // The file before this one was committed at its end.
    statements_.Batching = !fragment;
    // A fragment replays as the source's sessions ran, each of them with autocommit on until its
    // statements say otherwise. A full backup before it may have left it off, and turning it on
    // again inside the fragment's first transaction would commit that transaction on the spot.
    if (fragment && statements_.Execute("SET AUTOCOMMIT=1") != 0) {
        LogStatementFailures(target_, &errorText_, statements_);
        return Fail(L"Failed to Restore.");
    }
    if (parser_.ReadAndSplitFile(path, &callback, chunk_) < 0) {
        if (callback.Cancelled || stop_.Requested()) return Cancel();
        return Fail(L"Failed to Restore.");
    }
    int executed = ExecuteRestoreStatements(&item_, &errorText_, parser_, engine_, target_, &statements_, &rowEvents_,
                                            callback.StatementDelay);
    // A file's rows are committed before the next file or the statements to run after.
    if (executed == 0) {
        statements_.Commit();
        if (stop_.Requested()) return Cancel();
        LogStatementFailures(target_, &errorText_, statements_);
        if (statements_.Stopped()) executed = 1;
    }
    if (executed == 2) return Cancel();
    if (executed != 0) {
        // A stop ends the connection under a running statement: that is a cancel.
        if (stop_.Requested()) return Cancel();
        return Fail(L"Failed to Restore.");
    }
    return 0;
}

int RestoreRun::UnpackArchive(RunFile& file) {
    // Unique to this run: two restores started together never read each other's statements.
    file.unpacked = std::make_unique<tw::RunScratchFolder>();
    if (!file.unpacked->Create(L"restore", run_.Task.ID))
        return Fail(
            FormatLogText(L"Failed to create temporary file for uncompressing the file \"%s\"!", {file.item.FileName}));
    const TCompress compress = DescribeArchive(file.item);
    {
        CArchiveBuilder builder(compress, tw::ScratchFolder(), std::wstring());
        builder.SetStopCheck(stop_.AsCheck());
        const int extracted = builder.Extract(file.item.FullPath, file.unpacked->Path());
        if (tw::ExtractFailed(compress, extracted)) {
            if (stop_.Requested()) return Cancel();
            return Fail(tw::WithReason(FormatLogText(L"Failed to uncompress the file \"%s\"!", {file.item.FileName}),
                                       builder.GetErrorText()));
        }
    }
    CBackupChainReader reader;
    for (const std::wstring& path : ListSqlFiles(file.unpacked->Path())) {
        const int added = reader.AddFile(path, 0, nullptr, std::wstring());
        if (added == -2)
            return Fail(FormatLogText(L"The incremental/differential backup is uncomplete in the compress file: %s",
                                      {file.item.FileName}));
        if (added < 0)
            return Fail(FormatLogText(L"Faild to collect information from the item in the compress file: %s",
                                      {file.item.FileName}));
    }
    if (const int refused = RefuseIncompleteFiles(reader, file.item.FileName); refused != 0) return refused;
    for (const TBackupChainEntry& entry : reader.Entries)
        if (const int refused = RefuseOtherWriter(file.item.FullPath, file.item, entry.Writer); refused != 0)
            return refused;
    std::vector<const TBackupChainEntry*> held;
    for (const TBackupChainEntry& entry : reader.Entries) held.push_back(&entry);
    if (const int refused = RefuseUnrecordedContent(file.item.FullPath, held); refused != 0) return refused;
    reader.GetFilePaths(file.parts);
    file.partFragments.clear();
    for (const TBackupChainEntry& entry : reader.Entries) file.partFragments.push_back(entry.Type != BackupType::Full);
    return 0;
}

int RestoreRun::RestoreArchive(RunFile& file, CRestoreFormFileCallBack& callback) {
    callback.PartCount = static_cast<int>(file.parts.size());
    for (std::size_t part = 0; part < file.parts.size(); ++part) {
        callback.PartIndex = static_cast<int>(part);
        if (const int result = ReadAndExecute(file.parts[part], file.partFragments[part], callback); result != 0)
            return result;
    }
    callback.PartCount = 0;
    callback.PartIndex = 0;
    // What it held is done with: the next archives need the room.
    file.unpacked.reset();
    return 0;
}

int RestoreRun::RestoreFile(RunFile& file, CRestoreFormFileCallBack& callback) {
    if (stop_.Requested()) return Cancel();
    PostGeneralLine(&target_, FormatLogText(L"Restoring... %s", {file.item.FileName}));
    if (IsArchive(file.item)) return RestoreArchive(file, callback);
    return ReadAndExecute(file.item.FullPath, file.fragment, callback);
}

int RestoreRun::Run() {
    errorText_.clear();
    const tw::TaskStopScope stopScope(item_, engine_.GetStopper());
    if (const int connected = Connect(); connected != 0) return connected;
    // Every file is checked before anything reaches the server, the statements to run before too.
    std::vector<RunFile> files;
    if (const int collected = CollectFiles(files); collected != 0) return collected;
    if (const int prepared = PrepareServer(); prepared != 0) return prepared;
    if (const int unchecked = UncheckForeignKeys(); unchecked != 0) return unchecked;

    chunk_ = tw::CopyOptions().FileBuffSize;
    // The files are read as the stock client reads them on this connection: in its character
    // set, literals as its session reads them, until the files say otherwise.
    MYSQL* handle = engine_.GetHandle();
    parser_.ClientCharset = mysql_character_set_name(handle);
    parser_.Quoting = tw::QuotingOfServerStatus(handle->server_status);
    parser_.Reset();
    CRestoreFormFileCallBack callback(&target_, &item_, &errorText_, &engine_, &parser_);
    callback.FileCount = static_cast<int>(files.size());
    callback.BatchSize = tw::OptionBatchSize();
    callback.StatementDelay = tw::OptionStatementDelay();
    callback.Statements = &statements_;
    callback.RowEvents = &rowEvents_;
    PostGeneralLine(&target_, FormatLogText(L"Restoring MySQL databases from SQL/ZIP/GZIP files: %d files",
                                            {std::to_wstring(files.size())}));
    for (std::size_t index = 0; index < files.size(); ++index) {
        callback.FileIndex = static_cast<int>(index);
        callback.Chunked = 0;
        if (const int result = RestoreFile(files[index], callback); result != 0) return result;
    }
    for (const std::string& id : statements_.PreparedXa.Left()) {
        const std::wstring xid = tw::Cp437ToWide(id);
        PostGeneralLine(&target_, FormatLogText(L"The XA transaction %s is left prepared on the server, as the source "
                                                L"had it when the backup read its log: its rows stay locked until it "
                                                L"is ended with XA COMMIT %s or XA ROLLBACK %s.",
                                                {xid, xid, xid}));
    }
    const TTask& task = run_.Task;
    if (task.UseSQLCmd && task.UseSQLCmdEnd && RunAfterScript(engine_, task.SQLCmdEnd, errorText_, target_) == 2)
        return Cancel();
    engine_.Disconnect();
    if (!lacking_.empty()) {
        std::wstring names;
        for (const std::wstring& name : lacking_) names += (names.empty() ? L"" : L", ") + name;
        PostErrorLine(&target_, &errorText_,
                      FormatLogText(L"The restore is incomplete: %s lacked objects, as said above.", {names}));
    }
    // Statements that failed while the run went on, or were left out, leave the databases
    // incomplete.
    if (statements_.FailedStatements == 0 && statements_.LeftOutStatements == 0) return lacking_.empty() ? 0 : -1;
    CountFailedStatements();
    return -1;
}

}  // namespace

int RunRestoreFromFilesTask(std::wstring& errorText, CTaskManager& /*manager*/, CTaskListItem& item) {
    RestoreRun run(errorText, item);
    return run.Run();
}
