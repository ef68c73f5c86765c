// What the window tests of the task wizard share: the modal window open now, a button pressed
// as a click sends it, steps a timer tries in turn while modal windows run, the task list as
// the main window keeps it, and the test server as a saved connection.
#pragma once

#include <gtest/gtest.h>
#include <wx/combobox.h>
#include <wx/timer.h>
#include <wx/toplevel.h>

#include <fstream>
#include <functional>
#include <iterator>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "core/ProgramGlobals.h"
#include "engine/MySqlTestPeer.h"
#include "execution/TaskManager.h"
#include "platform/PathText.h"
#include "res/templates/WizardTemplates.h"
#include "ui/dialogs/NewTaskAdder.h"
#include "ui/dialogs/WizardSheet.h"

namespace tw::test {

template <class Dialog>
Dialog* OpenModal() {
    for (wxWindow* window : wxTopLevelWindows) {
        if (auto* dialog = dynamic_cast<Dialog*>(window); dialog && dialog->IsModal()) return dialog;
    }
    return nullptr;
}

inline void Press(wxWindow& window, int id) {
    wxCommandEvent click(wxEVT_BUTTON, id);
    click.SetEventObject(window.FindWindow(id));
    window.GetEventHandler()->ProcessEvent(click);
}

// Steps that a timer tries in turn while modal windows run; a step returns true when done.
class CUserScript {
public:
    explicit CUserScript(std::vector<std::function<bool()>> steps) : steps_(std::move(steps)) {
        timer_.Bind(wxEVT_TIMER, [this](wxTimerEvent&) {
            if (step_ < steps_.size() && !busy_) {
                busy_ = true;  // a step may open a modal window whose loop runs this timer again
                if (steps_[step_]()) ++step_;
                busy_ = false;
            }
        });
        timer_.Start(40);
    }
    bool Done() const { return step_ == steps_.size(); }
    std::size_t Step() const { return step_; }

private:
    std::vector<std::function<bool()>> steps_;
    std::size_t step_ = 0;
    bool busy_ = false;
    wxTimer timer_;
};

// The task list as the main window keeps it: rows, and the commands through the manager.
class CRecordingList : public CNewTaskList {
public:
    void ShowAllActiveTasks() override {}
    void AddTaskRow(CTaskListItem& item) override { rows.push_back(item.Task.ID); }
    void StartTask(CTaskListItem& item) override { g_TaskManager.StartTask(item, 0); }
    void RunTaskNow(CTaskListItem& item) override { g_TaskManager.RunTaskNow(item); }
    std::vector<int> rows;
};

inline std::string FileBytes(const std::wstring& path) {
    std::ifstream in(tw::WideToPath(path), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// The test server as the one saved connection.
inline void SaveTestServer(const MariaDbPeer& peer) {
    TConnectionEntry entry;
    static_cast<TConnection&>(entry) = PeerConnection(peer);
    entry.ID = 7;
    entry.Name = L"Test server";
    const std::lock_guard lock(g_ConnectionsLock);
    g_Connections = {entry};
}

// The saved connection at that index chosen in the shown server page's list.
inline void ChooseConnection(CWizardSheet& sheet, int index) {
    auto* list = dynamic_cast<wxComboBox*>(sheet.ShownPage()->FormView().Window(IDC_CONNECTIONS));
    ASSERT_NE(list, nullptr);
    list->SetSelection(index);
    wxCommandEvent chosen(wxEVT_COMBOBOX, IDC_CONNECTIONS);
    chosen.SetEventObject(list);
    chosen.SetInt(index);
    list->GetEventHandler()->ProcessEvent(chosen);
}

}  // namespace tw::test
