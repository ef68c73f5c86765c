// The task list in a plain frame that plays the main window, over a data folder of its own and
// a task manager of the test's own.
#pragma once

#include <gtest/gtest.h>
#include <wx/frame.h>

#include <string>
#include <vector>

#include "GuiTest.h"
#include "core/program/TaskTable.h"
#include "core/store/TaskStore.h"
#include "execution/manager/TaskManager.h"
#include "stores/StorePaths.h"
#include "stores/StoresFixture.h"
#include "ui/controls/grid/VexaGridCtrl.h"
#include "ui/main/tasklist/TaskListDlg.h"

namespace tw::test {

class HostFrame : public wxFrame, public IMainFrameHost {
public:
    HostFrame() : wxFrame(nullptr, wxID_ANY, "Tarnwell for MySQL", wxDefaultPosition, wxSize(1200, 500)) {}

    wxWindow* FrameWindow() override { return this; }
    void SelectedTaskChanged(int taskId) override { Selected.push_back(taskId); }
    void ErrorReportAdded() override { ++ReportsAdded; }
    void ErrorReportsChanged() override { ++ReportsChanged; }
    int CurrentCategory() const override { return Category; }
    void SelectCategory(int category) override {
        Category = category;
        if (View) View->ShowCategory(category);
    }

    CTaskListDlg* View = nullptr;
    std::vector<int> Selected;
    int ReportsAdded = 0;
    int ReportsChanged = 0;
    int Category = 0;
};

class TaskListTest : public StoresTest {
protected:
    void SetUp() override {
        StoresTest::SetUp();
        ASSERT_TRUE(LoadProgramUiTexts());
        ASSERT_EQ(SaveTaskList(TaskListFilePath(), g_DataFolder), 0);
        frame_ = new HostFrame;
    }

    void TearDown() override {
        manager_.ClearAllTasks();
        if (frame_->View) frame_->View->Destroy();
        manager_.Stop(1);
        frame_->Destroy();
        Settle();
        StoresTest::TearDown();
    }

    // Opens the list in the frame: the task manager starts with it as host.
    CTaskListDlg& Open() {
        frame_->View = new CTaskListDlg(frame_, *frame_, manager_);
        frame_->View->Open();
        frame_->Show();
        return *frame_->View;
    }

    // A task as the creation adds it: in the table, with its log folder, in the task-list file.
    int AddTask(const std::wstring& name, int type = 6, bool automatic = false) {
        TTask task;
        task.Name = name;
        task.Type = type;
        task.UseScheduler = automatic ? 1 : 0;
        task.SchedulerData.SchedulerType = 2;
        CTaskListItem fresh;
        CTaskListItem* item = manager_.AddTask(fresh, task);
        EXPECT_NE(item, nullptr);
        EXPECT_EQ(CreateTaskLogFolder(task.ID), 0);
        TTask stored;
        EXPECT_TRUE(CopyTaskRecord(task.ID, stored));
        EXPECT_EQ(AppendTask(stored, g_DataFolder, TaskListFilePath()), 0);
        return task.ID;
    }

    // Many tasks at once, "Task 0" to "Task <count - 1>" of every type in turn, in the table
    // only (no log folders, nor the task-list file); their ids in order.
    std::vector<int> AddManyTasks(int count) {
        std::vector<int> ids;
        for (int n = 0; n < count; ++n) {
            TTask task;
            task.Name = L"Task " + std::to_wstring(n);
            task.Type = n % 7;
            CTaskListItem fresh;
            EXPECT_NE(manager_.AddTask(fresh, task), nullptr);
            ids.push_back(task.ID);
        }
        return ids;
    }

    CVexaGridCtrl& Grid() { return *frame_->View->Grid(); }

    std::vector<std::wstring> Names() {
        std::vector<std::wstring> names;
        for (int row = 0; row < Grid().GetNumberRows(); ++row)
            names.push_back(Grid().GetCellValue(row, 0).ToStdWstring());
        return names;
    }

    int Row(int taskId) { return frame_->View->RowOfTask(taskId); }

    // Selects the rows in the order given; the last one becomes the current row.
    void Select(const std::vector<int>& rows) {
        Grid().ClearSelection();
        for (const int row : rows) {
            Grid().SetGridCursor(row, 0);
            Grid().SelectRow(row, true);
        }
        Settle();
    }

    // The command as the context menu gives it.
    void Command(int id) {
        wxCommandEvent event(wxEVT_MENU, CTaskListDlg::MenuIdOf(id));
        event.SetEventObject(frame_->View);
        frame_->View->GetEventHandler()->ProcessEvent(event);
    }

    bool Enabled(int id) {
        TCommandUiState state;
        EXPECT_TRUE(frame_->View->UpdateViewCommand(id, state)) << id;
        return state.Enabled;
    }

    static std::vector<wxString> MessageTexts() {
        std::vector<wxString> texts;
        for (const AnsweredMessage& message : AnsweredMessages()) texts.push_back(message.Text);
        return texts;
    }

    static TTask Record(int id) {
        TTask task;
        CopyTaskRecord(id, task);
        return task;
    }

    CTaskManager manager_;
    HostFrame* frame_ = nullptr;
};

}  // namespace tw::test
