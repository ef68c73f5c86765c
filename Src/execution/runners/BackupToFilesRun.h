// One run of a backup to SQL files, step by step (see BackupToFilesRunner.h). The dump side
// lives in BackupToFilesRunner.cpp, the delivery side (archive, upload, mail, deletion,
// retention) in BackupFilesDelivery.cpp.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/files/ReplacingCommit.h"
#include "core/records/OptionsRecords.h"
#include "core/records/TaskRecord.h"
#include "core/text/TimeSource.h"
#include "engine/dump/MySQLEngine.h"
#include "engine/files/BackupToFileCallBack.h"
#include "execution/runners/RunnerSupport.h"

class CArchiveBuilder;

namespace tw {

class BackupToFilesRun {
public:
    // The run takes its start, the names of its folder and files and its files' header time from
    // `now`.
    BackupToFilesRun(std::wstring& errorText, CTaskListItem& item, TimeSource now = SystemClock());
    BackupToFilesRun(const BackupToFilesRun&) = delete;
    BackupToFilesRun& operator=(const BackupToFilesRun&) = delete;

    int Run();

private:
    // Dump side.
    // Whether the run goes on with its chain or begins a new one: 0, -1 (after the error line),
    // or 2 when a stop came.
    int PrepareChain();
    // Finishes the commit of a run of this task that ended between its commit and its history
    // entry, and says what it did. False (after the error line) when that cannot be done now.
    bool ResumeCommit();
    std::wstring UndecidedCommitLine(const ReplacingCommit::Resumption& resumed) const;
    // Names the files a put-back gave back, removed or left to another run.
    void ReportPutBack(const std::vector<std::pair<std::filesystem::path, std::filesystem::path>>& putBack,
                       const std::vector<std::filesystem::path>& removed,
                       const std::vector<std::pair<std::filesystem::path, std::filesystem::path>>& leftAlone);
    // Starts the journal of this run's commit. False (after the error line and the clean-up).
    bool StartCommit();
    std::filesystem::path CommitJournal() const;
    // Removes the unfinished files of the task's own names in its backup folder (and the run
    // folders directly below it) that no running write holds.
    void RemoveAbandonedFiles();
    bool ContinuesChain() const;
    // Whether every file of the chain to continue is there and whole; when one is not, says which.
    bool ChainFilesWhole();
    // Whether this run adds its files to the archive that keeps the chain it continues.
    bool AddsToChainArchive() const;
    // Before a run adds to it: whether the chain's archive reads whole (when it does not, says
    // why). Cancelled when a stop came meanwhile.
    enum class ArchiveCheck { Whole, Damaged, Unreadable, Cancelled };
    ArchiveCheck ChainArchiveWhole();
    void StartNewChain();
    int Connect();
    void SetUpSink();
    int PlanOutput();
    // The database a fragment of a set of one file per database is named after: the one the
    // set's files name first, read back from their names through the name pattern.
    std::wstring ChainDatabaseName() const;
    int CreateOutput();
    int DumpData();
    int DumpFragment();
    int FinishOutput();
    // The fixed-name file or archive this run, which went on after errors, would take the place
    // of and must not: a complete file, or any archive of that name. Empty when there is none.
    std::wstring FixedBackupInTheWay() const;
    // Why `kept` stays as it was and this run is not kept: what it is, and what makes a backup
    // in its place.
    std::wstring KeptFixedBackupLine(const std::wstring& kept) const;
    // A run that went on after errors never takes the name of a new file already there (a run
    // that began in the same second as the one before it): the first such path, or empty.
    std::wstring TakenNewFileName() const;
    // Whether the connection still answers after a dump that went on after errors: a server
    // that went away cut the dump short, so its files are not a backup.
    bool ConnectionSurvived();
    // "Failed to back up!" with the server's reason when the connection holds one.
    std::wstring BackupFailureLine();
    // "Failed to back up!" for a file the sink could not write: the file, its folder, the
    // system's reason and what to do.
    std::wstring WriteFailureLine() const;
    void CleanUpPartialOutput();
    int Cancel();
    int CancelAndCleanUp();
    int Fail(const std::wstring& line);

