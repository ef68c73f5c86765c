// Work over many tasks runs on a worker: the window goes on (its timers tick, its task threads
// are served), a progress window tells how far the work got once it takes more than a moment,
// and its Cancel, clicked as a user clicks it, stops the work after the step under way.
#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/dialog.h>
#include <wx/frame.h>
#include <wx/gauge.h>
#include <wx/stattext.h>
#include <wx/timer.h>
#include <wx/uiaction.h>

#include <atomic>
#include <thread>
#include <vector>

#include "GuiTest.h"
#include "ui/main/tasklist/TaskSteps.h"

namespace tw::test {
namespace {

using namespace std::chrono_literals;

wxDialog* OpenProgress() {
    for (wxWindow* window : wxTopLevelWindows) {
        auto* dialog = dynamic_cast<wxDialog*>(window);
        if (!dialog || !dialog->IsModal()) continue;
        for (wxWindow* child : dialog->GetChildren())
            if (dynamic_cast<wxGauge*>(child)) return dialog;
    }
    return nullptr;
}

TEST(TaskSteps, TheWindowGoesOnShowsProgressAndCancelStopsAfterTheStepUnderWay) {
    auto* frame = new wxFrame(nullptr, wxID_ANY, "Tarnwell for MySQL", wxPoint(100, 100), wxSize(600, 400));
    frame->Show();
    ASSERT_TRUE(PumpUntil([&] { return frame->IsShownOnScreen(); }));

    std::atomic<bool> release{false};
    std::atomic<bool> thirdBegun{false};
    std::vector<int> stepped;  // written by the worker only, read after its end
    int finished = -1;
    const auto step = [&](int i) {
        if (i == 2) {
            thirdBegun = true;
            while (!release) std::this_thread::sleep_for(5ms);
        }
        stepped.push_back(i);
    };

    int ticks = 0;
    wxTimer heartbeat;
    heartbeat.Bind(wxEVT_TIMER, [&](wxTimerEvent&) { ++ticks; });
    heartbeat.Start(20);

    int ticksWhenShown = -1;
    wxString shownText;
    bool clicked = false;
    wxTimer script;
    script.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        wxDialog* progress = OpenProgress();
        if (!progress || !thirdBegun) return;
        if (ticksWhenShown < 0) {
            ticksWhenShown = ticks;
            return;
        }
        if (clicked || ticks < ticksWhenShown + 5) return;
        clicked = true;
        for (wxWindow* child : progress->GetChildren())
            if (auto* text = dynamic_cast<wxStaticText*>(child)) shownText = text->GetLabel();
        wxButton* cancel = dynamic_cast<wxButton*>(progress->FindWindow(wxID_CANCEL));
        ASSERT_NE(cancel, nullptr);
        wxUIActionSimulator user;
        const wxPoint onCancel = cancel->GetScreenRect().GetPosition() + cancel->GetSize() / 2;
        user.MouseMove(onCancel);
        PumpUntil([onCancel] { return wxGetMousePosition() == onCancel; });
        user.MouseClick();
        PumpUntil([&] { return !cancel->IsEnabled(); });
        release = true;
    });
    script.Start(30);

    const int done = tw::ui::RunTaskSteps(
        frame, "Removing the tasks", 10, step, [&](int count) { finished = count; }, 0ms);
    script.Stop();
    heartbeat.Stop();
    EXPECT_TRUE(clicked);
    EXPECT_GE(ticks, ticksWhenShown + 5) << "the window's timers went on during the work";
    EXPECT_EQ(shownText, "Removing the tasks: 2 of 10...");
    EXPECT_EQ(done, 3);
    EXPECT_EQ(stepped, (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(finished, 3) << "the end of the work hears how far it got";
    EXPECT_EQ(OpenProgress(), nullptr);

    // Quick work opens no window at all.
    bool anyWindow = false;
    script.Bind(wxEVT_TIMER, [&](wxTimerEvent&) { anyWindow = anyWindow || OpenProgress(); });
    script.Start(10);
    std::vector<int> quick;
    EXPECT_EQ(tw::ui::RunTaskSteps(frame, "Restoring the tasks", 5, [&](int i) { quick.push_back(i); }), 5);
    script.Stop();
    EXPECT_EQ(quick, (std::vector<int>{0, 1, 2, 3, 4}));
    EXPECT_FALSE(anyWindow);
    frame->Destroy();
}

}  // namespace
}  // namespace tw::test
