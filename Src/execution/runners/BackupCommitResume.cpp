// The first step of a backup to SQL files: finishing the commit of a run of this task that ended
// between its commit and its history entry, and saying in the run's log what was done.
#include <sys/stat.h>

#include <cerrno>
#include <filesystem>

#include "core/program/LogQueue.h"
#include "core/text/TextHelpers.h"
#include "engine/files/ReceiverHelpers.h"
#include "execution/runners/BackupToFilesRun.h"
#include "platform/PathText.h"
#include "stores/BackupHistory.h"

namespace tw {

namespace {

using Resumption = ReplacingCommit::Resumption;
using Why = Resumption::Why;

// Turns a path into wide text shortened for the log; every path in this file's lines passes
// through it except history_.Path, which goes to ShortenPathForLog as it stands.
std::wstring Shown(const std::filesystem::path& path) { return ShortenPathForLog(PathToWide(path)); }

}  // namespace

// Logs the three lists that Resume returned, in this order: restored files and removed files as
// general lines, then files left alone as error lines, which also go into errorText_ so the run's
// error text shows them.
void BackupToFilesRun::ReportPutBack(
    const std::vector<std::pair<std::filesystem::path, std::filesystem::path>>& putBack,
    const std::vector<std::filesystem::path>& removed,
    const std::vector<std::pair<std::filesystem::path, std::filesystem::path>>& leftAlone) {
    // Each pair is the backup file's place and the name under which its recorded content had been
    // kept.
    for (const auto& [target, kept] : putBack)
        PostGeneralLine(&target_, FormatLogText(L"Put the recorded backup file %s back in place (it was kept as %s).",
                                                {Shown(target), Shown(kept)}));
    for (const std::filesystem::path& file : removed)
        PostGeneralLine(&target_, FormatLogText(L"Removed %s.", {Shown(file)}));
    for (const auto& [target, aside] : leftAlone) {
        // An empty `aside` means no replaced file was kept aside, so the line names only the
        // target; otherwise it also names where the replaced file now lies.
        const std::wstring line =
            aside.empty() ? FormatLogText(
                                L"The backup file %s holds a file that another run put there since (another task "
                                L"writes the same file): it is left as it is. Give each task a file of its own.",
                                {Shown(target)})
                          : FormatLogText(
                                L"The backup file %s holds a file that another run put there since (another task "
                                L"writes the same file): it is left as it is, and the file it replaced is kept as "
                                L"%s. Give each task a file of its own.",
                                {Shown(target), Shown(aside)});
        PostErrorLine(&target_, &errorText_, line);
    }
}

// Returns true when the run may go on: nothing was left to finish, or Resume dropped, rolled back
// or recovered an earlier commit. Returns false, after an error line, when the history is
// unreadable and no journal exists, when another run is committing, or when Resume could not
// decide.
bool BackupToFilesRun::ResumeCommit() {
    const std::filesystem::path journal = CommitJournal();
    const CommitRecords records = HistoryCommitRecords(history_.Path);
    struct stat journalStatus {};
    // Only an unreadable history together with an absent journal stops here. lstat does not follow
    // links, so a journal that is a dangling link counts as present. Any other lstat failure, such
    // as EACCES, falls through to Resume, as does an unreadable history with a journal on disk.
    if (!records.Readable && ::lstat(journal.c_str(), &journalStatus) != 0 && errno == ENOENT) {
        // No run left a commit to finish: only the history is in the way.
        PostErrorLine(&target_, &errorText_,
                      FormatLogText(L"The backup history %s cannot be read (%s). Move it aside and the next run "
                                    L"starts a new history; the backup files stay where they are.",
                                    {ShortenPathForLog(history_.Path), HistoryUnreadableReason(history_.Path)}));
        return false;
    }
    // Resume gets both the journal path and what the history records, so either can settle whether
    // the ended commit counts.
    const Resumption resumed = ReplacingCommit::Resume(journal, records);
    switch (resumed.Outcome) {
        case ReplacingCommit::Resumed::None:
            // Nothing was left to finish: no line is logged and the run goes on.
            return true;
        // Another run holds the commit: this run stops without touching its files, and none of
        // Resume's lists are reported.
        case ReplacingCommit::Resumed::Busy:
            PostErrorLine(&target_, &errorText_, L"Another run of this task is putting its backup files in place.");
            return false;
        case ReplacingCommit::Resumed::Dropped:
            PostGeneralLine(&target_, L"Removed the backup files that a recorded run had replaced.");
            break;
        case ReplacingCommit::Resumed::RolledBack:
            PostGeneralLine(&target_,
                            L"A run ended before its backup was recorded: the backup files it had replaced "
                            L"were put back.");
            break;
        case ReplacingCommit::Resumed::Recovered:
            // JournalDamaged picks the line: a journal that is present but unreadable is named,
            // while a missing one is described without a path.
            PostGeneralLine(
                &target_,
                resumed.JournalDamaged
                    ? FormatLogText(L"The commit journal %s of a run that ended cannot be read (it is empty, cut "
                                    L"short or damaged): the backup files kept aside tell which backup is recorded.",
                                    {Shown(journal)})
                    : std::wstring(L"Backup files kept aside by a run that ended were found without their commit "
                                   L"journal: their marks tell which backup is recorded."));
            break;
        case ReplacingCommit::Resumed::Undecided:
            PostErrorLine(&target_, &errorText_, UndecidedCommitLine(resumed));
            return false;
    }
    // Reached only after Dropped, RolledBack or Recovered, so the per-file lines follow the
    // summary line above.
    ReportPutBack(resumed.PutBack, resumed.Removed, resumed.LeftAlone);
    return true;
}

// Builds the single error line for an Undecided outcome from a shared opening clause plus a
// sentence chosen by resumed.Reason. SystemErrorText(resumed.Error) supplies the system's reason
// for the journal, folder and fallback sentences; the history sentence uses
// HistoryUnreadableReason instead.
std::wstring BackupToFilesRun::UndecidedCommitLine(const Resumption& resumed) const {
    const std::wstring ended = L"A run ended before its backup was recorded, and ";
    const std::wstring reason = SystemErrorText(resumed.Error);
    switch (resumed.Reason) {
        case Why::HistoryUnreadable:
            return ended + FormatLogText(
                               L"the backup history %s cannot be read to tell whether it was (%s): its "
                               L"backup files stay as they are. Move the history aside and the next run "
                               L"starts a new history and gives the files that run replaced their place "
                               L"again; the backup files stay where they are.",
                               {ShortenPathForLog(history_.Path), HistoryUnreadableReason(history_.Path)});
        case Why::JournalUnreadable:
            return ended + FormatLogText(
                               L"its commit journal %s cannot be opened (%s): its backup files stay as they "
                               L"are. Give the program access to the file and run the task again.",
                               {Shown(resumed.Folder), reason});
        case Why::FolderUnavailable:
            return ended + FormatLogText(
                               L"the folder %s of its backup files cannot be opened (%s): nothing was "
                               L"changed. When the folder is on a share or disk that is not mounted, mount "
                               L"it; then run the task again.",
                               {Shown(resumed.Folder), reason});
        // This sentence names the commit journal so that the user knows which file to delete when
        // the backup files were removed on purpose.
        case Why::FilesMissing:
            return ended + FormatLogText(
                               L"the folder %s holds neither its backup file %s nor the file it replaced: "
                               L"nothing was changed. When the folder is on a share or disk that is not "
                               L"mounted, mount it and run the task again; when the files were deleted on "
                               L"purpose, delete %s.",
                               {Shown(resumed.Folder), Shown(resumed.Target), Shown(CommitJournal())});
        // PutBackFailed, None and any value outside the enum all leave the switch and get the
        // sentence after it.
        case Why::PutBackFailed:
        case Why::None:
            break;
    }
    return ended + FormatLogText(
                       L"its backup file %s cannot be given its recorded content again (%s): nothing "
                       L"else was changed. Run the task again once the folder can be written.",
                       {Shown(resumed.Target), reason});
}

}  // namespace tw
