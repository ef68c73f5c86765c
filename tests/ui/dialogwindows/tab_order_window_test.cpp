// Tab through the dialogs built from a template, on the virtual display with a window manager and
// real keys: each control that is shown and enabled is reached once, in the order its template
// declares (its rows from the top), the buttons last, and the walk comes back to where it began.
// The dialogs with rules open as the program opens them, so that a control their rules enable is
// reached too; a password for a ZIP file is set by keys alone.
#include <gtest/gtest.h>
#include <wx/checkbox.h>
#include <wx/control.h>
#include <wx/frame.h>
#include <wx/radiobut.h>
#include <wx/spinbutt.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "GuiTest.h"
#include "WindowDriving.h"
#include "WizardDriving.h"
#include "res/templates/DialogTemplates.h"
#include "res/templates/OptionDialogIds.h"
#include "stores/StoresFixture.h"
#include "support/TestSupport.h"
#include "ui/controls/forms/VexaCustomDialog.h"
#include "ui/dialogs/connection/SettingsDialogs.h"
#include "ui/dialogs/pages/OptionDialogs.h"
#include "ui/dialogs/schedule/ScheduleDialogs.h"

namespace tab_order_window_test {

using namespace tw::test;

// The radio buttons of the group that `radio` stands in: from the one that starts it to the next
// that starts another, among its siblings.
std::vector<const wxRadioButton*> GroupOf(const wxRadioButton& radio) {
    std::vector<const wxRadioButton*> group;
    bool in = false;
    for (const wxWindow* sibling : radio.GetParent()->GetChildren()) {
        const auto* other = dynamic_cast<const wxRadioButton*>(sibling);
        if (!other) continue;
        if (other->HasFlag(wxRB_GROUP)) {
            if (in) break;
            group.clear();
        }
        group.push_back(other);
        if (other == &radio) in = true;
    }
    return group;
}

// A control is a stop, and a window of no children that takes the keys, not a panel that holds
// controls; a group of radio buttons is one stop, its chosen button (the arrows move within it);
// the up-down beside a number field is worked by the field's own arrow keys.
bool IsStop(const wxWindow& window) {
    if ((!dynamic_cast<const wxControl*>(&window) && !window.GetChildren().empty()) || window.IsTopLevel() ||
        !window.IsShownOnScreen() || !window.IsEnabled() || !window.AcceptsFocusFromKeyboard())
        return false;
    if (dynamic_cast<const wxSpinButton*>(&window)) return false;
    if (const auto* radio = dynamic_cast<const wxRadioButton*>(&window)) {
        const std::vector<const wxRadioButton*> group = GroupOf(*radio);
        const auto chosen =
            std::find_if(group.begin(), group.end(), [](const wxRadioButton* r) { return r->GetValue(); });
        return radio == (chosen != group.end() ? *chosen : group.front());
    }
    return true;
}

// The controls that take the keys from Tab, each once: a control made of parts (a list and
// its rows, a field and its arrow) is one stop.
void CollectStops(wxWindow& window, std::vector<wxWindow*>& stops) {
    if (&window != wxGetTopLevelParent(&window) && IsStop(window)) {
        stops.push_back(&window);
        return;
    }
    for (wxWindow* child : window.GetChildren()) {
        if (!child->IsTopLevel() && child->IsShownOnScreen()) CollectStops(*child, stops);
    }
}

// Calls `seen` with every window below `root` that takes the keys, while it lives.
void WatchFocus(wxWindow& root, const std::function<void(wxWindow*)>& seen) {
    for (wxWindow* child : root.GetChildren()) {
        if (child->IsTopLevel()) continue;
        child->Bind(wxEVT_SET_FOCUS, [seen, child](wxFocusEvent& event) {
            event.Skip();
            seen(child);
        });
        WatchFocus(*child, seen);
    }
}

// The order the dialog declares: its template's, in which the builder made the controls (a
// field's own button right after it), then the button row from left to right as the toolkit lays
// it out. The templates list their rows from the top, a column of check boxes down the column.
std::vector<wxWindow*> DeclaredOrder(wxTopLevelWindow& dialog) {
    std::vector<wxWindow*> stops;
    CollectStops(dialog, stops);
    const auto inButtonRow = [&dialog](const wxWindow* stop) { return stop->GetParent() == &dialog; };
    std::stable_partition(stops.begin(), stops.end(), [&](const wxWindow* stop) { return !inButtonRow(stop); });
    const auto row = std::find_if(stops.begin(), stops.end(), inButtonRow);
    std::stable_sort(row, stops.end(), [](const wxWindow* a, const wxWindow* b) {
        return a->GetScreenRect().GetLeft() < b->GetScreenRect().GetLeft();
    });
    return stops;
}

// What the user sees of a stop: its id and its text, or its label's when it has none.
std::string Named(const wxWindow* window) {
    if (!window) return "(no window)";
    wxString text = window->GetLabel();
    for (const wxWindow* up = window; text.empty() && up && !up->IsTopLevel(); up = up->GetParent()) {
        text = up->GetLabel();
    }
    return std::to_string(window->GetId()) + " '" + text.ToStdString() + "'";
}

// The stop among `stops` that `focus` stands in (the focus may lie in a part of it).
const wxWindow* StopOf(const wxWindow* focus, const std::vector<wxWindow*>& stops) {
    for (const wxWindow* up = focus; up; up = up->GetParent()) {
        if (std::find(stops.begin(), stops.end(), up) != stops.end()) return up;
        if (up->IsTopLevel()) break;
    }
    return focus;
}

class TabOrderWindow : public StoresTest {
protected:
    void SetUp() override {
        StoresTest::SetUp();
        ASSERT_TRUE(LoadProgramUiTexts());
        ASSERT_TRUE(manager_.Running()) << "openbox did not start";
        ShowActiveOwner(frame_, "owner");
    }
    void TearDown() override {
        frame_->Destroy();
        StoresTest::TearDown();
    }

