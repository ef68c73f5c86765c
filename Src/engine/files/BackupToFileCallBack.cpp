#include "engine/files/BackupToFileCallBack.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <new>
#include <string_view>
#include <utility>

#include "core/program/LogQueue.h"
#include "core/program/TaskTable.h"
#include "core/text/TextHelpers.h"
#include "engine/files/LogStatementJudge.h"
#include "engine/files/ReceiverHelpers.h"
#include "platform/FolderCreation.h"
#include "platform/PathText.h"
#include "platform/TextCodec.h"

namespace {

// Without a statement count to buffer, statements gather up to about this many bytes before a
// write: thousands of short row statements would otherwise cost a system call each. A statement
// of half of it or more goes out by itself rather than through another copy.
constexpr std::size_t kWriteBufferBytes = std::size_t{1} << 20;
constexpr std::size_t kDirectWriteBytes = kWriteBufferBytes / 2;

}  // namespace

using tw::FormatLogText;

CBackupToFileCallBack::CBackupToFileCallBack(std::wstring* errorText, CTaskListItem* item, TLogEntry* logEntry)
    : Item(item), LogEntry(logEntry), ErrorText(errorText) {
    if (item) {
        const auto lock = tw::LockTaskTable();
        task_.Name = item->Task.Name;
        task_.Host = item->Task.SourceServer.Host;
        task_.Port = item->Task.SourceServer.Port;
        task_.Options = item->Task.BackupOptions;
        Writer.TaskName = item->Task.Name;
    }
    LineTerminator = tw::TaskLineTerminator(task_.Options.AdvancedSettings);
}

void CBackupToFileCallBack::SetParentBackup(const std::wstring& behindFile, std::int64_t behindTimeCode) {
    BehindFile = behindFile;
    BehindTimeCode = behindTimeCode;
}

void CBackupToFileCallBack::SetPerDatabaseOutput(const std::wstring& folder, const std::wstring& fileNamePattern) {
    OutputFolder = folder;
    FileNamePattern = fileNamePattern;
    SingleFile = 0;
}

void CBackupToFileCallBack::ResetParser() {
    Parser.ClearCatalogue();
    Parser.Reset();
    xaHold_.Clear();
}

std::wstring CBackupToFileCallBack::UnusedName(const std::wstring& folder, const std::wstring& name) const {
    const auto taken = [&](const std::wstring& candidate) {
        return std::find(CreatedFiles.begin(), CreatedFiles.end(), folder + L"/" + candidate) != CreatedFiles.end();
    };
    if (!taken(name)) return name;
    const size_t dot = name.find_last_of(L'.');
    const std::wstring stem = (dot == std::wstring::npos || dot == 0) ? name : name.substr(0, dot);
    const std::wstring extension = stem.size() == name.size() ? std::wstring() : name.substr(dot);
    for (int n = 2;; ++n) {
        const std::wstring candidate = stem + L"_" + std::to_wstring(n) + extension;
        if (!taken(candidate)) return candidate;
    }
}

int CBackupToFileCallBack::CreateOutputFile(const std::wstring& folder, const std::wstring& fileName,
                                            const std::wstring& serverVersion, int singleFile) {
    // One file at a time: a file still open here would otherwise receive no more text and
    // never be listed.
    if (FileOpen && CloseOutputFile() == 0) return 0;
    OutputFolder = folder;
    if (singleFile == 1) SingleFile = 1;

    std::wstring base = folder;
    while (base.size() > 1 && base.back() == L'/') base.pop_back();
    if (!tw::FolderCreationSucceeded(tw::CreatePrivateFolderTree(tw::WideToPath(base)))) return 0;

    // The name may come from a database or host name: it must stay one file in this folder.
    std::wstring name = fileName;
    SanitizeFileName(name);
    if (name.empty()) return 0;
    name = UnusedName(base, name);
    FileName = name;
    const std::wstring path = base + L"/" + name;

    // Written beside the file of that name (a file of an earlier run, which CommitOutputFiles
    // replaces): a link there is never followed, and the file has its name only once whole.
    if (!OutFile.Create(tw::WideToPath(path))) {
        NoteWriteError(OutFile.Error(), path);
        return 0;
    }
    currentPath_ = path;
    FileOpen = 1;
    xaHold_.Forget();

    ResetParser();
    ServerVersionText = serverVersion;
    if (WriteHeader() != 1 || AppendTextToFile(OutFile.fd(), LineTerminator) != 0 ||
        AppendTextToFile(OutFile.fd(), LineTerminator) != 0) {
        NoteWriteError(errno);
        AbandonOutputFile();
        return 0;
    }
    return 1;
}

