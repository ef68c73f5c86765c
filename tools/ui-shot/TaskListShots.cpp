#include "TaskListShots.h"

#include <wx/frame.h>
#include <wx/sizer.h>

#include <cstdlib>
#include <filesystem>

#include <wx/aui/auibook.h>
#include "core/program/ProgramGlobals.h"
#include "core/program/TaskTable.h"
#include "execution/manager/TaskManager.h"
#include "ui/controls/grid/VexaGridCtrl.h"
#include "ui/main/frame/MainFrame.h"
#include "ui/main/logs/ErrorReportBarDlg.h"
#include "ui/main/look/ApplicationLook.h"
#include "ui/main/tasklist/TaskListDlg.h"

namespace {

constexpr std::int64_t kNow = 1765700000;

// A frame that plays the main window for the list; the list is not opened, so no task runs.
class CShotFrame : public wxFrame, public IMainFrameHost {
public:
    CShotFrame() : wxFrame(nullptr, wxID_ANY, "Tarnwell for MySQL", wxDefaultPosition, wxSize(1280, 560)) {}
    wxWindow* FrameWindow() override { return this; }
    void SelectedTaskChanged(int) override {}
    void ErrorReportAdded() override {}
    int CurrentCategory() const override { return 0; }
    void SelectCategory(int) override {}
};

void AddSample(int id, const wchar_t* name, int type, bool automatic, int state, int progress, int deleted) {
    CTaskListItem item;
    item.Task.ID = id;
    item.Task.Name = name;
    item.Task.Type = type;
    item.Task.UseScheduler = automatic ? 1 : 0;
    item.Task.SchedulerData.SchedulerType = 2 + id % 3;
    item.Task.Deleted = deleted;
    item.Task.LastRunTime = id % 2 ? kNow - 86400 * id : 0;
    // One run stopped by the user and one that failed, as the list marks them.
    item.Task.LastRunStopped = id == 3 ? 1 : 0;
    item.Task.LastRunFailed = id == 5 ? 1 : 0;
    item.State = state;
    item.Progress = progress;
    item.NextRunTime = automatic && state == 0 ? kNow + 3600 * id : 0;
    AddTaskListItem(item);
}

void PrepareSampleTasks() {
    static bool prepared = false;
    if (prepared) return;
    prepared = true;
    InitTaskTable();
    AddSample(1, L"Nightly sales backup", 0, true, 0, 0, 0);
    AddSample(2, L"Copy orders to the reporting server", 1, true, 2, 45, 0);
    AddSample(3, L"Stock database snapshot", 2, false, 1, 0, 0);
    AddSample(4, L"Restore sales from last night", 3, false, 1, 0, 0);
    AddSample(5, L"Bring back stock from the old server", 4, false, 1, 0, 0);
    AddSample(6, L"Purge old log rows", 6, true, 1, 0, 0);
    AddSample(7, L"Weekly archive of 2024 orders", 0, true, 1, 0, 1);
    AddSample(8, L"Test restore", 5, false, 1, 0, 1);
}

}  // namespace

wxTopLevelWindow* CreateTaskListFrame(int category) {
    PrepareSampleTasks();
    auto* frame = new CShotFrame;
    auto* view = new CTaskListDlg(frame, *frame, g_TaskManager);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(view, 1, wxEXPAND);
    frame->SetSizer(sizer);
    view->RefillGrid(category);
    if (view->Grid()->GetNumberRows() > 1) view->Grid()->SetCurrentRow(category == 7 ? 0 : 1);
    frame->Layout();
    return frame;
}

// The main window at the given size (maximised on a 1280 x 800 screen unless said otherwise),
// over the sample tasks and two error reports, one longer than its column.
wxTopLevelWindow* CreateMainFrameWithTasks(int look, wxSize size = wxSize(1280, 800)) {
    PrepareSampleTasks();
    {
        const std::lock_guard lock(g_ErrorReportsLock);
        g_ErrorReports.clear();
        TLogEntry report;
        report.LogType = 1;
        report.CurrentTaskID = 2;
        report.Date = kNow - 600;
        report.LogInformation =
            L"Can't connect to MySQL server on 'reports.example' (111 \"Connection refused\"): the "
            L"copy stopped before its first table, and nothing on the target was changed by it.";
        g_ErrorReports.push_back(report);
        report.CurrentTaskID = 1;
        report.Date = kNow - 86400;
        report.LogInformation = L"Disk full (/backup/sales): 0 bytes left.";
        g_ErrorReports.push_back(report);
    }
    auto* frame = new CMainFrame();  // owned by wx as a top-level window
    frame->OnSkinCommand(look);
    frame->SetSize(size);
    auto* view = new CTaskListDlg(frame->GetClientPanel(), *frame, g_TaskManager);
    frame->SetView(view);
    view->RefillGrid(0);
    if (view->Grid()->GetNumberRows() > 1) view->Grid()->SetCurrentRow(1);
    frame->ErrorReportBar()->RefreshList();
    frame->BarsNotebook()->SetSelection(1);
    return frame;
}

// The main window on a first start: no task yet, the list says what to do first and the
// commands that act on tasks are greyed.
wxTopLevelWindow* CreateMainFrameWithoutTasks(wxSize size) {
    InitTaskTable();
    auto* frame = new CMainFrame();  // owned by wx as a top-level window
    frame->OnSkinCommand(kLookBlue);
    frame->SetSize(size);
    auto* view = new CTaskListDlg(frame->GetClientPanel(), *frame, g_TaskManager);
    frame->SetView(view);
    view->RefillGrid(0);
    return frame;
}

std::vector<ShotWindow> TaskListShotWindows() {
    // All active tasks are the picture of template 160 ("dialog-160").
    return {{"task-list-deleted", [](const wxString&) { return CreateTaskListFrame(7); }},
            {"main-frame-tasks", [](const wxString&) { return CreateMainFrameWithTasks(kLookBlue); }},
            {"main-frame-tasks-aqua", [](const wxString&) { return CreateMainFrameWithTasks(kLookAqua); }},
            {"main-frame-tasks-black", [](const wxString&) { return CreateMainFrameWithTasks(kLookBlack); }},
            // A 1024 x 768 screen, and the window's own least size.
            {"main-frame-tasks-1024",
             [](const wxString&) { return CreateMainFrameWithTasks(kLookBlue, wxSize(1024, 768)); }},
            {"main-frame-tasks-760",
             [](const wxString&) { return CreateMainFrameWithTasks(kLookBlue, wxSize(760, 560)); }},
            {"main-frame-empty-1024", [](const wxString&) { return CreateMainFrameWithoutTasks(wxSize(1024, 768)); }}};
}
