// The receiver that turns a dump into backup files: each file starts with the backup-file
// header, statements are written directly or through a buffer, the output is one file or one
// per database, statements of unselected objects are dropped from incremental and
// differential runs, the dump's events become run-log lines and its steps the task's progress.
//
// Files are created only inside the output folder, under a name that passed the file-name
// sanitiser, never through a link, and never over a file this run already made.
//
// A file is written under a temporary name beside its own and ends with the completion line
// that its header names. Closing it writes that line and puts the file on disk; only
// CommitOutputFiles, once the run succeeded, gives the files their names (replacing a file of
// an earlier run there). Until then a failed or stopped run leaves nothing under a backup's
// name, and DeleteOutputFiles removes whatever the run wrote.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "core/files/AtomicFile.h"
#include "core/files/ReplacingCommit.h"
#include "core/records/BackupKinds.h"
#include "core/records/OptionsRecords.h"
#include "core/records/TaskRecord.h"
#include "core/text/TimeSource.h"
#include "engine/files/BackupFileHeader.h"
#include "engine/files/ChosenNames.h"
#include "engine/files/DumpReportLog.h"
#include "engine/files/DumpReportReceiver.h"
#include "engine/files/EmptyXaHold.h"
#include "engine/script/SqlScriptParser.h"

class CBackupToFileCallBack : public CDumpReportReceiver {
public:
    CBackupToFileCallBack(std::wstring* errorText, CTaskListItem* item, TLogEntry* logEntry);
    CBackupToFileCallBack(const CBackupToFileCallBack&) = delete;
    CBackupToFileCallBack& operator=(const CBackupToFileCallBack&) = delete;

    int OnSqlText(std::string text) override;
    int OnSqlTextInPlace(std::string& text) override;
    int OnLogStatementText(std::string text, const std::string* defaultDatabase) override;
    int OnProgress(int kind, int n) override;
    // An incremental or differential run keeps the rows of selected tables only.
    bool TakesRowsOf(const std::string& database, const std::string& table) override;
    // Its statements, rows and catalogue match names as the source does.
    void FollowServerNames(tw::NameCase names, const tw::ServerNameFolder& fold) override;
    void OnLogStatementCharset(const std::string& characterSet) override { chosen_.StatementCharset(characterSet); }
    std::string ChainEndReason() const override { return chainEndReason_; }

    void SetParentBackup(const std::wstring& behindFile, std::int64_t behindTimeCode);
    void SetPerDatabaseOutput(const std::wstring& folder, const std::wstring& fileNamePattern);
    // 1 when the file is open and its header written, 0 otherwise. The name is made a bare
    // file name by the sanitiser; a name this run already used gets "_2", "_3"... before its
    // extension.
    int CreateOutputFile(const std::wstring& folder, const std::wstring& fileName, const std::wstring& serverVersion,
                         int singleFile);
    // Writes what the buffer holds and the completion line, and puts the file on disk. 1, or 0
    // when the buffer could not be written (the file then stays open) or the file could not be
    // finished (it is then given up: WriteErrorText says why).
    int CloseOutputFile();
    // Gives every closed file its name, all or none. A file of an earlier run under one of the
    // names is kept aside until DropReplacedFiles: the run's history entry is not written yet.
    // 1, or 0 (WriteErrorText says why): then every name holds what it held before, and the
    // run's files stay for DeleteOutputFiles.
    int CommitOutputFiles();
    // Makes the names part of the run's commit, which the run drops or rolls back as a whole
    // (the writer's own commit otherwise). The commit must outlive the writer's use of it.
    void JoinCommit(tw::ReplacingCommit& commit) { commit_ = &commit; }
    // Once the run is recorded: removes the files of earlier runs that the commit replaced.
    void DropReplacedFiles();
    // Removes every file of the run: the open one without writing more to it, the closed ones,
    // and the committed ones, whose names get back the files they replaced.
    int DeleteOutputFiles();
    // Names what the file being written lacks (the run went on after errors) when the dump's
    // failures named nothing themselves.
    void NoteIncomplete(const std::wstring& what);
    std::wstring GetOutputFiles(std::vector<std::wstring>& files) const;
    // The system's reason of the last write, flush or rename that failed; empty when none did.
    std::wstring WriteErrorText() const;
    // Its errno (0 when none failed), and the file it failed on (its name, not the temporary one
    // it is written under; empty when no file was concerned).
    int WriteErrorNumber() const { return writeError_; }
    const std::wstring& WriteErrorPath() const { return writeErrorPath_; }
    // The path the open file is being written to (its temporary name), empty when none is open.
    std::wstring WritingPath() const;

