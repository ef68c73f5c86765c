// The analysis of a restore task's backup files: which databases and objects they create.
// The files are put into chain order as the restore runner does, archives are unpacked into a
// folder of this analysis alone, and every SQL file is read by the script parser's analysis.
// The worker is a plain function over a shared context, so a dialog that gives up waiting can
// leave a late worker behind without the worker ever reaching the dialog.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "core/records/BackupFileRecords.h"
#include "core/records/SelectionRecords.h"
#include "ui/dialogs/progress/ProgressBarScale.h"

// What a window shows of a running analysis: it reads the bar and the status on a timer; the
// worker writes them.
class CAnalyzeProgress {
public:
    void SetStatus(const std::wstring& text);
    std::wstring Status() const;
    // The bar after the worker changed it.
    void Publish(const CProgressBarScale& scale);
    std::int64_t Range() const { return range_.load(); }
    std::int64_t Position() const { return position_.load(); }

    // Called on the worker with every status text set (tests watch the texts go by).
    std::function<void(const std::wstring&)> StatusSeen;

private:
    mutable std::mutex mutex_;
    std::wstring status_ = L"Start Analyze...";
    std::atomic<std::int64_t> range_{100};
    std::atomic<std::int64_t> position_{0};
};

// Results of AnalyzeBackupFiles.
constexpr int kAnalyzeDone = 1;           // Selection holds what the files create
constexpr int kAnalyzeCancelled = 0;      // stopped
constexpr int kAnalyzeUnreadable = -1;    // a chain incomplete or broken, a file unreadable or unplaceable
constexpr int kAnalyzeUnpackFailed = -2;  // an archive not unpacked, or no folder to unpack into

struct TAnalyzeContext {
    std::vector<TBackupFileItem> Files;  // as the user chose them
    int FileCount = 0;                   // the count the status text shows
    int ChunkSize = 10000000;            // files above this size are read in pieces
    std::atomic<bool> Stop{false};
    CAnalyzeProgress Progress;

    // Written by the worker; read by others only after it ended.
    std::vector<TDatabaseItem> Selection;
    int FileNumber = -1;    // in chain order, from 1; parents pulled in count too
    int ArchiveNumber = 0;  // SQL file within an archive, from 1; 0 outside archives
    std::wstring ShownPath;
    std::wstring FailedPath;  // the chosen or pulled-in file the failure concerns
};

// Runs the whole analysis on the calling thread; kAnalyze* as above. Every unpack folder it
// made is gone when it returns.
int AnalyzeBackupFiles(TAnalyzeContext& context);