void CBackupToFileCallBack::NoteWriteError(int error, const std::wstring& path) {
    writeError_ = error != 0 ? error : EIO;
    writeErrorPath_ = path.empty() ? currentPath_ : path;
}

std::wstring CBackupToFileCallBack::WriteErrorText() const {
    return writeError_ == 0 ? std::wstring() : tw::SystemErrorText(writeError_);
}

std::wstring CBackupToFileCallBack::WritingPath() const {
    return FileOpen ? tw::PathToWide(OutFile.TemporaryPath()) : std::wstring();
}

int CBackupToFileCallBack::FlushBuffer() {
    if (!Buffer.empty()) {
        if (!OutFile.Write(Buffer)) {
            NoteWriteError(OutFile.Error());
            return 0;
        }
    }
    Buffer.clear();
    BufferedCount = 0;
    return 1;
}

bool CBackupToFileCallBack::FinishFile() {
    errno = 0;
    if (AppendTextToFile(OutFile.fd(),
                         tw::WideToCp437(CompletionLine()) + IncompleteMark() + tw::WideToCp437(LineTerminator)) != 0) {
        NoteWriteError(errno);
        return false;
    }
    if (!OutFile.Finish()) {
        NoteWriteError(OutFile.Error());
        return false;
    }
    return true;
}

int CBackupToFileCallBack::CloseOutputFile() {
    if (!FileOpen) return 1;
    if (xaHold_.Flush([this](const std::string& kept) { return Keep(kept); }) == 0) return 0;
    if (FlushBuffer() == 0) return 0;
    if (!FinishFile()) {
        AbandonOutputFile();
        return 0;
    }
    FileOpen = 0;
    ResetParser();
    missing_.clear();
    CreatedFiles.push_back(currentPath_);
    closed_.push_back(std::move(OutFile));
    return 1;
}

void CBackupToFileCallBack::NoteIncomplete(const std::wstring& what) {
    if (missing_.empty()) missing_.push_back(what);
}

int CBackupToFileCallBack::CommitOutputFiles() {
    // Every file is on disk before any name changes: a failure to finish one changes nothing.
    for (tw::DurableFile& file : closed_) {
        if (!file.Finish()) {
            NoteWriteError(file.Error(), tw::PathToWide(file.Target()));
            return 0;
        }
    }
    const auto fail = [this](int error, const std::filesystem::path& target) {
        NoteWriteError(error, tw::PathToWide(target));
        commit_->RollBack();
        return 0;
    };
    for (tw::DurableFile& file : closed_)
        if (!commit_->Put(file)) return fail(errno, file.Target());
    // A name whose folder could not be flushed may not survive a crash: the commit is undone, so
    // that no file is left that the history neither lists nor the run removes.
    if (const int error = commit_->SyncFolders(); error != 0) return fail(error, {});
    closed_.clear();
    return 1;
}

void CBackupToFileCallBack::DropReplacedFiles() { commit_->Drop(); }

void CBackupToFileCallBack::AbandonOutputFile() {
    if (!FileOpen) return;
    Buffer.clear();
    BufferedCount = 0;
    FileOpen = 0;
    OutFile.Discard();
    ResetParser();
}

int CBackupToFileCallBack::DeleteOutputFiles() {
    AbandonOutputFile();
    // The files not yet committed go with their temporary names; the committed ones give their
    // names back to the files they replaced.
    closed_.clear();
    commit_->RollBack();
    CreatedFiles.clear();
    missing_.clear();
    return 1;
}

std::wstring CBackupToFileCallBack::GetOutputFiles(std::vector<std::wstring>& files) const {
    files = CreatedFiles;
    return OutputFolder;
}

int CBackupToFileCallBack::WriteStatement(const std::string& text) {
    if (!OutFile.IsOpen()) return -1;  // no open file: the text would be lost without a word
    if (OutFile.Write(text)) return 0;
    NoteWriteError(OutFile.Error());
    return -1;
}