    // Header and names (BackupFileHeader.cpp).
    void FormatFileName(std::wstring& out, const std::wstring& pattern, std::int64_t time, int addExtension) const;
    std::wstring FormatFileNameNow(const std::wstring& pattern, int addExtension) const;
    void BuildHeader(std::wstring& out, int useLineTerminator, int withTimeCodes) const;
    int WriteHeader();
    // The line that ends every file of the run, as the header names it.
    std::wstring CompletionLine() const;
    // What follows the completion line on its line in a file that lacks objects: the mark and
    // the objects whose dump failed. Empty for a whole file.
    std::string IncompleteMark() const;

    // The XA transactions of the fragment's chain: carried in once its file is open, read back
    // once it is closed, for the next run.
    tw::EmptyXaHold& ChainXa() { return xaHold_; }

    // Receives the server's reason of the failure reported next.
    void OnFailureReason(unsigned number, const std::string& message) override;

    CTaskListItem* Item;
    TLogEntry* LogEntry;
    std::wstring* ErrorText;
    tw::DurableFile OutFile;
    int TotalSteps = 0;
    int DoneSteps = 0;
    std::wstring DatabaseName;
    // The database of the first file of a backup in one file per database, once it is made.
    std::wstring FirstDatabaseName;
    std::wstring ObjectName;
    std::wstring LineTerminator;
    std::wstring ServerVersionText;
    std::wstring OutputFolder;
    std::wstring FileNamePattern;
    std::wstring FileName;
    int SingleFile = 1;
    // The files of a backup in one file per database, as the dump tells it before the first; 0
    // when it did not.
    int FileCount = 0;
    std::string Buffer;
    int BufferLimit = 0;
    // Milliseconds to pause before each statement taken (the options' Delay; 0: none).
    int StatementDelay = 0;
    int BufferedCount = 0;
    int FileOpen = 0;
    std::vector<std::wstring> CreatedFiles;
    int Failed = 0;
    int LastPercent = 0;
    std::int64_t TimeCode = 0;
    // The clock of the names and of the header's time line: the run's.
    tw::TimeSource Now = tw::SystemClock();
    std::int64_t BehindTimeCode = 0;
    std::wstring BehindFile;
    BackupType BackupKind = BackupType::Full;
    // Whose the files are (see BackupFileHeader.h); the task's name is the writer's own. No
    // identity: no such header line.
    tw::BackupFileWriter Writer;
    CSqlScriptParser Parser;

private:
    // Writes or buffers a statement that passed the filter: nonzero to go on.
    int Keep(const std::string& text);
    // A fragment's statement after the choice of objects: kept (`leftOut` false) or not; an
    // XA transaction of which nothing is kept leaves nothing (EmptyXaHold).
    int Chosen(const std::string& text, bool leftOut);
    tw::EmptyXaHold xaHold_;
    // The task's choice, matched with the log's names as the source matches them.
    tw::ChosenNames chosen_;
    // Why the statement last judged ends the chain.
    std::string chainEndReason_;
    // What the writer needs of the task, copied once under the task-table lock.
    struct TaskView {
        std::wstring Name;
        std::wstring Host;
        int Port = 0;
        TBackupOptions Options;
    };

    int WriteStatement(const std::string& text);
    int FlushBuffer();
    // Writes the completion line and puts the file on disk; false when either failed.
    bool FinishFile();
    // Notes the system's reason of a failed write of `path` (the open file when none is given).
    void NoteWriteError(int error, const std::wstring& path = {});
    // 1, or 0 after the error line (the buffer could not be written).
    int FlushOrReport();
    // 1, or 0 after the error line (no memory for the text).
    int AppendToBuffer(const std::string& text);
    // The error line of text that could not be written; 0.
    int ReportWriteFailure(const std::string& text);
    void OpenDatabaseFile();
    void EndDatabaseFile();
    // Gives the open file up: nothing more is written to it and it is removed.
    void AbandonOutputFile();
    void ResetParser();
    // A name no file of this run has, in the folder given.
    std::wstring UnusedName(const std::wstring& folder, const std::wstring& name) const;
    void LogFailure(int code, const std::wstring& text) override;
    // How the file's completion line names what a failure left out.
    std::wstring FailedObjectName(int code, const std::wstring& text) const;
    void LogEvent(int code, const std::wstring& text) override;
    tw::DumpReportLog ReportLog() const;

    TaskView task_;
    std::wstring currentPath_;  // the open file's full path (its name once committed)
    // Closed files waiting for CommitOutputFiles, in order of closing.
    std::vector<tw::DurableFile> closed_;
    // The files that have their names, with the files of earlier runs they replaced.
    tw::ReplacingCommit ownCommit_;
    tw::ReplacingCommit* commit_ = &ownCommit_;
    // What the file being written lacks: the objects whose dump failed, in order.
    std::vector<std::wstring> missing_;
    int writeError_ = 0;           // errno of the last failed write, flush or rename
    std::wstring writeErrorPath_;  // the file it failed on
    std::wstring failureReason_;   // the server's reason of the next failure report
    bool databaseFailed_ = false;  // a failure was reported inside the current database
};
