#include "execution/runners/BackupToFilesRunner.h"

#include <mysql.h>

#include <cerrno>
#include <cwchar>
#include <filesystem>
#include <system_error>
#include <utility>

#include "core/files/AtomicFile.h"
#include "core/program/LogQueue.h"
#include "core/records/BackupKinds.h"
#include "core/text/TextHelpers.h"
#include "engine/dump/MySQLEngine.h"
#include "engine/files/BackupChainReader.h"
#include "engine/files/ReceiverHelpers.h"
#include "execution/delivery/BackupFileWriterOf.h"
#include "execution/delivery/TaskBackupFiles.h"
#include "execution/delivery/WriteFailureAdvice.h"
#include "execution/runners/BackupToFilesRun.h"
#include "execution/runners/ChainArchiveCheck.h"
#include "execution/runners/ScriptsBeforeAfter.h"
#include "execution/runners/TaskThreadParam.h"
#include "platform/FolderCreation.h"
#include "platform/PathText.h"
#include "platform/TextCodec.h"
#include "stores/BackupHistory.h"
#include "stores/ScratchFolder.h"
#include "stores/StorePaths.h"

namespace tw {

namespace {

// The name's mark of a chain's fragment, with its number.
std::wstring FragmentSuffix(BackupType backupType, int number) {
    const wchar_t* format = L"";
    switch (backupType) {
        case BackupType::Full:
            return std::wstring();
        case BackupType::Incremental:
            format = L"_inc%03d";
            break;
        case BackupType::Differential:
            format = L"_diff%03d";
            break;
    }
    wchar_t text[32] = {};
    std::swprintf(text, 32, format, number);
    return text;
}

// The name with the suffix before its last "." (or at its end when it has none).
std::wstring InsertSuffix(const std::wstring& name, const std::wstring& suffix) {
    const std::size_t dot = name.find_last_of(L'.');
    if (dot == std::wstring::npos) return name + suffix;
    return name.substr(0, dot) + suffix + name.substr(dot);
}

std::wstring WithSeparator(const std::wstring& folder) {
    return folder.empty() || folder.back() == L'/' ? folder : AppendBackslash(folder);
}

bool FolderExists(const std::wstring& folder) {
    std::error_code error;
    return std::filesystem::is_directory(WideToPath(folder), error);
}

}  // namespace

BackupToFilesRun::BackupToFilesRun(std::wstring& errorText, CTaskListItem& item, TimeSource now)
    : errorText_(errorText),
      item_(item),
      run_(CopyRunTask(item)),
      target_(run_.Target),
      now_(std::move(now)),
      sink_(&errorText, &item, &run_.Target) {
    sink_.Now = now_;
}

int BackupToFilesRun::Cancel() {
    engine_.Disconnect();
    return CancelRun(target_);
}

int BackupToFilesRun::CancelAndCleanUp() {
    engine_.Disconnect();
    CleanUpPartialOutput();
    return CancelRun(target_);
}

int BackupToFilesRun::Fail(const std::wstring& line) {
    engine_.Disconnect();
    CleanUpPartialOutput();
    PostErrorLine(&target_, &errorText_, line);
    return -1;
}

void BackupToFilesRun::RemoveAbandonedFiles() {
    // A run of this task that was killed left its unfinished files behind; a write still running
    // holds its file and keeps it. Only the task's own names go: the folder may be another task's
    // or the user's too.
    std::error_code error;
    const std::filesystem::path scratch = std::filesystem::canonical(WideToPath(ScratchFolder()), error);
    const TaskBackupFiles own(run_.Task, false);
    const PartFileOwner owned = [&own](const std::filesystem::path& target, const std::filesystem::path& part) {
        return own.MayClearPart(target, part);
    };
    for (const std::filesystem::path& folder : DeletableFolders()) {
        if (folder == scratch) continue;
        if (const int removed = RemoveAbandonedPartFiles(folder, owned); removed > 0)
            PostGeneralLine(&target_, FormatLogText(L"Removed %d unfinished files that an ended run left behind.",
                                                    {std::to_wstring(removed)}));
    }
}

std::filesystem::path BackupToFilesRun::CommitJournal() const {
    return WideToPath(history_.Folder + L"commit.journal");
}

bool BackupToFilesRun::StartCommit() {
    const std::filesystem::path journal = CommitJournal();
    errno = 0;
    if (!FolderCreationSucceeded(CreatePrivateFolderTree(journal.parent_path())) || !commit_.StartJournal(journal)) {
        const int error = errno;
        std::wstring reason = L"Cannot write the commit journal " + ShortenPathForLog(PathToWide(journal));
        if (error != 0) reason += L": " + SystemErrorText(error);
        Fail(WithWriteAdvice(WithReason(L"Failed to back up!", reason), error));
        return false;
    }
    return true;
}

int BackupToFilesRun::PrepareChain() {
    start_ = now_();
    if (!PrepareHistoryFiles(item_, run_.Task, target_, errorText_, history_)) return -1;
    if (!ResumeCommit()) return -1;
    if (!TakeIdentity()) return -1;
    ReadLastHistoryEntry(history_.Path, entry_);
    bool continues = ContinuesChain();
    if (continues && LacksLogIdentity(entry_)) {
        ExplainChainWithoutLogIdentity(entry_, target_);
        continues = false;
    }
    newChain_ = !continues || !ChainFilesWhole();
    if (!newChain_ && AddsToChainArchive()) {
        const ArchiveCheck archive = ChainArchiveWhole();
        if (archive == ArchiveCheck::Cancelled) return CancelRun(target_);
        if (archive == ArchiveCheck::Unreadable) return -1;
        newChain_ = archive == ArchiveCheck::Damaged;
    }
    if (newChain_) {
        StartNewChain();
    } else if (start_ <= entry_.LastDate) {
        // A file's time code tells it apart from the files of its chain: a fragment made in the
        // same second as the run before it would share that run's code, and a restore would take
        // it for its parent and replay it beside the newer fragment.
        start_ = entry_.LastDate + 1;
    }
    return 0;
}

bool BackupToFilesRun::ContinuesChain() const {
    const TBackupOptions& options = Options();
    const BackupType type = BackupTypeOf(options.BackupType);
    if (type != BackupTypeOf(entry_.BackupType)) return false;
    switch (type) {
        case BackupType::Full:
            return false;
        case BackupType::Incremental:
            if (!options.OnlyFirstFullBackupByIncremental && options.FullBackupTimesByIncremental < entry_.BackupTimes)
                return false;
            break;
        case BackupType::Differential:
            if (!options.OnlyFirstFullBackupByDifferential &&
                options.FullBackupTimesByDifferential < entry_.BackupTimes)
                return false;
            break;
    }
    if (entry_.IsFinish == 1) return false;
    // A chain kept as loose files cannot go on inside an archive.
    return !(entry_.LastIsRealZip == 0 && Files().UseCompress == 1 && Files().Compress.SelfExtracting == 0);
}

bool BackupToFilesRun::ChainFilesWhole() {
    // A fragment is restored only after every file before it: one added to a chain whose files
    // were deleted, moved or cut short could never be restored.
    for (const std::wstring& file : entry_.FileList) {
        const BackupFileEnd end = CheckBackupFileEnd(file);
        const wchar_t* line = nullptr;
        if (end == BackupFileEnd::Unreadable) {
            std::error_code error;
            line = std::filesystem::exists(WideToPath(file), error)
                       ? L"The backup chain cannot go on: its file %s cannot be read."
                       : L"The backup chain cannot go on: its file %s is missing.";
        } else if (end == BackupFileEnd::CutShort || end == BackupFileEnd::HeaderCut) {
            line =
                L"The backup chain cannot go on: its file %s is incomplete (it does not end with its completion line).";
        }
        if (line == nullptr) {
            // Whole, yet perhaps not the chain's: another task's file of the same name.
            const std::wstring why = ChainFileNotRecorded(BackupFileWriterOf(WideToPath(file)));
            if (why.empty()) continue;
            PostGeneralLine(&target_, FormatLogText(L"The backup chain cannot go on: its file %s is not the one the "
                                                    L"chain recorded: %s. This run makes a full backup that begins a "
                                                    L"new chain.",
                                                    {ShortenPathForLog(file), why}));
            return false;
        }
        PostGeneralLine(&target_,
                        FormatLogText(std::wstring(line) + L" This run makes a full backup that begins a new chain.",
                                      {ShortenPathForLog(file)}));
        return false;
    }
    return true;
}

bool BackupToFilesRun::AddsToChainArchive() const {
    return Files().UseCompress != 0 && Files().Compress.SelfExtracting == 0 && !entry_.FileList.empty() &&
           entry_.LastIsRealZip != 0;
}

BackupToFilesRun::ArchiveCheck BackupToFilesRun::ChainArchiveWhole() {
    const std::wstring& archive = entry_.FileList.back();
    PostGeneralLine(&target_,
                    FormatLogText(L"Checking the archive of the backup chain: %s.", {ShortenPathForLog(archive)}));
    const ChainArchiveCheck check =
        CheckChainArchive(archive, Files().Compress, entry_.LastBackupName, stop_.AsCheck(),
                          [this](const std::optional<BackupFileWriter>& writer) { return ChainFileNotRecorded(writer); });
    switch (check.State) {
        case ChainArchiveState::Whole:
            return ArchiveCheck::Whole;
        case ChainArchiveState::Stopped:
            return ArchiveCheck::Cancelled;
        case ChainArchiveState::Unreadable:
            // A passing failure (a disk or share that reports errors for a while) is no damage:
            // the chain goes on once the archive reads again.
            PostErrorLine(&target_, &errorText_,
                          FormatLogText(L"The archive %s of the backup chain cannot be read (%s): nothing was changed, "
                                        L"and the chain goes on once it reads again. Check the disk or share it lies "
                                        L"on, then run the task again.",
                                        {ShortenPathForLog(archive), check.Reason}));
            return ArchiveCheck::Unreadable;
        case ChainArchiveState::OtherPassword:
        case ChainArchiveState::Damaged:
            break;
    }
    // The archive stays until the new chain's backup is recorded.
    damagedArchive_ = archive;
    const bool otherPassword = check.State == ChainArchiveState::OtherPassword;
    archiveDamage_ = otherPassword ? std::wstring(
                                         L"was written under another password than the task has now (the "
                                         L"password was changed since)")
                                   : L"is damaged: " + check.Reason;
    PostGeneralLine(&target_,
                    FormatLogText(otherPassword ? L"The backup chain cannot go on: its archive %s %s. This "
                                                  L"run makes a full backup that begins a new chain; the "
                                                  L"archive keeps its backups under the earlier password."
                                                : L"The backup chain cannot go on: its archive %s %s. This run "
                                                  L"makes a full backup that begins a new chain.",
                                  {ShortenPathForLog(archive), archiveDamage_}));
    return ArchiveCheck::Damaged;
}

void BackupToFilesRun::StartNewChain() {
    // The previous chain stays open, and so safe from every purge, until this run's first file
    // is recorded: Record closes it in the same save. A run that fails or is stopped before
    // then leaves it the newest good backup.
    if (entry_.IsFinish != 1) {
        // A fixed file replaces the whole previous chain: its fragments go with it, but only
        // once the new file is in place and recorded.
        if (Files().DataToNew == 1 && !entry_.FileList.empty() && entry_.FileList.front() == Files().DataToSameFilePath)
            replacedChain_ = entry_.FileList;
    }
    const TBackupHistoryEntry previous = entry_;
    ExplainChainAfterPurgedLog(previous, target_);
    entry_ = TBackupHistoryEntry{};
    entry_.Date = entry_.LastDate = start_;
    entry_.IsFinish = 0;
    entry_.BackupType = StoredBackupType(BackupTypeOf(Options().BackupType));
    // The clock bounds stay until a full dump sets them afresh.
    entry_.ServerDate = previous.ServerDate;
    entry_.ServerLastDate = previous.ServerLastDate;
    entry_.TimeZone = previous.TimeZone;
    BeginChainXa(entry_);
}

int BackupToFilesRun::Connect() {
    const TConnection& source = run_.Task.SourceServer;
    PostGeneralLine(&target_, FormatLogText(L"Connecting to the source MySQL server (%s:%d)... ",
                                            {source.Host, std::to_wstring(source.Port)}));
    if (stop_.Requested()) return CancelRun(target_);
    const int connected = ConnectForRun(engine_, source, target_, errorText_, stop_);
    if (connected == 2) return Cancel();
    if (connected != 0) return -1;
    engine_.GetDumpSession().GetServerVersionText(serverVersion_);
    if (stop_.Requested()) return Cancel();
    const TTask& task = run_.Task;
    if (task.UseSQLCmd && task.UseSQLCmdBegin && RunBeforeScript(engine_, task.SQLCmdBegin, errorText_, target_) == 2)
        return Cancel();
    if (stop_.Requested()) return Cancel();
    return 0;
}

void BackupToFilesRun::SetUpSink() {
    // The header of every file, those the sink makes per database too, and the mail's body.
    sink_.ServerVersionText = serverVersion_;
    sink_.TimeCode = start_;
    sink_.BufferLimit = OptionBatchSize();
    sink_.StatementDelay = OptionStatementDelay();
    sink_.Writer.Task = owner_;
    sink_.Writer.Run = runId_;
    if (newChain_) {
        sink_.BackupKind = BackupType::Full;
        return;
    }
    const BackupType type = BackupTypeOf(entry_.BackupType);
    sink_.BackupKind = type;
    sink_.SetParentBackup(entry_.LastBackupName, type == BackupType::Incremental ? entry_.LastDate : entry_.Date);
    suffix_ = FragmentSuffix(type, entry_.BackupTimes);
}

int BackupToFilesRun::PlanOutput() {
    const TBackupFilesOptions& files = Files();
    if (files.DataToNew == 1) {
        const std::wstring& fixed = files.DataToSameFilePath;
        const std::size_t slash = fixed.find_last_of(L'/');
        realFolder_ = slash == std::wstring::npos ? std::wstring() : fixed.substr(0, slash + 1);
        name_ = slash == std::wstring::npos ? fixed : fixed.substr(slash + 1);
        if (!newChain_) name_ = InsertSuffix(name_, suffix_);
    } else {
        realFolder_ = WithSeparator(files.DataToNewPath);
        if (files.CreateNewFolderStoringFiles) {
            if (newChain_)
                sink_.FormatFileName(subfolder_, L"%DATE%_%TIME%", start_, 0);
            else
                subfolder_ = LastPathPart(entry_.BackupPath);
            if (!subfolder_.empty()) realFolder_ += subfolder_ + L"/";
        }
        perDatabaseFiles_ = files.SplitFileWith != 0 && newChain_;
        name_ = files.SplitFileWithNoNameFormat + (newChain_ ? std::wstring() : suffix_);
        if (!perDatabaseFiles_) {
            // A fragment of a set of one file per database is named after the database the set
            // is named after: without one, "%DATABASE%" alone named every such fragment
            // "_inc001.sql", and one task's fragment took the place of another's in the folder.
            if (!newChain_ && files.SplitFileWith != 0) sink_.DatabaseName = ChainDatabaseName();
            name_ = sink_.FormatFileNameNow(name_, 1);
            sink_.DatabaseName.clear();
        }
    }
    outputFolder_ = realFolder_;
    compress_ = files.UseCompress != 0;
    if (compress_) {
        // Staged in a folder of this run alone; the archive then goes to the real folder.
        if (!staging_.Create(L"backup", run_.Task.ID)) {
            engine_.Disconnect();
            PostErrorLine(&target_, &errorText_, L"Failed to create temporary file for compressing the file!");
            return -1;
        }
        outputFolder_ = staging_.Path();
    } else {
        madeSubfolder_ = newChain_ && !subfolder_.empty() && !FolderExists(realFolder_);
    }
    return 0;
}

std::wstring BackupToFilesRun::ChainDatabaseName() const {
    // The set's first file, or its archive, has the name of the database it holds first; once
    // every file was sent and removed, the newest name the chain recorded has one of its own.
    const std::wstring& named = entry_.FileList.empty() ? entry_.LastBackupName : entry_.FileList.front();
    return DatabaseInFileName(run_.Task, LastPathPart(named)).value_or(std::wstring());
}

int BackupToFilesRun::CreateOutput() {
    if (perDatabaseFiles_) {
        sink_.SetPerDatabaseOutput(outputFolder_, name_);
        return 0;
    }
    PostGeneralLine(&target_, FormatLogText(L"Creating file: %s.", {name_}));
    // No folder means no place to write: the file would land in the working folder.
    if (outputFolder_.empty() || name_.empty() || sink_.CreateOutputFile(outputFolder_, name_, serverVersion_, 1) != 1)
        return Fail(FormatLogText(L"Failed to create file: %s!", {ShortenPathForLog(realFolder_ + name_)}));
    return 0;
}

std::vector<std::wstring> BackupToFilesRun::FixedNames() const {
    if (Files().DataToNew != 1) return {};
    if (!compress_) return {realFolder_ + name_};
    std::wstring archiveName = sink_.FormatFileNameNow(name_, 0);
    SanitizeFileName(archiveName);
    return {realFolder_ + archiveName + ArchiveExtension()};
}

std::wstring BackupToFilesRun::ArchiveExtension() const {
    const TCompress& compress = Files().Compress;
    return compress.CompressFormat != 0 ? L".tar.gz" : compress.SelfExtracting ? L".exe" : L".zip";
}

int BackupToFilesRun::DumpFragment() {
    std::int64_t end = 0;
    if (engine_.GetDumpSession().GetServerTime(entry_.TimeZone, end) != 0 || end == 0) return 1;
    const std::int64_t begin =
        BackupTypeOf(entry_.BackupType) == BackupType::Incremental ? entry_.ServerLastDate : entry_.ServerDate;
    PostGeneralLine(&target_, FormatLogText(L"Backing up the incremental data between %s and %s.",
                                            {LogTimeText(begin), LogTimeText(end)}));
    NoteMissingConsistentPoint(Options(), target_);
    StartAtChainLogPosition(engine_.GetBinlogSession(), entry_);
    sink_.ChainXa().Carry(CarriedChainXa(entry_));
    const int result = engine_.DumpBinlog(begin, end, &sink_, 1, Options());
    if (result == 0) {
        entry_.ServerLastDate = end;
        KeepReachedLogPosition(engine_.GetBinlogSession(), entry_);
    } else if (CloseChainOfEndedXa(sink_.ChainXa(), entry_, target_, errorText_)) {
        ReplaceLastHistoryEntry(entry_, history_.Folder, history_.Path);
        // The fragment stopped where its chain ended: a failure, not a stop of the run.
        return 1;
    } else if (CloseChainOfPurgedLog(engine_.GetBinlogSession(), entry_, target_)) {
        ReplaceLastHistoryEntry(entry_, history_.Folder, history_.Path);
    }
    return result;
}

int BackupToFilesRun::DumpData() {
    PostGeneralLine(&target_, L"Backing up the selected databases and tables...");
    const std::size_t errorsBefore = errorText_.size();
    int result = 0;
    if (newChain_) {
        std::int64_t serverTime = 0;
        const bool wantsTime = BackupTypeOf(Options().BackupType) != BackupType::Full;
        result = engine_.Dump(wantsTime ? &serverTime : nullptr, perDatabaseFiles_ ? 1 : 0, &sink_, std::wstring(), 1,
                              Options());
        if (result == 0 && wantsTime) {
            entry_.ServerDate = entry_.ServerLastDate = serverTime;
            GetTimeZoneOffsetHours(entry_.TimeZone);
            if (!KeepConsistentLogPosition(engine_.GetDumpSession(), entry_, target_, errorText_)) result = 1;
            NoteMissingConsistentPoint(Options(), target_);
        }
    } else {
        result = DumpFragment();
    }
    if (sink_.Cancelled) stop_.Note();
    // A file the writer had to give up (it logged why) fails the run, even when the dump ended
    // with it; so does a connection lost after errors.
    if (result != 0 || sink_.Failed || (errorText_.size() > errorsBefore && !ConnectionSurvived())) {
        if (stop_.Requested()) return CancelAndCleanUp();
        return Fail(BackupFailureLine());
    }
    wentOnAfterErrors_ = ReportDumpErrors(target_, errorText_, errorsBefore);
    if (wentOnAfterErrors_) NoteFailedStep(L"the backup of the databases", errorsBefore);
    return 0;
}

bool BackupToFilesRun::ConnectionSurvived() { return engine_.Execute(std::string_view("DO 0"), 1, 0) == 0; }

std::wstring BackupToFilesRun::WriteFailureLine() const {
    const std::wstring& file = sink_.WriteErrorPath();
    std::wstring reason = sink_.WriteErrorText();
    if (!file.empty()) {
        // Archives are made in the scratch folder first: its disk is the one to free.
        const std::wstring scratch = ScratchFolder();
        const bool inScratch = !scratch.empty() && LiesInside(scratch, file);
        const std::wstring name = LastPathPart(file);
        reason = FormatLogText(
            inScratch ? L"Cannot write %s in the scratch folder %s, where the files are put "
                        L"together before they are archived: %s"
                      : L"Cannot write %s in the folder %s: %s",
            {name, ShortenPathForLog(inScratch ? scratch : file.substr(0, file.size() - name.size())), reason});
    }
    return WithWriteAdvice(WithReason(L"Failed to back up!", reason), sink_.WriteErrorNumber());
}

std::wstring BackupToFilesRun::BackupFailureLine() {
    // A file that could not be written is the reason, not the connection the dump then ended.
    if (!sink_.WriteErrorText().empty()) return WriteFailureLine();
    // Said once, for the whole run: nothing after the loss could be read, and nothing is kept.
    if (const std::wstring lost = LostConnectionReason(engine_.GetDumpSession()); !lost.empty())
        return FormatLogText(
            L"Failed to back up: the connection to the MySQL server was lost. %s No backup file of "
            L"this run was kept: the next run makes one, or Run Now once the server is back.",
            {lost});
    if (engine_.GetDumpSession().ConnectionAborted) return L"Failed to back up!";
    MYSQL* handle = engine_.GetHandle();
    const unsigned number = mysql_errno(handle);
    return number == 0 ? std::wstring(L"Failed to back up!")
                       : L"Failed to back up! " + ServerReason(number, mysql_error(handle));
}

std::wstring BackupToFilesRun::FixedBackupInTheWay() const {
    if (!wentOnAfterErrors_ || !newChain_ || Files().DataToNew != 1) return {};
    const std::wstring& fixed = Files().DataToSameFilePath;
    if (!compress_) {
        std::error_code error;
        if (!std::filesystem::exists(WideToPath(fixed), error)) return {};
        // A file that was cut short, or lacks objects itself, is no better than this run's.
        const BackupFileEnd end = CheckBackupFileEnd(fixed);
        return end != BackupFileEnd::Incomplete && end != BackupFileEnd::CutShort ? fixed : std::wstring();
    }
    // An archive's content is not looked into here: one the chain's check found damaged may still
    // hold a whole backup (or be whole under an earlier password), which this run's must not take
    // the place of either.
    for (const wchar_t* extension : {L".zip", L".exe", L".tar.gz"}) {
        const std::wstring archive = realFolder_ + name_ + extension;
        std::error_code error;
        if (std::filesystem::exists(WideToPath(archive), error)) return archive;
    }
    return {};
}

std::wstring BackupToFilesRun::KeptFixedBackupLine(const std::wstring& kept) const {
    std::error_code error;
    if (!damagedArchive_.empty() && std::filesystem::equivalent(WideToPath(kept), WideToPath(damagedArchive_), error))
        return FormatLogText(
            L"The archive %s of the backup chain %s. This run went on after errors, so "
            L"its backup was not kept in the archive's place, and the archive is kept as it was. "
            L"The next run without errors begins a new chain there, or Run Now once the errors "
            L"are mended.",
            {ShortenPathForLog(damagedArchive_), archiveDamage_});
    return FormatLogText(
        L"The backup is incomplete and does not replace the complete backup in %s, which is kept as "
        L"it was. The next run without errors replaces it, or Run Now once the errors are mended.",
        {ShortenPathForLog(kept)});
}

std::wstring BackupToFilesRun::TakenNewFileName() const {
    if (!wentOnAfterErrors_ || Files().DataToNew != 0 || compress_) return {};
    std::vector<std::wstring> created;
    sink_.GetOutputFiles(created);
    for (const std::wstring& file : created) {
        std::error_code error;
        if (std::filesystem::exists(WideToPath(file), error)) return file;
    }
    return {};
}

int BackupToFilesRun::FinishOutput() {
    // What the run's errors left out is named where a restore reads the file, when the dump's
    // failures did not name it already.
    if (wentOnAfterErrors_) sink_.NoteIncomplete(L"objects named in the run's errors");
    // A buffer that cannot be written leaves a file without its last statements.
    if (sink_.CloseOutputFile() != 1) return Fail(WriteFailureLine());
    if (!newChain_) KeepChainXa(sink_.ChainXa().State(), entry_);
    if (const std::wstring kept = FixedBackupInTheWay(); !kept.empty()) return Fail(KeptFixedBackupLine(kept));
    if (const std::wstring taken = TakenNewFileName(); !taken.empty())
        return Fail(
            FormatLogText(L"The file %s of an earlier run has this run's name (both began in the same "
                          L"second): this run does not replace it, and the earlier backup is kept as it was.",
                          {ShortenPathForLog(taken)}));
    if (stop_.Requested()) return CancelAndCleanUp();
    const TTask& task = run_.Task;
    if (task.UseSQLCmd && task.UseSQLCmdEnd && RunAfterScript(engine_, task.SQLCmdEnd, errorText_, target_) == 2)
        return CancelAndCleanUp();
    engine_.Disconnect();
    if (!compress_) {
        // Only now are the names of a set of one file per database known.
        std::vector<std::wstring> names;
        sink_.GetOutputFiles(names);
        if (const std::wstring foreign = ForeignFileInTheWay(names); !foreign.empty()) return Fail(foreign);
    }
    if (!StartCommit()) return -1;
    // The files are whole and on disk: now they take their names, replacing a fixed file's
    // previous content only at this point. Staged files only go into an archive, which then
    // takes its name in the run's commit.
    if (!compress_) sink_.JoinCommit(commit_);
    if (sink_.CommitOutputFiles() != 1) return Fail(WriteFailureLine());

    entry_.LastDate = start_;
    std::vector<std::wstring> created;
    sink_.GetOutputFiles(created);
    if (created.empty()) return Fail(L"Failed to back up!");
    // A differential fragment always continues the full backup, which stays the parent.
    if (newChain_ || BackupTypeOf(entry_.BackupType) != BackupType::Differential)
        entry_.LastBackupName = LastPathPart(created.back());
    return 0;
}

void BackupToFilesRun::CleanUpPartialOutput() {
    // The names first, so that another run's file at a name this run wrote is reported.
    ReportPutBack({}, {}, commit_.RollBack().LeftAlone);
    sink_.DeleteOutputFiles();
    if (compress_) {
        staging_.Remove();
        return;
    }
    if (madeSubfolder_) {
        // Only an empty folder goes: nothing but this run's files was ever in it.
        std::error_code error;
        std::filesystem::remove(WideToPath(realFolder_.substr(0, realFolder_.size() - 1)), error);
    }
}

int BackupToFilesRun::Run() {
    errorText_.clear();
    if (const int prepared = PrepareChain(); prepared != 0) return prepared;
    RemoveAbandonedFiles();
    RemoveExpiredLeftovers();
    const TaskStopScope stopScope(item_, engine_.GetStopper());
    if (const int connected = Connect(); connected != 0) return connected;
    SetUpSink();
    if (PlanOutput() != 0) return -1;
    // A fixed name is known before the dump: nothing is written when it is another's.
    if (const std::wstring foreign = ForeignFileInTheWay(FixedNames()); !foreign.empty()) return Fail(foreign);
    if (CreateOutput() != 0) return -1;
    if (const int dumped = DumpData(); dumped != 0) return dumped;
    if (const int finished = FinishOutput(); finished != 0) return finished;
    if (const int compressed = Compress(); compressed != 0) return compressed;
    // From here the backup is whole, on disk and under its names: a stop ends its delivery,
    // yet the backup is recorded, so that nothing of it is left behind unlisted.
    const int delivered = stop_.Requested() ? CancelRun(target_) : Deliver();
    if (delivered != 0) entry_.FileList.insert(entry_.FileList.end(), runFiles_.begin(), runFiles_.end());
    if (!Record()) {
        // Not listed, so not kept: the names get back the files of the run before.
        CleanUpPartialOutput();
        return -1;
    }
    commit_.Drop();
    RemoveReplacedChain();
    if (delivered != 0) return delivered;
    if (stop_.Requested()) return CancelRun(target_);
    KeepNewestChains();
    // The files are kept and recorded, yet the run is not a clean one.
    return wentOnAfterErrors_ ? -1 : 0;
}

}  // namespace tw

int RunBackupToFilesTask(std::wstring& errorText, CTaskManager& /*manager*/, CTaskListItem& item) {
    tw::BackupToFilesRun run(errorText, item);
    return run.Run();
}
