/*
 * The analysis worker and its progress channel. AnalysisRun puts the chosen files into chain
 * order, then parses each SQL file directly or unpacks each archive into its own scratch folder
 * and parses the SQL files found there. One script parser serves the whole run, and its catalogue
 * becomes Selection at the end. CAnalyzeCallBack turns the parser's reports into a bar scale and a
 * status line, which CAnalyzeProgress holds under a mutex and in atomics so a window's timer can
 * read them while the worker writes. Stop is checked between files, in every report and during
 * unpacking.
 */
#include "ui/dialogs/restore/BackupFileAnalysis.h"

#include <optional>

#include "core/records/BackupKinds.h"
#include "engine/files/BackupChainReader.h"
#include "engine/script/AnalyzeCallBackBase.h"
#include "engine/script/SqlScriptParser.h"
#include "execution/delivery/ArchiveDriver.h"
#include "execution/delivery/ArchiveUnpack.h"
#include "execution/runners/RunnerSupport.h"
#include "stores/ScratchFolder.h"
#include "ui/dialogs/progress/DisplayPath.h"

void CAnalyzeProgress::SetStatus(const std::wstring& text) {
    {
        const std::lock_guard lock(mutex_);
        status_ = text;
    }
    // The observer is called after the lock is released, so it may call Status itself without
    // blocking on the same mutex.
    if (StatusSeen) StatusSeen(text);
}

std::wstring CAnalyzeProgress::Status() const {
    const std::lock_guard lock(mutex_);
    return status_;
}

void CAnalyzeProgress::Publish(const CProgressBarScale& scale) {
    range_ = scale.Range();
    position_ = scale.Position();
}

namespace {

const wchar_t* const kCollectingHead = L"Collecting information from the file: ";
const wchar_t* const kReverseHead = L"Reverse parsing the file: ";

// The worker's progress receiver: turns the parser's reports into the bar and the status.
class CAnalyzeCallBack : public CAnalyzeCallBackBase {
public:
    explicit CAnalyzeCallBack(TAnalyzeContext& context) : context_(context) {}

    int OnScriptProgress(int kind, std::int64_t value) override {
        // Report kinds beyond the known ones are passed over with 1, meaning go on; 0 is the
        // answer for a waiting stop, and BeginFile reads it that way.
        if (kind > SCRIPT_PROGRESS_FILE_SIZE) return 1;
        if (context_.Stop.load()) return 0;
        switch (kind) {
            case SCRIPT_PROGRESS_COUNT:
                NewTotalOrBase(value);
                SwitchHead(kReverseHead);
                chunked_ = false;
                break;
            case SCRIPT_PROGRESS_POSITION:
                if (value <= 1)
                    scale_.Step();
                else
                    scale_.MoveWithin(value);
                break;
            case SCRIPT_PROGRESS_TEXT_LENGTH:
                // Once a file-size report has marked the file as read in pieces, each piece's text
                // length only marks a new base on the file-size total instead of replacing it.
                if (chunked_) {
                    scale_.MarkBase();
                } else {
                    NewTotalOrBase(value);
                    SwitchHead(kCollectingHead);
                }
                break;
            case SCRIPT_PROGRESS_FILE_SIZE:
                chunked_ = true;
                NewTotalOrBase(value);
                SwitchHead(kCollectingHead);
                break;
            default:
                break;
        }
        context_.Progress.Publish(scale_);
        return 1;
    }

    // Shows the file being read and reports it as a new file; false when a stop is waiting.
    bool BeginFile(int fileNumber, int archiveNumber, const std::wstring& path) {
        context_.FileNumber = fileNumber;
        context_.ArchiveNumber = archiveNumber;
        context_.ShownPath = path;
        ShowStatus();
        // A count report of 0 marks a new base rather than a total, switches the head to reverse
        // parsing and clears the piece flag, so each file starts fresh.
        return OnScriptProgress(SCRIPT_PROGRESS_COUNT, 0) != 0;
    }

private:
    // A value of 0 keeps the total and marks a base; any other value, say 5000, becomes the new
    // total.
    void NewTotalOrBase(std::int64_t value) {
        if (value != 0)
            scale_.NewTotal(static_cast<std::uint64_t>(value));
        else
            scale_.MarkBase();
    }

    void SwitchHead(const wchar_t* head) {
        head_ = head;
        ShowStatus();
    }

    void ShowStatus() {
        // For the third of five files this reads the head, the shortened path and "(3/5)"; for the
        // second SQL file inside that archive it reads "(3[2]/5)".
        std::wstring text =
            head_ + ShortenPathForDisplay(context_.ShownPath) + L"\n(" + std::to_wstring(context_.FileNumber);
        if (context_.ArchiveNumber > 0) text += L"[" + std::to_wstring(context_.ArchiveNumber) + L"]";
        text += L"/" + std::to_wstring(context_.FileCount) + L")";
        context_.Progress.SetStatus(text);
    }