int CBackupToFileCallBack::OnSqlText(std::string text) { return OnSqlTextInPlace(text); }

int CBackupToFileCallBack::OnSqlTextInPlace(std::string& text) {
    if (Failed) return 0;
    if (tw::StopSeen(Cancelled)) return 0;
    tw::PauseBetweenStatements(StatementDelay);
    if (BackupKind == BackupType::Full) return Keep(text);
    return Chosen(text, tw::IsStatementFilteredOut(Parser, text, task_.Options, 1));
}

int CBackupToFileCallBack::OnLogStatementText(std::string text, const std::string* defaultDatabase) {
    if (Failed) return 0;
    if (tw::StopSeen(Cancelled)) return 0;
    tw::PauseBetweenStatements(StatementDelay);
    if (BackupKind == BackupType::Full) return Keep(text);
    tw::LogJudgement judged = tw::JudgeLogStatement(Parser, text, defaultDatabase, chosen_);
    if (judged.verdict == tw::LogVerdict::EndChain) {
        chainEndReason_ = std::move(judged.reason);
        return kLogStatementEndsChain;
    }
    return Chosen(text, judged.verdict == tw::LogVerdict::LeaveOut);
}

void CBackupToFileCallBack::FollowServerNames(tw::NameCase names, const tw::ServerNameFolder& fold) {
    Parser.Reading.names = names;
    chosen_.Follow(task_.Options, names, fold);
}

int CBackupToFileCallBack::Chosen(const std::string& text, bool leftOut) {
    return xaHold_.Judged(text, leftOut, [this](const std::string& kept) { return Keep(kept); });
}

int CBackupToFileCallBack::Keep(const std::string& text) {
    if (BufferLimit > 0) {
        if (BufferedCount >= BufferLimit && FlushOrReport() == 0) return 0;
        if (AppendToBuffer(text) == 0) return 0;
        ++BufferedCount;
        return 1;
    }
    if (!OutFile.IsOpen()) return ReportWriteFailure(text);  // no open file: the text would be lost without a word
    if ((Buffer.size() + text.size() > kWriteBufferBytes || text.size() >= kDirectWriteBytes) && FlushOrReport() == 0)
        return 0;
    if (text.size() < kDirectWriteBytes) return AppendToBuffer(text);
    return WriteStatement(text) == 0 ? 1 : ReportWriteFailure(text);
}

bool CBackupToFileCallBack::TakesRowsOf(const std::string& database, const std::string& table) {
    if (BackupKind == BackupType::Full || chosen_.RowTable(database, table)) return true;
    // Rows left out are a statement left out: an XA transaction of nothing else leaves no trace.
    xaHold_.LeftOut();
    return false;
}

int CBackupToFileCallBack::ReportWriteFailure(const std::string& /*text*/) {
    // The file is what the user can act on; the statement that did not fit says nothing of it.
    const std::wstring& file = writeErrorPath_.empty() ? currentPath_ : writeErrorPath_;
    if (file.empty()) {
        tw::PostErrorLine(LogEntry, ErrorText, L"Failed to write the backup: no backup file is open to take it.");
        return 0;
    }
    tw::PostErrorLine(
        LogEntry, ErrorText,
        tw::WithReason(FormatLogText(L"Failed to write file: \"%s\"!", {ShortenPathForLog(file)}), WriteErrorText()));
    return 0;
}

int CBackupToFileCallBack::FlushOrReport() { return FlushBuffer() == 1 ? 1 : ReportWriteFailure(Buffer); }

int CBackupToFileCallBack::AppendToBuffer(const std::string& text) {
    try {
        if (BufferLimit <= 0 && Buffer.capacity() < kWriteBufferBytes) Buffer.reserve(kWriteBufferBytes);
        Buffer.append(text);
    } catch (const std::bad_alloc&) {
        tw::PostErrorLine(LogEntry, ErrorText, L"Failed to write buffer, not enough memory!");
        return 0;
    }
    return 1;
}

int CBackupToFileCallBack::OnProgress(int kind, int n) {
    if (Failed) return 0;
    if (tw::StopSeen(Cancelled)) return 0;
    if (kind == DUMP_PROGRESS_FILES) FileCount = n;
    tw::FollowDumpProgress(Item, kind, n, TotalSteps, DoneSteps, LastPercent);
    return 1;
}

