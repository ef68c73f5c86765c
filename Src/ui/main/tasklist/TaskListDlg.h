// The task list: the panel that fills the main window's client area with the tasks of the
// chosen category, their live state, progress and run times, and the commands that act on
// them. It is the task manager's host (through the UI bridge) and the list that the task
// creation adds to.
#pragma once

#include <wx/imaglist.h>
#include <wx/menu.h>
#include <wx/panel.h>
#include <wx/stattext.h>
#include <wx/timer.h>

#include <chrono>
#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

#include "core/records/TaskRecord.h"
#include "execution/link/TaskHost.h"
#include "ui/dialogs/wizard/NewTaskAdder.h"
#include "ui/main/frame/MainView.h"
#include "ui/main/tasklist/LastRunResults.h"
#include "ui/main/tasklist/TaskListRows.h"

class wxBoxSizer;
class CTaskControl;
class CUiBridge;
class CVexaGridCtrl;
class wxButton;
class wxStaticText;

class CTaskListDlg : public wxPanel, public IMainView, public CTaskHost, public CNewTaskList {
public:
    // Runs the edit sheet of the task's type over `task`; true when it ended with OK.
    using TEditSheet = std::function<bool(wxWindow* parent, TTask& task)>;
    // Runs the backup-history dialog of the task.
    using THistoryDialog = std::function<void(int taskId)>;
    // The path the user chose, empty when none; `save` tells a save dialog from an open one.
    using TFileChooser = std::function<wxString(bool save, const wxString& defaultName)>;

    // Menu item ids stop below 32767: the context menus carry command 40100 + n as item
    // kMenuIdBase + n.
    static constexpr int kMenuIdBase = 6000;
    static constexpr int kFirstCommand = 40100;
    static constexpr int kLastCommand = 40199;
    static constexpr int MenuIdOf(int command) { return kMenuIdBase + command - kFirstCommand; }
    static constexpr int CommandOfMenuId(int item) { return item - kMenuIdBase + kFirstCommand; }

    // Refreshes come at most this often; the ones between are served together.
    static constexpr std::chrono::milliseconds kRefreshSpacing{100};

    CTaskListDlg(wxWindow* parent, IMainFrameHost& host, CTaskControl& tasks);
    ~CTaskListDlg() override;

    // Starts the task manager with this list as its host, fills the grid with the current
    // category and becomes the list that new tasks join.
    void Open();

    // --- IMainView ---
    wxWindow* ViewWindow() override { return this; }
    bool OnViewCommand(int id) override;
    bool UpdateViewCommand(int id, TCommandUiState& state) override;
    void ShowCategory(int category) override { RefillGrid(category); }
    // Selects the task's row alone, focused and scrolled into view; nothing without a row.
    void SelectTask(int taskId) override;
    void OnDailyPurge() override;

    // --- CTaskHost: served on the user-interface thread by the bridge ---
    void OnTaskRunStarted(int taskId, int logSetId) override;
    void OnTaskListRefresh() override;
    void OnTaskLogEvents() override;

    // --- CNewTaskList ---
    void ShowAllActiveTasks() override;
    void AddTaskRow(CTaskListItem& item) override;
    void StartTask(CTaskListItem& item) override;
    void RunTaskNow(CTaskListItem& item) override;

    // The grid of the category (-1 keeps the current one), built again.
    void RefillGrid(int category);
    // Every row refilled from its task; rows whose task left the category go.
    void RefreshAllRows();
    // The task's row refilled, when it has one.
    void RefreshTaskRow(int taskId);
    // The task id of the grid's current row, -1 when there is none.
    int GetCurrentTaskId() const;
    // By task id; nothing happens when the task has no row.
    void StartTask(int taskId);
    void RunTaskNow(int taskId);
    void StopTask(int taskId);

    // The commands (the frame calls them through OnViewCommand; the buttons directly).
    void StartSelectedTasks();
    void StopSelectedTasks();
    void RunSelectedTasksNow();
    void StartCategoryTasks();
    void StopCategoryTasks();
    void RunCategoryTasksNow();
    void RemoveSelectedTasks();
    void RemoveCategoryTasks();
    void OnRestore();
    void OnPermanentlyDelete();
    void CopySelectedTasks();
    void EditCurrentTask();
    void OpenTaskLogs();
    void OpenBackupHistory();
    void OnSaveTaskListAs();
    void OnLoadTaskList();

    // Edit and backup history stay disabled until their dialogs are given.
    void SetEditSheet(TEditSheet sheet) { editSheet_ = std::move(sheet); }
    void SetHistoryDialog(THistoryDialog dialog) { historyDialog_ = std::move(dialog); }
    void SetFileChooser(TFileChooser chooser) { chooser_ = std::move(chooser); }

