// What the window tests of the task wizard share: steps a timer tries in turn while modal
// windows run, the task list as the main window keeps it, the test server as a saved
// connection, and a walk through the wizard that acts on each page it shows.
#pragma once

#include <gtest/gtest.h>
#include <wx/checkbox.h>
#include <wx/combobox.h>
#include <wx/radiobut.h>
#include <wx/textctrl.h>
#include <wx/timer.h>
#include <wx/toplevel.h>

#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "GuiTest.h"
#include "WindowDriving.h"
#include "core/program/ProgramGlobals.h"
#include "engine/MySqlTestPeer.h"
#include "execution/manager/TaskManager.h"
#include "platform/PathText.h"
#include "platform/TextCodec.h"
#include "res/templates/WizardTemplates.h"
#include "ui/controls/trees/DatabaseTreeCtrl.h"
#include "ui/dialogs/restore/AddFolderDlg.h"
#include "ui/dialogs/wizard/NewTaskAdder.h"
#include "ui/dialogs/wizard/WizardSheet.h"

namespace tw::test {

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

// One more saved connection, after those there are.
inline void AddSavedServer(const TConnection& connection, const std::wstring& name) {
    TConnectionEntry entry;
    static_cast<TConnection&>(entry) = connection;
    entry.Name = name;
    const std::lock_guard lock(g_ConnectionsLock);
    entry.ID = static_cast<int>(g_Connections.size()) + 7;
    g_Connections.push_back(entry);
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

// What the user does on the shown page before pressing Next.
using TPageAction = std::function<void(CWizardSheet&)>;

// Presses through the modal wizard: on each page it shows, the action for that page, then
// Next. A page that keeps the user after Next ends the walk with Cancel, keeping the message it
// showed, so that no test hangs.
class CWizardWalker {
public:
    explicit CWizardWalker(std::map<int, TPageAction> actions) : actions_(std::move(actions)) {
        timer_.Bind(wxEVT_TIMER, [this](wxTimerEvent&) { Step(); });
        timer_.Start(40);
    }
    const std::vector<int>& Seen() const { return seen_; }
    const std::wstring& Stuck() const { return stuck_; }

private:
    void Step() {
        CWizardSheet* sheet = OpenModal<CWizardSheet>();
        if (busy_ || !sheet || !sheet->ShownPage()) return;
        busy_ = true;  // an action may open a modal window whose loop runs this timer again
        const int index = sheet->CurrentPage();
        const int id = sheet->ShownPage()->TemplateId();
        seen_.push_back(id);
        if (const auto found = actions_.find(id); found != actions_.end()) found->second(*sheet);
        if (sheet->IsModal()) {
            const std::size_t answered = AnsweredMessages().size();
            Press(*sheet, wxID_OK);
            if (sheet->IsModal() && sheet->CurrentPage() == index) {
                stuck_ = L"page " + std::to_wstring(id) + L": " +
                         (AnsweredMessages().size() > answered ? AnsweredMessages().back().Text.ToStdWstring()
                                                               : std::wstring(L"no message"));
                Press(*sheet, wxID_CANCEL);
                // What was typed is dropped only after a question.
                if (sheet->IsModal()) {
                    QueueMessageAnswer(wxYES);
                    Press(*sheet, wxID_CANCEL);
                }
            }
        }
        busy_ = false;
    }

    std::map<int, TPageAction> actions_;
    std::vector<int> seen_;
    std::wstring stuck_;
    bool busy_ = false;
    wxTimer timer_;
};

template <class Control>
void Click(CWizardPage& page, int id, wxEventType type) {
    auto* control = dynamic_cast<Control*>(page.FormView().Window(id));
    ASSERT_NE(control, nullptr) << id;
    control->SetValue(true);
    wxCommandEvent click(type, id);
    click.SetEventObject(control);
    click.SetInt(1);
    control->GetEventHandler()->ProcessEvent(click);
}

inline void ClickRadio(CWizardPage& page, int id) { Click<wxRadioButton>(page, id, wxEVT_RADIOBUTTON); }
inline void ClickCheck(CWizardPage& page, int id) { Click<wxCheckBox>(page, id, wxEVT_CHECKBOX); }

inline void Type(CWizardPage& page, int id, const std::wstring& text) {
    auto* edit = dynamic_cast<wxTextCtrl*>(page.FormView().Window(id));
    ASSERT_NE(edit, nullptr) << id;
    edit->SetValue(wxString(text));
}

// The top item of that name in a database tree.
inline wxTreeItemId TopItem(const CTriStateTreeCtrl& tree, const std::wstring& name) {
    wxTreeItemIdValue cookie;
    for (wxTreeItemId item = tree.GetFirstChild(tree.GetRootItem(), cookie); item.IsOk();
         item = tree.GetNextChild(tree.GetRootItem(), cookie)) {
        if (tree.GetItemText(item) == wxString(name)) return item;
    }
    return {};
}
// The same by a name in UTF-8.
inline wxTreeItemId TopItem(const CTriStateTreeCtrl& tree, const std::string& utf8Name) {
    return TopItem(tree, tw::Utf8ToWide(utf8Name));
}

// The add-folder button of the restore page pressed, and its prompt accepted with the folder
// it offers (the options' data folder).
inline void AddFolderAsOffered(CWizardPage& page, int addFolderButton) {
    CUserScript folder({[] {
        auto* prompt = OpenModal<CAddFolderDlg>();
        if (prompt) Press(*prompt, wxID_OK);
        return prompt != nullptr;
    }});
    Press(page, addFolderButton);
    EXPECT_TRUE(folder.Done());
}

}  // namespace tw::test
