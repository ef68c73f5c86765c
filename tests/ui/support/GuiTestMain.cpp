#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/dialog.h>
#include <wx/evtloop.h>
#include <wx/log.h>
#include <wx/msgdlg.h>
#include <wx/timer.h>
#include <wx/toplevel.h>
#include <wx/uiaction.h>
#include <wx/utils.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <mutex>
#include <thread>

#include "GuiTest.h"
#include "PrivateDisplay.h"
#include "ui/controls/forms/UiMessageBox.h"

namespace {

// A modal window that has stood this long while nothing happened in the process (no click, no
// key, no message of a worker, no window opened or closed) has no one left to end it: the test
// fails and its modal windows are ended so that it can return. A test that works slowly under
// load keeps making things happen and is never cut short by its length.
constexpr int kStallSeconds = 90;
// Past this long without its event loop running at all (a deadlock), the process ends, so no
// test can hang the suite.
constexpr int kHardStopSeconds = 300;

using Clock = std::chrono::steady_clock;
// When something last happened in the process; kept by the application's event filter.
Clock::time_point g_lastActivity = Clock::now();

// Events that come by themselves while a window waits: a stalled window keeps receiving them.
bool IsActivity(const wxEvent& event) {
    const wxEventType type = event.GetEventType();
    return type != wxEVT_TIMER && type != wxEVT_IDLE && type != wxEVT_PAINT && type != wxEVT_ERASE_BACKGROUND &&
           type != wxEVT_UPDATE_UI && type != wxEVT_SET_CURSOR && type != wxEVT_SIZE && type != wxEVT_MOVE;
}

// Shift taps the application has seen go up; SettleInput waits for its own.
int g_shiftReleases = 0;
// Paint events the application has seen; Settle waits for a frame drawn after its call.
long g_paints = 0;
// Mouse buttons the application has seen go up; ClickAndSettle waits for its own.
int g_buttonReleases = 0;

std::vector<tw::test::AnsweredMessage> g_answered;
std::deque<int> g_answers;

int AnswerMessage(const wxString& text, const wxString& caption, long style) {
    g_answered.push_back({text, caption, style});
    if (!g_answers.empty()) {
        const int answer = g_answers.front();
        g_answers.pop_front();
        return answer;
    }
    return (style & wxYES_NO) ? wxNO : wxOK;
}

// The guard of each test against a stalled modal window, and behind it a watchdog thread for a
// test whose event loop no longer runs at all.
class GuardListener : public testing::EmptyTestEventListener {
public:
    GuardListener() : watchdog_([this] { Watch(); }) {
        timer_.Bind(wxEVT_TIMER, [this](wxTimerEvent&) { Check(); });
        timer_.Start(1000);
    }
    ~GuardListener() override {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            quit_ = true;
        }
        wake_.notify_all();
        watchdog_.join();
    }

    void OnTestStart(const testing::TestInfo& info) override {
        g_answered.clear();
        g_answers.clear();
        g_lastActivity = Clock::now();
        std::lock_guard<std::mutex> lock(mutex_);
        name_ = std::string(info.test_suite_name()) + "." + info.name();
        heartbeat_ = Clock::now();
        running_ = true;
        wake_.notify_all();
    }

    void OnTestEnd(const testing::TestInfo&) override {
        std::lock_guard<std::mutex> lock(mutex_);
        running_ = false;
    }

private:
    // Runs on the event loop, in modal loops too.
    void Check() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            heartbeat_ = Clock::now();
        }
        if (!ModalRuns() || Clock::now() - g_lastActivity < std::chrono::seconds(kStallSeconds)) return;
        ADD_FAILURE() << "a modal window stood for " << kStallSeconds << " s while nothing happened";
        g_lastActivity = Clock::now();
        for (wxWindow* window : wxTopLevelWindows) {
            if (auto* dialog = dynamic_cast<wxDialog*>(window); dialog && dialog->IsModal())
                dialog->EndModal(wxID_CANCEL);
        }
        if (wxEventLoopBase* loop = wxEventLoopBase::GetActive(); loop && loop != wxTheApp->GetMainLoop()) loop->Exit();
    }

    static bool ModalRuns() {
        for (wxWindow* window : wxTopLevelWindows) {
            if (auto* dialog = dynamic_cast<wxDialog*>(window); dialog && dialog->IsModal()) return true;
        }
        const wxEventLoopBase* loop = wxEventLoopBase::GetActive();
        return loop && loop != wxTheApp->GetMainLoop();
    }

    void Watch() {
        std::unique_lock<std::mutex> lock(mutex_);
        while (!quit_) {
            if (running_ && Clock::now() - heartbeat_ >= std::chrono::seconds(kHardStopSeconds)) {
                std::fprintf(stderr, "%s: its event loop has not run for %d s, stopping the process\n", name_.c_str(),
                             kHardStopSeconds);
                std::_Exit(124);
            }
            wake_.wait_for(lock, std::chrono::seconds(1));
        }
    }

    wxTimer timer_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::string name_;
    Clock::time_point heartbeat_;
    bool running_ = false;
    bool quit_ = false;
    std::thread watchdog_;
};