    CVexaGridCtrl* Grid() const { return grid_; }
    // What the list says in place of rows (hidden while it has rows).
    wxStaticText* EmptyHint() const { return emptyHint_; }
    int Category() const { return category_; }
    const tw::TTaskCounters& Counters() const { return counters_; }
    // The row of the task, -1 when it has none.
    int RowOfTask(int taskId) const;
    // The context menu of the current category, its items enabled by the rules.
    std::unique_ptr<wxMenu> MakeContextMenu();

private:
    enum class TWalk { Selection, Category };
    using TTaskCall = std::function<int(CTaskListItem& item, const tw::TTaskRowFacts& before)>;

    void BuildControls();
    void ConfigureGrid();
    // The columns share the grid's width: each fixed one as wide as its texts, the name the rest.
    void FitColumns();
    tw::TTaskRowFacts FactsOf(const CTaskListItem& item);
    void ShowCategoryTitle(int category);
    // Fills the row from the item and counts it; with `update` a task that left the category
    // loses its row. False when the row is gone (or none was filled).
    bool FillRow(const CTaskListItem& item, int row, bool update);
    bool WriteRow(const CTaskListItem& item, int row, bool update);
    // Fits the columns again when what the time columns show changed.
    void FollowShownColumns();
    // The hint in place of rows, shown while the grid has none.
    void ShowEmptyHint();
    void WriteCells(int row, const tw::TTaskRowFacts& facts, const tw::TTaskRowFacts* before);
    void RemoveRow(int row);
    // The rows of those tasks go, in one batch; then the rows are striped and the commands
    // follow the selection left.
    void RemoveRowsOfTasks(const std::vector<int>& taskIds);
    // The tasks of the walk's rows that are still in the table, in the walk's order.
    std::vector<int> TaskIdsOf(TWalk walk) const;
    int AppendRow(const CTaskListItem& item);
    int TaskIdOfRow(int row) const;
    // Row indices, largest first.
    std::vector<int> WalkRows(TWalk walk) const;
    // Calls `call` for the tasks of the walk and refreshes each row whose call returned non-zero.
    void ForEachTask(TWalk walk, const TTaskCall& call);
    void CallForTask(int taskId, const std::function<int(CTaskListItem&)>& call);
    tw::TTaskListSelection SelectionSnapshot() const;
    // A question of Yes and No; true for Yes.
    bool Confirm(const wxString& question);
    void Tell(const wxString& text, long icon);
    // Removes the tasks to the deleted ones, or restores them from there, on a worker.
    void MarkTasksDeleted(std::vector<int> ids, bool deleted);
    void ServeRefresh();
    void OnGridSelection();
    void OnContextMenu(wxContextMenuEvent& event);
    void OnButton(int id);
    void UpdateButtons();
    // The header's buttons beside its caption, or under it when both do not fit `width`.
    void PlaceHeaderButtons(int width);
    wxString ChooseFile(bool save, const wxString& defaultName);
    bool LoadTaskListFile(const std::wstring& path);

    IMainFrameHost& host_;
    CTaskControl& tasks_;
    std::unique_ptr<CUiBridge> bridge_;
    CVexaGridCtrl* grid_ = nullptr;
    wxStaticText* title_ = nullptr;
    wxBoxSizer* header_ = nullptr;  // the caption and its buttons
    wxButton* restore_ = nullptr;
    wxButton* purge_ = nullptr;
    wxButton* saveAs_ = nullptr;
    wxImageList typeImages_;  // the task types, then the marks of a failed and a stopped run
    int failedImage_ = -1;
    int stoppedImage_ = -1;
    CLastRunResults results_;
    wxImageList buttonImages_;
    int category_ = 0;
    tw::TTaskCounters counters_;
    std::unordered_map<int, tw::TTaskRowFacts> shown_;  // by task id
    wxTimer refreshTimer_;
    std::chrono::steady_clock::time_point lastRefresh_{};
    int lastSelectedTask_ = -2;
    int refills_ = 0;
    int refilling_ = 0;
    tw::TShownColumns shownColumns_;
    // The shown name of the most letters: the name column keeps room for it.
    std::wstring longestName_;
    wxStaticText* emptyHint_ = nullptr;
    TEditSheet editSheet_;
    THistoryDialog historyDialog_;
    TFileChooser chooser_;
};

// The task list as the main window's view: made as a child of `parent`, started with the
// program's task manager and set as the list that created tasks join.
CTaskListDlg* CreateTaskListView(wxWindow* parent, IMainFrameHost& host);