    // Shows the dialog, gives it the keys as the desktop does, and walks it with Tab from its
    // first control: the stops Tab reached, the first again at the end when the walk came round,
    // and what was expected.
    struct Walk {
        std::vector<std::string> Reached;
        std::vector<std::string> Expected;
    };
    Walk TabThrough(wxDialog& dialog) {
        Walk walk;
        dialog.Show();
        EXPECT_TRUE(PumpUntil([&dialog] { return dialog.IsShownOnScreen(); }));
        ActivateLikeTheDesktop(dialog);
        EXPECT_TRUE(PumpUntil([&dialog] { return HasKeyboardFocus(dialog); }));
        Settle();
        const std::vector<wxWindow*> order = DeclaredOrder(dialog);
        if (order.size() < 2) return walk;  // Tab has nowhere else to go
        for (const wxWindow* stop : order) walk.Expected.push_back(Named(stop));
        walk.Expected.push_back(Named(order.front()));
        // The stops as the keys reach them; the toolkit's own part of a control (the arrow of a
        // list one can type into) is no window of ours and is passed over.
        // Shared with the watch, which lives as long as the dialog.
        const auto reached = std::make_shared<std::vector<const wxWindow*>>();
        WatchFocus(dialog, [reached, order](wxWindow* window) {
            const wxWindow* stop = StopOf(window, order);
            if (std::find(order.begin(), order.end(), stop) == order.end()) return;  // an empty area
            if (reached->empty() || reached->back() != stop) reached->push_back(stop);
        });
        order.front()->SetFocus();
        EXPECT_TRUE(PumpUntil([&order] { return StopOf(wxWindow::FindFocus(), order) == order.front(); }));
        *reached = {order.front()};
        // Twice the stops at once: each may have a part of its own, and the walk comes round.
        PressKeys(std::vector<std::string>(2 * order.size() + 1, "Tab"));
        SettleInput();
        for (std::size_t i = 0; i < reached->size(); ++i) {
            walk.Reached.push_back(Named((*reached)[i]));
            if (i > 0 && (*reached)[i] == order.front()) break;
        }
        return walk;
    }