void CBackupToFileCallBack::OpenDatabaseFile() {
    FileName = FormatFileNameNow(FileNamePattern, 1);
    tw::PostGeneralLine(LogEntry, FormatLogText(L"Creating file: %s.", {FileName}));
    if (CreateOutputFile(OutputFolder, FileName, ServerVersionText, 0) == 0) {
        tw::PostErrorLine(LogEntry, ErrorText, tw::WithReason(L"Failed to create file!", WriteErrorText()));
        Failed = 1;
    }
}

void CBackupToFileCallBack::EndDatabaseFile() {
    // A database's statements must never reach the next database's file: when its buffer
    // cannot be written the file is given up and the dump stops.
    if (CloseOutputFile() == 0) {
        tw::PostErrorLine(
            LogEntry, ErrorText,
            tw::WithReason(FormatLogText(L"Failed to write file: \"%s\"!",
                                         {ShortenPathForLog(writeErrorPath_.empty() ? currentPath_ : writeErrorPath_)}),
                           WriteErrorText()));
        AbandonOutputFile();
        Failed = 1;
    }
    DatabaseName.clear();
}

void CBackupToFileCallBack::LogEvent(int code, const std::wstring& text) {
    switch (code) {
        case DUMP_EVT_DATABASE_BEGIN:
            databaseFailed_ = false;
            break;
        case DUMP_EVT_DATABASE_END:
            // A database whose dump failed somewhere was not completed, whatever came after.
            if (databaseFailed_) {
                if (SingleFile == 1) DatabaseName.clear();
                return;
            }
            break;
        case DUMP_EVT_FILE_BEGIN:
            DatabaseName = text;
            if (FirstDatabaseName.empty()) FirstDatabaseName = text;
            OpenDatabaseFile();
            return;
        case DUMP_EVT_FILE_END:
            EndDatabaseFile();
            return;
        case DUMP_EVT_XA_LEFT_PREPARED:
            // Of another database: the fragment holds nothing of it.
            if (xaHold_.Dropped(tw::WideToUtf8(text))) return;
            break;
        default:
            break;
    }
    tw::LogDumpEvent(ReportLog(), code, text, DatabaseName, ObjectName);
    // With a file per database the database is forgotten at the end of its file instead.
    if (code == DUMP_EVT_DATABASE_END && SingleFile == 1) DatabaseName.clear();
}

void CBackupToFileCallBack::OnFailureReason(unsigned number, const std::string& message) {
    failureReason_ = tw::ServerReason(number, message);
}

std::wstring CBackupToFileCallBack::FailedObjectName(int code, const std::wstring& text) const {
    const auto quoted = [](const std::wstring& name) { return L"`" + name + L"`"; };
    switch (code) {
        case DUMP_FAIL_BINLOG_READ:
            return L"the binary log";
        case DUMP_FAIL_TABLESPACES:
            return L"the tablespaces";
        case DUMP_FAIL_DATABASE_FRAME:
            return L"the list of databases";
        case DUMP_FAIL_SELECT_DATABASE:
            return quoted(text);
        default:
            break;
    }
    if (!ObjectName.empty() && !DatabaseName.empty()) return quoted(DatabaseName) + L"." + quoted(ObjectName);
    if (!DatabaseName.empty()) return quoted(DatabaseName);
    return L"the server's settings";
}

void CBackupToFileCallBack::LogFailure(int code, const std::wstring& text) {
    // The two failures the dump goes on from without a line leave the database whole.
    if (code != DUMP_FAIL_SHOW_CREATE_TRIGGER && code != DUMP_FAIL_SQL_QUOTE_SHOW_CREATE) {
        databaseFailed_ = true;
        const std::wstring name = FailedObjectName(code, text);
        if (std::find(missing_.begin(), missing_.end(), name) == missing_.end()) missing_.push_back(name);
    }
    tw::LogDumpFailure(ReportLog(), code, text, DatabaseName, ObjectName, std::exchange(failureReason_, {}));
}

tw::DumpReportLog CBackupToFileCallBack::ReportLog() const {
    return {LogEntry, ErrorText, tw::DumpWording::Backup, L"Failed to set MySQL server!"};
}
