/*
 * Runs the periodic notice check and keeps the shared notice state. The worker thread sleeps in
 * one-second passes and fetches whenever its pass counter is zero. FetchNotice posts the last
 * recorded time code, parses the reply, stores the new time code and size, and writes the page
 * under the data folder's Temp folder. The thread then stores the page path and calls the arrived
 * callback through a gate that Stop closes before it stops the thread. The state lives in
 * never-destroyed globals behind one mutex, so a thread left running after Stop can still write
 * it.
 */
#include "ui/main/notices/NoticeFetcher.h"

#include <filesystem>
#include <fstream>
#include <vector>

#include "core/program/ProgramGlobals.h"
#include "execution/delivery/UploadDriver.h"
#include "platform/FolderCreation.h"
#include "platform/NoDestructor.h"
#include "platform/PathText.h"
#include "platform/TextCodec.h"
#include "platform/ThreadRegistry.h"
#include "platform/Wait.h"
#include "ui/main/notices/NoticeHttpClient.h"
#include "ui/main/notices/NoticeReply.h"

namespace {

// The notice thread writes them, also one left to end its request alone: never destroyed.
tw::NoDestructor<std::mutex> s_noticeLock;
tw::NoDestructor<TNoticeState> s_noticeState;
std::mutex& g_NoticeLock = s_noticeLock.get();
TNoticeState& g_NoticeState = s_noticeState.get();

constexpr int kTimeOutSeconds = 30;
constexpr unsigned kPassMs = 1000;

// A stop request waits in the notice thread's queue.
bool StopWaiting() {
    tw::ThreadMessage message;
    // Passed to the request as its stop check, so a queued stop message ends a transfer that is
    // under way.
    return tw::PeekThreadMessage(message, false) && message.message == WM_STOP_THREAD;
}

// Truncates any earlier page. The result is true only if the write and flush left the stream good,
// which is also false when the file could not be opened.
bool WritePage(const std::wstring& path, const std::wstring& page) {
    const std::string bytes = tw::WideToUtf8(page);
    std::ofstream out(tw::WideToPath(path), std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.flush();
    return out.good();
}

}  // namespace

namespace tw {

TNoticeState CurrentNotice() {
    const std::lock_guard lock(g_NoticeLock);
    return g_NoticeState;
}

void SetCurrentNotice(const TNoticeState& state) {
    const std::lock_guard lock(g_NoticeLock);
    g_NoticeState = state;
    // The program-wide path and time code are updated under the same lock, so they never disagree
    // with the state.
    g_NoticeFilePath = state.FilePath;
    g_NoticeTimeCode = state.TimeCode;
}

void ForgetNoticeFile() {
    const std::lock_guard lock(g_NoticeLock);
    // Only the path copies are cleared; the time code stays, so later requests still send it.
    g_NoticeState.FilePath.clear();
    g_NoticeFilePath.clear();
}

}  // namespace tw

int CNoticeFetcher::FetchNotice(std::wstring& pagePath, const tw::StopCheck& stop) {
    pagePath.clear();
    const TOptions options = tw::CopyOptions();
    // Every failure returns 0: no address, a failed transfer, an empty body, no new notice, a
    // folder that cannot be made, or a failed write.
    if (options.NoticeUrl.empty()) return 0;
    THTTPOptions settings;
    settings.URL = options.NoticeUrl;
    settings.TimeOutSeconds = kTimeOutSeconds;
    CNoticeHttpClient client(settings);
    client.SetStopCheck(stop);
    client.SetTrust({tw::WideToPath(tw::TrustedCertificatesPath())});
    std::string body;
    // The time code recorded when the last notice window opened is sent as LAST_TIME.
    if (client.PostForm({{L"LAST_TIME", options.NotifyTime}}, body) != 0 || body.empty()) return 0;

    const TNoticeReply reply = ParseNoticeReply(DecodeNoticeBody(body));
    if (!reply.IsNew) return 0;
    // Starts from the current state so the file path a window may still be using is kept; only the
    // time code and size change here.
    TNoticeState state = tw::CurrentNotice();
    state.TimeCode = reply.TimeCode;
    state.Width = reply.Width;
    state.Height = reply.Height;
    tw::SetCurrentNotice(state);
    // Time code and size are already stored at this point, so a later folder or write failure
    // still leaves them recorded.
    if (reply.Page.empty()) return 1;
    const std::wstring folder = g_DataFolder + L"Temp/";
    if (!tw::FolderCreationSucceeded(tw::CreateFolderTree(tw::WideToPath(folder)))) return 0;
    // The same file name is used every time, so each new page replaces the previous one.
    const std::wstring path = folder + L"Notify.html";
    if (!WritePage(path, reply.Page)) return 0;
    pagePath = path;
    return 1;
}

int CNoticeFetcher::ThreadProc(const std::shared_ptr<TArrivedGate>& arrived) {
    int counter = 0;
    bool shortWait = true;
    for (;;) {
        tw::ThreadMessage message;
        // The stop message is taken off the queue and checked at the start of every pass, before
        // any fetch.
        if (tw::PeekThreadMessage(message, true) && message.message == WM_STOP_THREAD) return 0;
        if (counter == 0) {
            std::wstring path;
            if (FetchNotice(path, StopWaiting) == 1) {
                TNoticeState state = tw::CurrentNotice();
                state.FilePath = path;
                tw::SetCurrentNotice(state);
                // The gate runs the callback only while it is open, and an empty function is
                // skipped.
                arrived->Run([](const TNoticeArrived& tell) {
                    if (tell) tell();
                });
            }
        }
        ++counter;
        // The counter starts at 0, so the first pass fetches at once. After 21600 one-second
        // passes (6 hours) the counter resets and shortWait flips to false. The next reset comes
        // after 64800 passes (18 hours), and the two waits then alternate.
        if ((shortWait && counter >= kShortPasses) || counter >= kLongPasses) {
            shortWait = !shortWait;
            counter = 0;
        }
        tw::SleepInterruptible(kPassMs);
    }
}

bool CNoticeFetcher::Start(TNoticeArrived arrived) {
    if (IsRunning()) return false;
    arrived_ = std::move(arrived);
    gate_ = std::make_shared<TArrivedGate>();
    gate_->Open(&arrived_);
    // The lambda holds its own shared pointer to the gate, so the gate outlives this object if the
    // thread does.
    return worker_.Start([gate = gate_] { return ThreadProc(gate); });
}

void CNoticeFetcher::Stop() {
    // The callback goes with this object: a call of it under way ends first.
    if (gate_) gate_->CloseAndWait(kStopMs, [] {});
    // The gate is closed before the worker is stopped, so no callback can start during the stop or
    // after it.
    if (!worker_.IsStarted()) return;
    worker_.Stop(kStopMs);
}
