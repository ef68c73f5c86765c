// The start-up loader: reads every data file into memory while the splash shows, in the order
// tasks (each with its log set), saved connections, error reports, options, and reports its
// progress. It knows no window: the progress goes to a sink, which the splash implements by
// posting to the user-interface thread.
#pragma once

#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "core/records/TaskRecord.h"

class CStartupProgress {
public:
    virtual ~CStartupProgress() = default;
    // The bar's range, at least 1.
    virtual void SetRange(int range) = 0;
    // `text` is the status text with its percentage already appended.
    virtual void ShowProgress(const std::wstring& text, int position) = 0;
    // Loading and the wait after it are over.
    virtual void Done() = 0;
};

class CStartupLoader {
public:
    // How long the splash stays after loading, so that it is seen however small the data.
    static constexpr unsigned kFinalWaitMs = 3000;

    explicit CStartupLoader(CStartupProgress& progress, unsigned finalWaitMs = kFinalWaitMs)
        : progress_(progress), finalWaitMs_(finalWaitMs) {}

    // Runs before the final wait, on the loader's thread (a test holds the splash with it).
    void SetBeforeFinalWait(std::function<void()> hook) { beforeFinalWait_ = std::move(hook); }

    // The thread body: loads everything, waits, reports Done. Returns 0.
    int Run();
    // Any thread: ends the final wait at once.
    void Stop();

    int Range() const { return range_; }
    int Position() const { return position_; }

    // "text" followed by position * 100 / range as "%d%%".
    static std::wstring ProgressText(const std::wstring& text, int position, int range);

private:
    void Show(const wchar_t* text);
    void LoadTasks(std::vector<TTask>& tasks, int total);
    void LoadConnections();
    void LoadErrorReports();
    void LoadOptionsFile();
    void FinalWait();

    CStartupProgress& progress_;
    const unsigned finalWaitMs_;
    std::function<void()> beforeFinalWait_;
    std::wstring lastShown_;
    int range_ = 1;
    int position_ = 0;
    std::mutex stopLock_;
    std::condition_variable stopped_;
    bool stop_ = false;
};