class CGuiTestApp : public wxApp {
public:
    bool OnInit() override {
        // Errors logged by wx would open modal boxes of their own.
        delete wxLog::SetActiveTarget(new wxLogStderr());
        tw::ui::SetMessageAnswerHook(AnswerMessage);
        CallAfter([this] {
            // Made and removed while wx runs: its timer belongs to the event loop.
            testing::TestEventListeners& listeners = testing::UnitTest::GetInstance()->listeners();
            auto* guard = new GuardListener();
            listeners.Append(guard);
            result_ = RUN_ALL_TESTS();
            delete listeners.Release(guard);
            ExitMainLoop();
        });
        return true;
    }

    int FilterEvent(wxEvent& event) override {
        if (IsActivity(event)) g_lastActivity = Clock::now();
        if (event.GetEventType() == wxEVT_KEY_UP && static_cast<wxKeyEvent&>(event).GetKeyCode() == WXK_SHIFT)
            ++g_shiftReleases;
        if (event.GetEventType() == wxEVT_PAINT) ++g_paints;
        if (event.GetEventType() == wxEVT_LEFT_UP || event.GetEventType() == wxEVT_RIGHT_UP ||
            event.GetEventType() == wxEVT_MIDDLE_UP)
            ++g_buttonReleases;
        return wxApp::FilterEvent(event);
    }

    int OnRun() override {
        wxApp::OnRun();
        return result_;
    }

private:
    int result_ = 1;
};

}  // namespace

namespace tw::test {

const std::vector<AnsweredMessage>& AnsweredMessages() { return g_answered; }

void QueueMessageAnswer(int answer) { g_answers.push_back(answer); }

RealMessageBoxes::RealMessageBoxes() { tw::ui::SetMessageAnswerHook({}); }

RealMessageBoxes::~RealMessageBoxes() { tw::ui::SetMessageAnswerHook(AnswerMessage); }

bool PumpUntil(const std::function<bool()>& condition, std::source_location where) {
    constexpr auto kNoteEvery = std::chrono::seconds(60);
    auto note = std::chrono::steady_clock::now() + kNoteEvery;
    while (!condition()) {
        wxTheApp->Yield(true);
        wxMilliSleep(10);
        if (std::chrono::steady_clock::now() >= note) {
            std::fprintf(stderr, "still waiting at %s:%u\n", where.file_name(), static_cast<unsigned>(where.line()));
            note += kNoteEvery;
        }
    }
    return true;
}

namespace {

void RunQueued() {
    // Twice: what the first pass runs may queue more.
    for (int pass = 0; pass < 2; ++pass) {
        while (wxTheApp->Pending()) wxTheApp->Dispatch();
        wxTheApp->ProcessPendingEvents();
        wxTheApp->ProcessIdle();
    }
}

}  // namespace

void Settle() {
    RunQueued();
    // The toolkit lays out and draws in frames of its own clock: once a window shown on the
    // screen has been painted after everything above, the sizes of a frame have reached every
    // window too.
    bool shown = false;
    for (wxWindow* window : wxTopLevelWindows) {
        auto* top = dynamic_cast<wxTopLevelWindow*>(window);
        if (!top || !top->IsShownOnScreen() || top->IsIconized()) continue;
        top->Refresh();
        shown = true;
    }
    if (!shown) return;
    const long painted = g_paints;
    PumpUntil([painted] { return g_paints > painted; });
    RunQueued();
}

InputMarker::InputMarker() : seen_(g_shiftReleases) {
    wxUIActionSimulator input;
    input.KeyDown(WXK_SHIFT);
    input.KeyUp(WXK_SHIFT);
}

bool InputMarker::Arrived() const { return g_shiftReleases > seen_; }

void SettleInput() {
    const InputMarker marker;
    PumpUntil([&marker] { return marker.Arrived(); });
    Settle();
}

void ClickAndSettle(int button) {
    const int released = g_buttonReleases;
    wxUIActionSimulator().MouseClick(button);
    PumpUntil([released] { return g_buttonReleases > released; });
    Settle();
}

bool HasKeyboardFocus(wxTopLevelWindow& window) {
    wxWindow* focus = wxWindow::FindFocus();
    return window.IsActive() && focus && wxGetTopLevelParent(focus) == &window;
}

const char* ProgramFolder() { return TW_PROGRAM_FOLDER; }

}  // namespace tw::test

wxIMPLEMENT_APP_NO_MAIN(CGuiTestApp);

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    setenv("GDK_BACKEND", "x11", 0);
    // Listing the tests needs no display.
    if (GTEST_FLAG_GET(list_tests)) return RUN_ALL_TESTS();
    tw::test::PrivateDisplay display;
    if (const std::string failure = display.Start(); !failure.empty()) {
        std::fprintf(stderr, "no display for the window tests: %s\n", failure.c_str());
        return 1;
    }
    return wxEntry(argc, argv);
}