    // Delivery side.
    int Compress();
    // 0 written, -1 failed (the builder says why), -2 refused (after the error line).
    int WriteArchive(CArchiveBuilder& builder, std::wstring& archivePath);
    int Deliver();
    // 0 all files sent, 1 a connection or a file failed, 2 cancelled.
    int Upload(const std::vector<std::wstring>& files);
    // 0 sent, 1 failed. A run that failed in a step before says so in the mail's subject and
    // first line: the step and its error lines.
    int Mail(const std::vector<std::wstring>& files);
    // Keeps the first step of the run that failed, with the error lines it posted since
    // `errorsBefore` (the length of the error text before the step).
    void NoteFailedStep(const std::wstring& step, std::size_t errorsBefore);
    void DeleteSentFiles(std::vector<std::wstring>& files, bool fromEntry);
    // Deletes one of this task's own backup files (see TaskBackupFiles.h); anything else is
    // refused and logged. False when nothing was deleted.
    bool RemoveFile(const std::wstring& path);
    void ReportRefusedDelete(const std::wstring& path);
    // The task's backup folder and the scratch folder, with their links resolved: where the
    // unfinished writes of an ended run lie.
    std::vector<std::filesystem::path> DeletableFolders() const;
    // Ownership (BackupOwnership.cpp).
    // Takes the task's identity and gives the run its own. False after the error line.
    bool TakeIdentity();
    // Why the file at `path`, which this run is about to give its own file or archive, must
    // keep what it holds: another task's backup, or a file this task's history does not record.
    // Empty when there is nothing there or it is this task's.
    std::wstring ForeignFileLine(const std::wstring& path) const;
    // The names of a fixed-name run's file or archive; none in new-files mode.
    std::vector<std::wstring> FixedNames() const;
    std::wstring ArchiveExtension() const;
    // The first line of ForeignFileLine of the files this run is about to take the names of.
    std::wstring ForeignFileInTheWay(const std::vector<std::wstring>& paths) const;
    // Why a file of the chain is not the one the chain recorded; empty when it is (or says
    // nothing of whose it is, as files written before did not).
    std::wstring ChainFileNotRecorded(const std::optional<BackupFileWriter>& writer) const;
    // Writes the run's entry; false (after the error line) when the history could not be written.
    bool Record();
    // The files of the chain a fixed file replaced, once the new one is recorded.
    void RemoveReplacedChain();
    // Removes each of `files` that the run's own files do not hold (one of them may have taken an
    // older file's name).
    void RemoveFilesNotInRun(const std::vector<std::wstring>& files);
    // Deletes files whose history entries are gone (see BackupExpiry.h); the number deleted.
    int DeleteDueFiles(const std::vector<std::wstring>& files);
    // The files that an earlier removal of expired entries left due.
    void RemoveExpiredLeftovers();
    void KeepNewestChains();

    const TBackupFilesOptions& Files() const { return run_.Task.BackupFilesOptions; }
    const TBackupOptions& Options() const { return run_.Task.BackupOptions; }

    std::wstring& errorText_;
    CTaskListItem& item_;
    RunTask run_;
    TLogEntry& target_;
    RunStop stop_;
    TimeSource now_;
    std::int64_t start_ = 0;
    HistoryFiles history_;
    TBackupHistoryEntry entry_;
    bool newChain_ = true;
    std::wstring suffix_;
    CMySQLEngine engine_;
    CBackupToFileCallBack sink_;
    std::wstring serverVersion_;
    bool compress_ = false;
    bool perDatabaseFiles_ = false;
    RunScratchFolder staging_;
    std::wstring realFolder_;    // where the files (or the archive) of this run end up
    std::wstring outputFolder_;  // where the sink writes: the staging folder or realFolder_
    std::wstring name_;
    std::wstring subfolder_;
    bool madeSubfolder_ = false;
    bool wentOnAfterErrors_ = false;  // the dump logged errors and went on
    // The first step that failed while the run went on, and its error lines; empty while none did.
    std::wstring failedStep_;
    std::wstring stepFailure_;
    std::vector<std::wstring> runFiles_;
    // The names this run gives its files and archives, all or none.
    ReplacingCommit commit_;
    // The files of the previous chain of a fixed file: they go once the new file is in place.
    std::vector<std::wstring> replacedChain_;
    // The chain's archive that the check found it cannot go on in, and what is wrong with it
    // ("is damaged: ..."); empty when it was whole.
    std::wstring damagedArchive_;
    std::wstring archiveDamage_;
    // Whose the run's files are (see stores/TaskOwner.h).
    std::wstring owner_;
    std::wstring runId_;
};

}  // namespace tw
