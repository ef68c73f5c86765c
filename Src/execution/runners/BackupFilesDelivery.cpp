// The delivery side of a backup to SQL files: the archive of the run's files, the upload, the
// mail, the deletion of what was sent, the history record and the keep-the-newest-N rule.
#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "core/program/LogQueue.h"
#include "core/program/StoreLock.h"
#include "core/store/TaskStore.h"
#include "core/text/TextHelpers.h"
#include "engine/files/ReceiverHelpers.h"
#include "execution/delivery/ArchiveDriver.h"
#include "execution/delivery/BackupExpiry.h"
#include "execution/delivery/MailDriver.h"
#include "execution/delivery/UploadDriver.h"
#include "execution/delivery/WriteFailureAdvice.h"
#include "execution/runners/BackupToFilesRun.h"
#include "platform/PathText.h"
#include "platform/TextCodec.h"
#include "stores/BackupHistory.h"
#include "stores/ExpiredFiles.h"
#include "stores/ScratchFolder.h"

namespace tw {

namespace {

bool FileOpensForReading(const std::wstring& path) {
    std::ifstream file(WideToPath(path), std::ios::binary);
    return file.is_open();
}

namespace fs = std::filesystem;

// The error lines of the run's error text ("[time]\t\ttext" each) as their texts alone, one a line.
std::wstring ErrorLinesWithoutTimes(const std::wstring& lines) {
    std::wstring texts;
    std::size_t from = 0;
    while (from < lines.size()) {
        std::size_t end = lines.find(L"\r\n", from);
        if (end == std::wstring::npos) end = lines.size();
        std::wstring line = lines.substr(from, end - from);
        from = end + 2;
        if (const std::size_t stamp = line.find(L"]\t\t");
            !line.empty() && line[0] == L'[' && stamp != std::wstring::npos)
            line.erase(0, stamp + 2);
        if (line.empty()) continue;
        if (!texts.empty()) texts += L"\r\n";
        texts += line;
    }
    return texts;
}

// Text for an HTML body.
std::wstring HtmlEscaped(const std::wstring& text) {
    std::wstring out;
    for (const wchar_t c : text) {
        switch (c) {
            case L'&':
                out += L"&amp;";
                break;
            case L'<':
                out += L"&lt;";
                break;
            case L'>':
                out += L"&gt;";
                break;
            case L'\n':
                out += L"<br>";
                break;
            case L'\r':
                break;
            default:
                out += c;
        }
    }
    return out;
}

}  // namespace

std::vector<fs::path> BackupToFilesRun::DeletableFolders() const {
    std::vector<fs::path> folders = TaskBackupFolders(Files());
    std::error_code error;
    if (fs::path scratch = fs::canonical(WideToPath(ScratchFolder()), error); !error)
        folders.push_back(std::move(scratch));
    return folders;
}

bool BackupToFilesRun::RemoveFile(const std::wstring& path) {
    const BackupFileRemoval removal = RemoveBackupFile(path, TaskBackupFiles(run_.Task, true));
    if (removal == BackupFileRemoval::Refused) ReportRefusedDelete(path);
    return removal == BackupFileRemoval::Removed;
}

void BackupToFilesRun::ReportRefusedDelete(const std::wstring& path) {
    PostErrorLine(&target_, &errorText_,
                  FormatLogText(L"Refused to delete %s: only the task's own backup files in its backup folder are "
                                L"deleted (the names it gives its files, in the folder or in a run folder of it).",
                                {ShortenPathForLog(path)}));
}

int BackupToFilesRun::WriteArchive(CArchiveBuilder& builder, std::wstring& archivePath) {
    const TBackupFilesOptions& files = Files();
    if (!newChain_ && AddsToChainArchive()) {
        // The chain is kept in one archive: this run's files join it.
        archivePath = entry_.FileList.back();
        if (const std::wstring foreign = ForeignFileLine(archivePath); !foreign.empty()) {
            PostErrorLine(&target_, &errorText_, foreign);
            return -2;
        }
        if (builder.Open(archivePath) != 0 || builder.AddFolder(staging_.Path()) != 0 || builder.Close() != 0)
            return -1;
        entry_.LastIsRealZip = 1;
        return 0;
    }
    // The name is expanded again without ".sql", so that x.sql gives x.sql.zip. A set of one file
    // per database is named after the first database it holds, as a name made from a pattern is:
    // without one the name would be ".zip", hidden, and shared by every such task in the folder.
    if (perDatabaseFiles_) sink_.DatabaseName = sink_.FirstDatabaseName;
    std::wstring archiveName = sink_.FormatFileNameNow(name_, 0);
    SanitizeFileName(archiveName);
    // A run that went on after errors never takes the name of a new file already there (a run that
    // began in the same second as the one before it would replace that run's archive).
    if (wentOnAfterErrors_ && files.DataToNew == 0) {
        const std::wstring taken = realFolder_ + archiveName + ArchiveExtension();
        std::error_code error;
        if (std::filesystem::exists(WideToPath(taken), error)) {
            PostErrorLine(&target_, &errorText_,
                          FormatLogText(L"The file %s of an earlier run has this run's name (both began in the same "
                                        L"second): this run does not replace it.",
                                        {ShortenPathForLog(taken)}));
            return -1;
        }
    }
    if (const std::wstring foreign = ForeignFileLine(realFolder_ + archiveName + ArchiveExtension());
        !foreign.empty()) {
        PostErrorLine(&target_, &errorText_, foreign);
        return -2;
    }
    if (builder.Begin(realFolder_ + archiveName) != 0 || builder.AddFolder(staging_.Path()) != 0) return -1;
    const int written =
        files.Compress.CompressFormat == 0 ? builder.WriteZip(archivePath) : builder.WriteTarGz(archivePath);
    if (written != 0) return -1;
    entry_.LastIsRealZip = files.Compress.SelfExtracting ? 0 : 1;
    entry_.BackupPath = realFolder_;
    runFiles_.push_back(archivePath);
    return 0;
}

int BackupToFilesRun::Compress() {
    if (!compress_) {
        sink_.GetOutputFiles(runFiles_);
        entry_.BackupPath = outputFolder_;
        entry_.LastIsRealZip = 0;
        return 0;
    }
    PostGeneralLine(&target_, L"Creating compress file...");
    // Only the self-extracting form carries the extractor; a ZIP or tar.gz never needs it.
    const bool selfExtracting = Files().Compress.CompressFormat == 0 && Files().Compress.SelfExtracting != 0;
    const std::wstring icon = selfExtracting ? GetProgramFolderCached() + L"resource.dll" : std::wstring();
    // The staged files, and an archive that took its name, go; an earlier archive gets its name back.
    // Adding to the chain's archive writes the whole archive again beside it: a full disk needs
    // room for the archive as well as for this run's files.
    const bool extending = !newChain_ && AddsToChainArchive();
    const auto fail = [this, extending](const std::wstring& reason, int systemError) {
        std::wstring why = reason;
        if (extending && (systemError == ENOSPC || systemError == EDQUOT)) {
            std::error_code sizeError;
            const std::uintmax_t size = std::filesystem::file_size(WideToPath(entry_.FileList.back()), sizeError);
            while (!why.empty() && (why.back() == L'.' || why.back() == L' ')) why.pop_back();
            if (!sizeError)
                why += FormatLogText(
                    L". Adding to the chain's archive writes a new copy of it beside it first: that "
                    L"needs free space of the archive's size (%s bytes) besides this run's backup",
                    {std::to_wstring(size)});
        }
        CleanUpPartialOutput();
        PostErrorLine(&target_, &errorText_,
                      WithWriteAdvice(WithReason(L"Failed to create compress file.", why), systemError));
        return -1;
    };
    if (selfExtracting && !FileOpensForReading(icon)) return fail(L"The extractor \"resource.dll\" is missing.", 0);
    std::wstring archivePath;
    {
        CArchiveBuilder builder(Files().Compress, ScratchFolder(), icon);
        builder.SetStopCheck(stop_.AsCheck());
        builder.JoinCommit(commit_);
        builder.SetWriter(sink_.Writer);
        const int written = WriteArchive(builder, archivePath);
        if (written == -2) {
            CleanUpPartialOutput();
            return -1;
        }
        if (written != 0) {
            if (stop_.Requested()) {
                CleanUpPartialOutput();
                return CancelRun(target_);
            }
            return fail(builder.GetErrorText(), builder.GetErrorCode());
        }
    }
    staging_.Remove();
    PostGeneralLine(&target_,
                    FormatLogText(L"Successfully create compress file: %s.", {ShortenPathForLog(archivePath)}));
    return 0;
}

int BackupToFilesRun::Upload(const std::vector<std::wstring>& files) {
    TFTPConnect settings = Files().FtpConnect;
    PostGeneralLine(&target_, FormatLogText(L"Connecting to the FTP server (%s:%d)... ",
                                            {settings.Host, std::to_wstring(settings.Port)}));
    // Inside the folder; a folder of separators alone is the login's own, and a separator
    // before the run's folder alone would make it the server's root.
    if (!subfolder_.empty()) {
        std::wstring& folder = settings.RemoteFloder;
        folder = (folder.find_first_not_of(L"/\\") == std::wstring::npos ? std::wstring() : folder + L"/") + subfolder_;
    }
    CRemoteUploader uploader(settings);
    uploader.SetStopCheck(stop_.AsCheck());
    if (uploader.Connect() != 0) {
        if (stop_.Requested()) return 2;
        PostErrorLine(&target_, &errorText_,
                      WithReason(L"Failed to connect to the FTP server!", uploader.GetErrorText()));
        return 1;
    }
    PostGeneralLine(&target_, L"Successfully connected to the FTP server.");
    int result = 0;
    for (const std::wstring& file : files) {
        if (stop_.Requested()) {
            uploader.Disconnect();
            return 2;
        }
        const std::wstring name = LastPathPart(file);
        PostGeneralLine(&target_, FormatLogText(L"Upload the file: %s.", {name}));
        if (uploader.Upload(file, name) != 0) {
            if (stop_.Requested()) {
                uploader.Disconnect();
                return 2;
            }
            PostErrorLine(&target_, &errorText_, WithReason(L"Failed to upload the file!", uploader.GetErrorText()));
            result = 1;
        } else {
            PostGeneralLine(&target_, L"The file was uploaded.");
        }
    }
    uploader.Disconnect();
    return result;
}

void BackupToFilesRun::NoteFailedStep(const std::wstring& step, std::size_t errorsBefore) {
    if (!failedStep_.empty() || errorText_.size() <= errorsBefore) return;
    failedStep_ = step;
    stepFailure_ = ErrorLinesWithoutTimes(errorText_.substr(errorsBefore));
}

int BackupToFilesRun::Mail(const std::vector<std::wstring>& files) {
    TEmail mail = Files().Email;
    std::wstring body;
    if (!failedStep_.empty()) {
        // Whoever reads only the subject or the first line must not take the run for a good one.
        mail.Subject = mail.Subject.empty() ? std::wstring(L"Backup failed") : L"Backup failed: " + mail.Subject;
        const std::wstring failure = FormatLogText(L"This backup run failed in %s:\r\n%s", {failedStep_, stepFailure_});
        body = mail.Format != 0 ? L"<p>" + HtmlEscaped(failure) + L"</p>" : failure + L"\r\n\r\n";
    }
    std::wstring header;
    sink_.BuildHeader(header, 0, 0);
    body += header;
    mail.BodySize = static_cast<int>(body.size());
    mail.Body = std::move(body);
    mail.AttachmentsPathList = files;
    mail.AttcchmentCount = static_cast<int>(files.size());
    mail.ZipAttachments = subfolder_.empty() ? 0 : 1;
    mail.ZipName = subfolder_;
    PostGeneralLine(&target_, L"Sending email with the backup files...");
    CMailSender sender(Files().SMTP);
    sender.SetStopCheck(stop_.AsCheck());
    if (sender.Send(mail) != 0) {
        PostErrorLine(&target_, &errorText_,
                      WithReason(L"Failed to send the email with the backup files!", sender.GetErrorText()));
        return 1;
    }
    PostGeneralLine(&target_, L"Successfully sent the email.");
    return 0;
}

void BackupToFilesRun::DeleteSentFiles(std::vector<std::wstring>& files, bool fromEntry) {
    PostGeneralLine(&target_, L"Deleting the backup files after successfully upload...");
    std::vector<std::wstring> kept;
    for (const std::wstring& file : files) {
        if (RemoveFile(file)) continue;
        PostErrorLine(&target_, &errorText_, FormatLogText(L"Failed delete the file: %s!", {ShortenPathForLog(file)}));
        kept.push_back(file);
    }
    files = kept;
    if (fromEntry) entry_.FileList = files;
    PostGeneralLine(&target_, L"Completed delete the backup files.");
}

int BackupToFilesRun::Deliver() {
    const TBackupFilesOptions& options = Files();
    if (!options.UseUpload) {
        entry_.FileList.insert(entry_.FileList.end(), runFiles_.begin(), runFiles_.end());
        return 0;
    }
    const bool fromEntry = runFiles_.empty();
    std::vector<std::wstring> sendList = fromEntry ? entry_.FileList : runFiles_;
    bool uploaded = false;
    bool uploadFailed = false;
    if (options.UseFTP) {
        const std::size_t errorsBefore = errorText_.size();
        const int result = Upload(sendList);
        if (result == 2) return CancelRun(target_);
        if (result != 0) NoteFailedStep(L"the upload to the FTP server", errorsBefore);
        uploaded = result == 0;
        uploadFailed = result != 0;
    }
    if (stop_.Requested()) return CancelRun(target_);
    bool mailed = false;
    if (options.UseSMTP) mailed = Mail(sendList) == 0;
    if (stop_.Requested()) return CancelRun(target_);

    if (options.DeleteFileAfterUploaded && !uploadFailed) {
        if (uploaded || mailed) {
            DeleteSentFiles(sendList, fromEntry);
            if (!fromEntry) runFiles_ = sendList;
        } else {
            // Deleting now would lose the only copy of the backup.
            PostGeneralLine(&target_, L"The backup files were not delivered anywhere: the local files are kept.");
        }
    }
    entry_.FileList.insert(entry_.FileList.end(), runFiles_.begin(), runFiles_.end());
    return 0;
}

bool BackupToFilesRun::Record() {
    ++entry_.BackupTimes;
    entry_.RunIds.push_back(runId_);
    if (wentOnAfterErrors_) entry_.Incomplete = 1;
    entry_.CommitMark = Utf8ToWide(commit_.Mark());
    errno = 0;
    HistoryKeptAside aside;
    const int written =
        newChain_ ? AppendSucceedingHistoryEntry(entry_, history_.Folder, history_.Path, replacedChain_, &aside)
                  : ReplaceLastHistoryEntry(entry_, history_.Folder, history_.Path, &aside);
    if (!aside.Path.empty())
        PostErrorLine(&target_, &errorText_,
                      FormatLogText(L"The backup history %s could not be read (%s): it is kept as %s, and a new "
                                    L"history begins with this run's backup. The backup files of its entries stay "
                                    L"where they are: a restore can take them from their folder.",
                                    {ShortenPathForLog(history_.Path), aside.Reason, ShortenPathForLog(aside.Path)}));
    if (written == 0) return true;
    // The system's reason when the save met one; the path alone when it did not.
    const int error = errno;
    std::wstring reason = L"Cannot write " + ShortenPathForLog(history_.Path);
    if (error != 0) reason += L": " + SystemErrorText(error);
    PostErrorLine(&target_, &errorText_,
                  WithWriteAdvice(WithReason(L"Failed to write the backup history!", reason), error));
    return false;
}

void BackupToFilesRun::RemoveFilesNotInRun(const std::vector<std::wstring>& files) {
    for (const std::wstring& file : files)
        if (std::find(entry_.FileList.begin(), entry_.FileList.end(), file) == entry_.FileList.end()) RemoveFile(file);
}

void BackupToFilesRun::RemoveReplacedChain() {
    RemoveFilesNotInRun(replacedChain_);
    replacedChain_.clear();
}

int BackupToFilesRun::DeleteDueFiles(const std::vector<std::wstring>& files) {
    const TDeletion deletion = DeleteExpiredFiles(history_.Path, files, TaskBackupFiles(run_.Task, true));
    for (const std::wstring& refused : deletion.Refused) ReportRefusedDelete(refused);
    return deletion.Removed;
}

void BackupToFilesRun::RemoveExpiredLeftovers() {
    // A run ended between removing expired entries and deleting their files left those files
    // due: nothing else would ever delete them.
    if (ReadExpiredFiles(history_.Path).empty()) return;
    const TExpiry leftovers =
        ExpireHistoryEntries(history_.Path, [](const auto&, const auto&) { return std::vector<int>(); });
    if (leftovers.Status != ExpiryStatus::Done) return;
    if (const int removed = DeleteDueFiles(leftovers.Files); removed > 0)
        PostGeneralLine(&target_, FormatLogText(L"Deleted %d backup files whose history entries an ended run had "
                                                L"already removed.",
                                                {std::to_wstring(removed)}));
}

void BackupToFilesRun::KeepNewestChains() {
    const TBackupFilesOptions& options = Files();
    if (options.DataToNew != 0 || !options.DeleteBackupFileByTimes) return;
    const std::size_t keep = static_cast<std::size_t>(std::max(options.DeleteBuckupFileNumberByTimes, 1));
    // The daily purge edits the same history on another thread and in the other program: the
    // positions are chosen from the history as the store lock holds it.
    const TExpiry expiry = ExpireHistoryEntries(
        history_.Path, [keep](const std::vector<TBackupHistoryEntry>& entries, const HistoryFilesOnDisk& files) {
            return ChainsBeyondTheNewest(entries, keep, files);
        });
    if (expiry.Status == ExpiryStatus::LockBusy) {
        PostGeneralLine(&target_,
                        L"The backups beyond the number to keep were not deleted this time: another program "
                        L"holds the data files. The next run deletes them.");
        return;
    }
    if (expiry.Status == ExpiryStatus::WriteFailed) {
        PostErrorLine(&target_, &errorText_,
                      L"Failed to write the backup history: the backups beyond the number to keep are kept.");
        return;
    }
    // The entries are gone: the files go now, with the store lock released.
    DeleteDueFiles(expiry.Files);
}

}  // namespace tw