    const RealMessageBoxes real_;
    TempDir home_;
    WindowManager manager_{home_.path().string()};
    wxFrame* frame_ = nullptr;
};

TEST_F(TabOrderWindow, EveryTemplateDialogWalksInItsOrder) {
    // A dialog of a template alone holds no more than the template: the areas its dialog fills
    // with a control of its own (an HTML view, a list) are left out of the walk.
    for (const TDialogTemplate* dialog : DialogTemplates()) {
        SCOPED_TRACE(testing::Message() << "dialog " << dialog->Id << " '" << wxString(dialog->Caption) << "'");
        auto* window = new CVexaCustomDialog(*dialog, frame_);
        const Walk walk = TabThrough(*window);
        EXPECT_EQ(walk.Reached, walk.Expected);
        window->Destroy();
        Settle();
    }
}

// The dialogs whose rules enable and disable controls, as the program opens them: a control the
// rules enable after the dialog opened is reached as well.
TEST_F(TabOrderWindow, DialogsWithRulesWalkInTheirOrder) {
    const std::vector<std::pair<const char*, std::function<wxDialog*(wxWindow*)>>> dialogs{
        {"compression", [](wxWindow* parent) { return new COptionCompressionDlg(parent); }},
        {"compression with encryption",
         [](wxWindow* parent) {
             auto* dialog = new COptionCompressionDlg(parent);
             dialog->Logic.Compress.UseEncrypt = 1;
             return dialog;
         }},
        {"general options", [](wxWindow* parent) { return new COptionGeneralDlg(parent); }},
        {"task logs", [](wxWindow* parent) { return new COptionTaskLogsDlg(parent); }},
        {"mail", [](wxWindow* parent) { return new COptionSmtpDlg(parent); }},
        {"backup files", [](wxWindow* parent) { return new COptionBackupFileDlg(parent); }},
        {"incremental backup", [](wxWindow* parent) { return new COptionBackupDlg(parent); }},
        {"daily schedule", [](wxWindow* parent) { return new CSchdulerDailyDlg(parent); }},
        {"weekly schedule", [](wxWindow* parent) { return new CSchedulerWeeklyDlg(parent); }},
        {"monthly schedule", [](wxWindow* parent) { return new CSchedulerMonthlyDlg(parent); }},
        {"FTP", [](wxWindow* parent) { return new COptionFtpDlg(parent); }},
        {"SSH", [](wxWindow* parent) { return new COptionSshDlg(parent); }},
        {"SSL", [](wxWindow* parent) { return new COptionSslDlg(parent); }},
        {"proxy", [](wxWindow* parent) { return new COptionProxyServerDlg(parent); }},
    };
    for (const auto& [name, make] : dialogs) {
        SCOPED_TRACE(name);
        wxDialog* window = make(frame_);
        const Walk walk = TabThrough(*window);
        EXPECT_EQ(walk.Reached, walk.Expected);
        window->Destroy();
        Settle();
    }
}

// A ZIP password set by keys alone: Tab to Encryption, Space ticks it, and Tab goes on into the
// fields it enabled.
TEST_F(TabOrderWindow, AZipPasswordIsSetByKeys) {
    COptionCompressionDlg dialog(frame_);
    std::unique_ptr<CUserScript> script;
    bool typed = false;
    // Tab until the control holds the keys (a few presses at most), then the keys for it.
    const auto tabTo = [&dialog](int id, std::vector<std::string> keys) {
        return [&dialog, id, keys, presses = 0]() mutable {
            wxWindow* control = dialog.FindWindow(id);
            if (control && control->HasFocus()) {
                PressKeys(keys);
                return true;
            }
            if (++presses > 12) return false;  // never reached: the script stops here
            PressKeys({"Tab"});
            SettleInput();
            return false;
        };
    };
    script = std::make_unique<CUserScript>(std::vector<std::function<bool()>>{
        [&] {
            if (!dialog.IsModal() || !dialog.IsShownOnScreen()) return false;
            ActivateLikeTheDesktop(dialog);
            return true;
        },
        [&] {
            wxWindow* format = dialog.FindWindow(IDC_COMPRESS_FORMAT);
            if (!HasKeyboardFocus(dialog) || !format) return false;
            if (!format->HasFocus()) {
                format->SetFocus();
                return false;
            }
            return true;
        },
        tabTo(IDC_USE_ENCRYPTION, {"space"}),
        tabTo(IDC_PASSWORD, {"type:s3cret"}),
        tabTo(IDC_CONFIRM_PASSWORD, {"type:s3cret"}),
        [&] {
            if (dynamic_cast<wxTextCtrl*>(dialog.FindWindow(IDC_CONFIRM_PASSWORD))->GetValue() != "s3cret")
                return false;
            typed = true;
            PressKeys({"Return"});
            return true;
        },
    });
    const int result = dialog.ShowModal();
    EXPECT_TRUE(script->Done()) << "stopped at step " << script->Step();
    EXPECT_TRUE(typed);
    EXPECT_EQ(result, wxID_OK);
    EXPECT_EQ(dialog.Logic.Compress.UseEncrypt, 1);
    EXPECT_EQ(dialog.Logic.Compress.Password, L"s3cret");
}

}  // namespace tab_order_window_test
