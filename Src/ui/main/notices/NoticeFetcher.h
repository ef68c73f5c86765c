// The notice thread: while the main window exists it asks the notice server for news, once at
// start and then alternately after about 6 and about 18 hours. A new notice's page is written
// into "Temp/" and the window is told; it shows the page in the corner of the screen.
//
// Without a notice address in the options no request is ever made.
#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "kit/text/StopCheck.h"
#include "platform/CallGate.h"
#include "platform/WorkerThread.h"

// What the thread found and the notice window shows. Written by the thread before it tells
// the window, read and changed by the window; both under the lock of these functions.
struct TNoticeState {
    std::wstring FilePath;  // the page to show; empty when there is none
    std::wstring TimeCode = L"0";
    int Width = 320;
    int Height = 240;
};

namespace tw {
TNoticeState CurrentNotice();
void SetCurrentNotice(const TNoticeState& state);
// The page path emptied (the window deleted the file).
void ForgetNoticeFile();
}  // namespace tw

class CNoticeFetcher {
public:
    // Runs on the notice thread after a new notice was stored: it must only hand the news on
    // to the user-interface thread (the main frame posts its show-notice message).
    using TNoticeArrived = std::function<void()>;

    // Passes between two fetches: the short wait (about 6 hours), then the long one (18).
    static constexpr int kShortPasses = 21600;
    static constexpr int kLongPasses = 64800;
    // The stop waits this long for the thread; a request under way is aborted at once.
    static constexpr unsigned kStopMs = 5000;

    CNoticeFetcher() = default;
    ~CNoticeFetcher() { Stop(); }
    CNoticeFetcher(const CNoticeFetcher&) = delete;
    CNoticeFetcher& operator=(const CNoticeFetcher&) = delete;

    // Starts the thread; false when it already runs or cannot start.
    bool Start(TNoticeArrived arrived);
    // Stops the thread; returns at once when none runs. From its return on `arrived` is never
    // called again, even by a thread that had to be left to end its request alone.
    void Stop();
    bool IsRunning() const { return worker_.IsStarted() && !worker_.HasEnded(); }

    // One request: 1 when the reply announced a new notice (the page path out, empty when the
    // reply held no page), 0 otherwise. No address in the options: 0 and no request.
    static int FetchNotice(std::wstring& pagePath, const tw::StopCheck& stop = {});

private:
    using TArrivedGate = tw::CallGate<const TNoticeArrived>;
    static int ThreadProc(const std::shared_ptr<TArrivedGate>& arrived);

    TNoticeArrived arrived_;
    // Shared with the thread, which may outlive this object.
    std::shared_ptr<TArrivedGate> gate_;
    tw::WorkerThread worker_;
};
