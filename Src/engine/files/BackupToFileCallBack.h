// The receiver that turns a dump into backup files: each file starts with the backup-file
// header, statements are written directly or through a buffer, the output is one file or one
// per database, statements of unselected objects are dropped from incremental and
// differential runs, the dump's events become run-log lines and its steps the task's progress.
//
// Files are created only inside the output folder, under a name that passed the file-name
// sanitiser, never through a link, and never over a file this run already made.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/OptionsRecords.h"
#include "core/TaskRecord.h"
#include "engine/dump/DumpReportLog.h"
#include "engine/files/DumpReportReceiver.h"
#include "engine/script/SqlScriptParser.h"
#include "platform/UniqueFd.h"

class CBackupToFileCallBack : public CDumpReportReceiver {
public:
    CBackupToFileCallBack(std::wstring* errorText, CTaskListItem* item, TLogEntry* logEntry);
    CBackupToFileCallBack(const CBackupToFileCallBack&) = delete;
    CBackupToFileCallBack& operator=(const CBackupToFileCallBack&) = delete;

    int OnSqlText(std::string text) override;
    int OnProgress(int kind, int n) override;
    // An incremental or differential run keeps the rows of selected tables only.
    bool TakesRowsOf(const std::string& database, const std::string& table) override;

    void SetParentBackup(const std::wstring& behindFile, std::int64_t behindTimeCode);
    void SetPerDatabaseOutput(const std::wstring& folder, const std::wstring& fileNamePattern);
    // 1 when the file is open and its header written, 0 otherwise. The name is made a bare
    // file name by the sanitiser; a name this run already used gets "_2", "_3"... before its
    // extension.
    int CreateOutputFile(const std::wstring& folder, const std::wstring& fileName, const std::wstring& serverVersion,
                         int singleFile);
    // 1, or 0 when the pending buffer could not be written (the file then stays open).
    int CloseOutputFile();
    int DeleteOutputFiles();
    std::wstring GetOutputFiles(std::vector<std::wstring>& files) const;

    // Header and names (BackupFileHeader.cpp).
    void FormatFileName(std::wstring& out, const std::wstring& pattern, std::int64_t time, int addExtension) const;
    std::wstring FormatFileNameNow(const std::wstring& pattern, int addExtension) const;
    void BuildHeader(std::wstring& out, int useLineTerminator, int withTimeCodes) const;
    int WriteHeader();

    CTaskListItem* Item;
    TLogEntry* LogEntry;
    std::wstring* ErrorText;
    tw::UniqueFd OutFile;
    int TotalSteps = 0;
    int DoneSteps = 0;
    std::wstring DatabaseName;
    std::wstring ObjectName;
    std::wstring LineTerminator;
    std::wstring ServerVersionText;
    std::wstring OutputFolder;
    std::wstring FileNamePattern;
    std::wstring FileName;
    int SingleFile = 1;
    std::string Buffer;
    int BufferLimit = 0;
    int BufferedCount = 0;
    int FileOpen = 0;
    std::vector<std::wstring> CreatedFiles;
    int Failed = 0;
    int LastPercent = 0;
    std::int64_t TimeCode = 0;
    std::int64_t BehindTimeCode = 0;
    std::wstring BehindFile;
    int BackupKind = 0;
    CSqlScriptParser Parser;

private:
    // What the writer needs of the task, copied once under the task-table lock.
    struct TaskView {
        std::wstring Name;
        std::wstring Host;
        int Port = 0;
        TBackupOptions Options;
    };

    int WriteStatement(const std::string& text);
    int FlushBuffer();
    // 1, or 0 after the error line (the buffer could not be written).
    int FlushOrReport();
    // 1, or 0 after the error line (no memory for the text).
    int AppendToBuffer(const std::string& text);
    // The error line of text that could not be written; 0.
    int ReportWriteFailure(const std::string& text);
    void OpenDatabaseFile();
    void EndDatabaseFile();
    // Closes the file without writing what the buffer holds; the file still counts as created.
    void AbandonOutputFile();
    void ResetParser();
    // A name no file of this run has, in the folder given.
    std::wstring UnusedName(const std::wstring& folder, const std::wstring& name) const;
    void LogFailure(int code, const std::wstring& text) override;
    void LogEvent(int code, const std::wstring& text) override;
    tw::DumpReportLog ReportLog() const;

    TaskView task_;
    std::wstring currentPath_;  // the open file's full path
};