    TAnalyzeContext& context_;
    CProgressBarScale scale_;
    std::wstring head_ = kCollectingHead;
    bool chunked_ = false;
};

class AnalysisRun {
public:
    explicit AnalysisRun(TAnalyzeContext& context) : context_(context), callback_(context) {}

    int Run() {
        std::vector<TBackupFileItem> ordered;
        // 0 here means that every file was placed, not kAnalyzeCancelled; any other value is the
        // failure code.
        if (const int collected = CollectChosenFiles(ordered); collected != 0) return collected;
        for (std::size_t k = 0; k < ordered.size(); ++k) {
            if (context_.Stop.load()) return kAnalyzeCancelled;
            const TBackupFileItem& item = ordered[k];
            // Numbers count from 1 in chain order, so parent files the reader pulled in are
            // numbered too.
            if (!callback_.BeginFile(static_cast<int>(k) + 1, 0, item.FullPath)) return kAnalyzeCancelled;
            const std::optional<BackupFileKind> kind = BackupFileKindOf(item.Type);
            // A file of unknown kind is read as SQL.
            const int result = kind && IsArchive(*kind) ? AnalyzeArchive(item) : AnalyzeSql(item.FullPath, item);
            if (result != kAnalyzeDone) return result;
        }
        if (context_.Stop.load()) return kAnalyzeCancelled;
        parser_.ExportCatalogue(context_.Selection);
        parser_.ClearCatalogue();
        return kAnalyzeDone;
    }

private:
    int Fail(int code, const std::wstring& path) {
        context_.FailedPath = path;
        return code;
    }

    int CollectChosenFiles(std::vector<TBackupFileItem>& ordered) {
        CBackupChainReader reader;
        for (const TBackupFileItem& item : context_.Files)
            if (reader.AddFile(item.FullPath, 0, &item, std::wstring()) < 0)
                return Fail(kAnalyzeUnreadable, item.FullPath);
        reader.GetBackupFileItems(ordered);
        return 0;
    }

    // An SQL file read by itself or out of an archive (`item` is the chosen archive then).
    int AnalyzeSql(const std::wstring& path, const TBackupFileItem& item) {
        // Parser result 1 means unreadable and 2 means a stop; any other value counts as done. A
        // failure names the chosen file, which is the archive when the SQL file was read out of
        // one.
        const int result = parser_.AnalyzeFile(path, &callback_, context_.ChunkSize);
        if (result == 1) return Fail(kAnalyzeUnreadable, item.FullPath);
        if (result == 2) return kAnalyzeCancelled;
        return kAnalyzeDone;
    }

    int AnalyzeArchive(const TBackupFileItem& item) {
        // A folder of this analysis alone: a restore or a second analysis running beside it
        // never unpacks into it or deletes it. It goes with this object, links not followed.
        tw::RunScratchFolder unpack;
        if (!unpack.Create(L"analyze", 0)) return Fail(kAnalyzeUnpackFailed, item.FullPath);
        const TCompress compress = tw::DescribeArchive(item);
        {
            CArchiveBuilder archive(compress, tw::ScratchFolder(), std::wstring());
            archive.SetStopCheck([this] { return context_.Stop.load(); });
            const int extracted = archive.Extract(item.FullPath, unpack.Path());
            // The stop is checked before the extract result, so an unpack cut short by Stop
            // reports a cancel rather than an unpack failure.
            if (context_.Stop.load()) return kAnalyzeCancelled;
            if (tw::ExtractFailed(compress, extracted)) return Fail(kAnalyzeUnpackFailed, item.FullPath);
        }
        CBackupChainReader reader;
        for (const std::wstring& path : tw::ListSqlFiles(unpack.Path()))
            if (reader.AddFile(path, 0, nullptr, std::wstring()) < 0) return Fail(kAnalyzeUnreadable, item.FullPath);
        std::vector<std::wstring> paths;
        reader.GetFilePaths(paths);
        for (std::size_t j = 0; j < paths.size(); ++j) {
            // The archive keeps its file number and shows its own path, while the SQL files in it
            // are numbered from 1.
            if (!callback_.BeginFile(context_.FileNumber, static_cast<int>(j) + 1, item.FullPath))
                return kAnalyzeCancelled;
            if (const int result = AnalyzeSql(paths[j], item); result != kAnalyzeDone) return result;
        }
        return kAnalyzeDone;
    }

    TAnalyzeContext& context_;
    CAnalyzeCallBack callback_;
    CSqlScriptParser parser_;
};

}  // namespace

int AnalyzeBackupFiles(TAnalyzeContext& context) {
    // The per-run fields are reset so a context used again starts clean; FileNumber stays -1 until
    // the first file begins.
    context.FileNumber = -1;
    context.ArchiveNumber = 0;
    context.FailedPath.clear();
    return AnalysisRun(context).Run();
}
