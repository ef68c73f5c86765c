// Acts on the modal dialogs a test opens through code it does not control (a command that
// runs a dialog with ShowModal): each dialog that becomes modal gets the next step, once.
#pragma once

#include <wx/dialog.h>
#include <wx/timer.h>
#include <wx/toplevel.h>

#include <functional>
#include <utility>
#include <vector>

namespace tw::test {

class ModalScript {
public:
    using Step = std::function<void(wxDialog&)>;

    explicit ModalScript(std::vector<Step> steps) : steps_(std::move(steps)) {
        timer_.Bind(wxEVT_TIMER, [this](wxTimerEvent&) { Tick(); });
        timer_.Start(40);
    }
    ~ModalScript() { timer_.Stop(); }
    ModalScript(const ModalScript&) = delete;
    ModalScript& operator=(const ModalScript&) = delete;

    // The steps that ran.
    std::size_t Ran() const { return ran_; }

    // A button press as the user makes it; a dialog that stays open (a check failed) is ended
    // with wxID_ABORT so that the test goes on.
    static void Press(wxDialog& dialog, int id) {
        wxCommandEvent click(wxEVT_BUTTON, id);
        click.SetEventObject(dialog.FindWindow(id));
        dialog.GetEventHandler()->ProcessEvent(click);
        if (dialog.IsModal()) dialog.EndModal(wxID_ABORT);
    }

private:
    void Tick() {
        if (ran_ >= steps_.size()) return;
        for (wxWindow* window : wxTopLevelWindows) {
            auto* dialog = dynamic_cast<wxDialog*>(window);
            if (!dialog || !dialog->IsModal() || dialog->GetName() == "scripted") continue;
            dialog->SetName("scripted");
            steps_[ran_++](*dialog);
            return;
        }
    }

    std::vector<Step> steps_;
    std::size_t ran_ = 0;
    wxTimer timer_;
};

}  // namespace tw::test
