// Whose a backup run's files are: the run writes the task's identity and its own into every file
// and archive, never takes the name of a file that is not the task's, and goes on only with a
// chain whose files are the ones it recorded.
#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <system_error>

#include "core/program/LogQueue.h"
#include "core/text/TextHelpers.h"
#include "engine/files/ReceiverHelpers.h"
#include "execution/delivery/BackupFileWriterOf.h"
#include "execution/delivery/WriteFailureAdvice.h"
#include "execution/runners/BackupToFilesRun.h"
#include "platform/PathText.h"
#include "stores/BackupHistory.h"
#include "stores/TaskOwner.h"

namespace tw {

namespace {

namespace fs = std::filesystem;

fs::path Resolved(const fs::path& path) {
    std::error_code error;
    fs::path resolved = fs::weakly_canonical(path, error);
    return error ? path : resolved;
}

bool IsRegularFile(const fs::path& path) {
    std::error_code error;
    return fs::is_regular_file(fs::symlink_status(path, error)) && !error;
}

}  // namespace

bool BackupToFilesRun::TakeIdentity() {
    errno = 0;
    owner_ = MakeTaskOwner(history_.Folder);
    if (owner_.empty()) {
        const int error = errno;
        std::wstring reason = L"Cannot write " + ShortenPathForLog(history_.Folder + kTaskOwnerFileName);
        if (error != 0) reason += L": " + SystemErrorText(error);
        PostErrorLine(&target_, &errorText_, WithWriteAdvice(WithReason(L"Failed to back up!", reason), error));
        return false;
    }
    runId_ = NewRunIdentity();
    return true;
}

std::wstring BackupToFilesRun::ForeignFileLine(const std::wstring& path) const {
    const fs::path file = WideToPath(path);
    if (!IsRegularFile(file)) return {};
    if (const std::optional<BackupFileWriter> writer = BackupFileWriterOf(file)) {
        if (writer->Task == owner_) return {};
        return FormatLogText(L"The file %s holds a backup of another task (\"%s\"): this run does not replace it, and "
                             L"its own backup was not kept. Give each task a file of its own.",
                             {ShortenPathForLog(path), writer->TaskName});
    }
    // A file that says nothing of whose it is (written before files said it) is this task's only
    // when its history records it.
    const CommitRecords records = HistoryCommitRecords(history_.Path);
    const fs::path resolved = Resolved(file);
    for (const fs::path& recorded : records.Files)
        if (Resolved(recorded) == resolved) return {};
    return FormatLogText(L"The file %s is not a backup that this task's history records (it is another task's or "
                         L"another program's): this run does not replace it, and its own backup was not kept. Give "
                         L"each task a file of its own, or move the file away.",
                         {ShortenPathForLog(path)});
}

std::wstring BackupToFilesRun::ForeignFileInTheWay(const std::vector<std::wstring>& paths) const {
    for (const std::wstring& path : paths)
        if (std::wstring line = ForeignFileLine(path); !line.empty()) return line;
    return {};
}

std::wstring BackupToFilesRun::ChainFileNotRecorded(const std::optional<BackupFileWriter>& writer) const {
    if (!writer) return {};
    if (writer->Task != owner_)
        return FormatLogText(L"it holds a backup of another task (\"%s\")", {writer->TaskName});
    const std::vector<std::wstring>& runs = entry_.RunIds;
    if (!runs.empty() && std::find(runs.begin(), runs.end(), writer->Run) == runs.end())
        return L"it holds a backup of a run of this task that the chain does not record";
    return {};
}

}  // namespace tw
