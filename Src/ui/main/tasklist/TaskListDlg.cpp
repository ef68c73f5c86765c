#include "ui/main/tasklist/TaskListDlg.h"
#include "ui/controls/texts/TaskTypeTexts.h"

#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/utils.h>

#include <algorithm>
#include <ctime>
#include <initializer_list>
#include <mutex>
#include <unordered_set>

#include "core/program/LogQueue.h"
#include "core/program/ProgramGlobals.h"
#include "core/program/TaskTable.h"
#include "core/records/TaskType.h"
#include "core/text/TextHelpers.h"
#include "execution/delivery/DailyPurge.h"
#include "execution/manager/TaskControl.h"
#include "execution/manager/TaskManager.h"
#include "res/templates/TaskListTemplate.h"
#include "stores/RunLogs.h"
#include "ui/controls/forms/UiBridge.h"
#include "ui/controls/grid/VexaGridCtrl.h"
#include "ui/controls/texts/UiStringTable.h"
#include "ui/controls/widgets/ImageResources.h"
#include "ui/dialogs/editor/EditTask.h"
#include "ui/dialogs/wizard/CreateTaskDlg.h"
#include "ui/main/dialogs/MainWndDialog.h"
#include "ui/main/frame/FrameClock.h"
#include "ui/main/history/BackupHistoryDlg.h"
#include "ui/main/logs/LogsGrid.h"
#include "ui/main/logs/TaskLogsDlg.h"
#include "ui/main/look/LookColours.h"

namespace {

constexpr int kColumnName = 0;
constexpr int kColumnState = 1;
constexpr int kColumnProgress = 2;
constexpr int kColumnNextRun = 3;
constexpr int kColumnLastRun = 4;
constexpr int kColumnType = 5;
constexpr int kColumnRecurrence = 6;
// The least width of the name column when the others take the grid's width.
constexpr int kLeastNameWidth = 110;
// The name column keeps up to this many letters of the longest name, besides its picture.
constexpr int kLongNameLetters = 24;
constexpr int kNameMargins = 30;
// What an empty column keeps of its title when the window is narrow.
constexpr int kEmptyColumnLetters = 4;
constexpr int kProgressWidth = 96;
constexpr int kFurtherColumnWidth = 100;
constexpr int kExtraRowHeight = 8;

// Images of the shared list (strip 185) on the panel's buttons.
constexpr int kImageSave = 0;
constexpr int kImageLoad = 1;
constexpr int kImagePurge = 2;
constexpr int kImageRestore = 5;

const int kTaskMenu[] = {40102, 40103, 40104, 40105, 40107, 0,     40111, 0,
                         40122, 40123, 40124, 40126, 40127, 40128, 0,     40114};
const int kDeletedTaskMenu[] = {kRestoreDeletedTasksCommand, 0, kDeleteTasksForGoodCommand};

std::wstring TemplateText(const TUiStringGroup& texts, const TTemplateControl& control) {
    const std::wstring text = texts.GetText(static_cast<std::uint32_t>(control.Id));
    return text.empty() ? control.Text : text;
}

// Line 1 of the ribbon's text of the command.
wxString MenuCaption(int id) {
    const std::vector<std::wstring> lines =
        tw::SplitString(g_UiStringTable.GetGroup(L"RibbonBar").GetText(static_cast<std::uint32_t>(id)), L"\\n");
    return lines.empty() ? wxString() : wxString(lines.front());
}

}  // namespace

CTaskListDlg::CTaskListDlg(wxWindow* parent, IMainFrameHost& host, CTaskControl& tasks)
    : wxPanel(parent, kTaskListDialog), host_(host), tasks_(tasks), refreshTimer_(this) {
    BuildControls();
    ConfigureGrid();
    ShowCategoryTitle(category_);
    // The labels stand on the look's bar colour: they take its text colour.
    Bind(EVT_APPLICATION_LOOK_CHANGED, [this](wxCommandEvent& event) {
        event.Skip();
        const wxColour text = LookColours(event.GetInt()).ListText;
        for (wxWindow* child : GetChildren()) {
            if (auto* label = dynamic_cast<wxStaticText*>(child)) {
                label->SetForegroundColour(text);
                label->Refresh();
            }
        }
    });
    Bind(
        wxEVT_TIMER, [this](wxTimerEvent&) { ServeRefresh(); }, refreshTimer_.GetId());
}

CTaskListDlg::~CTaskListDlg() {
    refreshTimer_.Stop();
    if (GetNewTaskList() == this) SetNewTaskList(nullptr);
    // The manager must not call a host that is gone; the frame normally stopped it already,
    // and stopping again does nothing.
    if (bridge_) {
        tasks_.StopAllTasks();
        tasks_.Stop(1);
    }
}

void CTaskListDlg::BuildControls() {
    const TDialogTemplate& dialog = TaskListTemplate();
    const TUiStringGroup texts = g_UiStringTable.GetDialogGroup(dialog.Id);
    tw::ui::LoadSmallImages(buttonImages_);
    // The caption, then its buttons at the right end: beside it, or under it when the window is
    // too narrow for both (large text, a narrow window).
    auto* caption = new wxBoxSizer(wxHORIZONTAL);
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->AddStretchSpacer();
    for (const TTemplateControl& control : dialog.Controls) {
        const wxString text(TemplateText(texts, control));
        if (control.Control == TFormControl::Label) {
            auto* label = new wxStaticText(this, control.Id, text);
            if (control.Id == kTaskListCategoryTitle) {
                title_ = label;
                label->SetFont(label->GetFont().Bold());
            }
            caption->Add(label, 0, wxALIGN_CENTER_VERTICAL | wxLEFT, FromDIP(6));
        } else if (control.Control == TFormControl::PushButton) {
            auto* button = new wxButton(this, control.Id, text);
            if (control.Id == kTaskListSpareButton) {
                button->Hide();
                continue;
            }
            buttons->Add(button, 0, wxALL, FromDIP(3));
            Bind(
                wxEVT_BUTTON, [this, id = control.Id](wxCommandEvent&) { OnButton(id); }, control.Id);
            int image = -1;
            switch (control.Id) {
                case kTaskListSaveAs:
                    saveAs_ = button;
                    image = kImageSave;
                    break;
                case kTaskListLoadFrom:
                    image = kImageLoad;
                    break;
                case kTaskListRestore:
                    restore_ = button;
                    image = kImageRestore;
                    break;
                case kTaskListPurge:
                    purge_ = button;
                    image = kImagePurge;
                    break;
                default:
                    break;
            }
            if (image >= 0 && image < buttonImages_.GetImageCount()) button->SetBitmap(buttonImages_.GetBitmap(image));
        }
    }
    // Window ids stop below 32767: the grid keeps its text id 40690 in the UI texts only.
    grid_ = new CVexaGridCtrl(this, wxID_ANY);
    // The grid asks for the width of all its columns; given it, it would stand out of a narrow
    // window with no scroll bar. It takes the window's width instead and scrolls within it.
    grid_->SetMinSize(FromDIP(wxSize(kLeastNameWidth, 80)));
    header_ = new wxBoxSizer(wxHORIZONTAL);
    header_->Add(caption, 0, wxEXPAND);
    header_->Add(buttons, 1, wxEXPAND);
    // In place of rows: the first step, or that the category holds no task.
    emptyHint_ = new wxStaticText(this, wxID_ANY, wxEmptyString);
    emptyHint_->Hide();
    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(header_, 0, wxEXPAND | wxBOTTOM, FromDIP(2));
    column->Add(emptyHint_, 0, wxEXPAND | wxALL, FromDIP(8));
    column->Add(grid_, 1, wxEXPAND);
    SetSizer(column);
    Bind(wxEVT_SIZE, [this](wxSizeEvent& event) {
        event.Skip();
        PlaceHeaderButtons(event.GetSize().x);
    });

    grid_->Bind(wxEVT_GRID_SELECT_CELL, [this](wxGridEvent& event) {
        event.Skip();
        CallAfter([this] { OnGridSelection(); });
    });
    grid_->Bind(wxEVT_GRID_RANGE_SELECTED, [this](wxGridRangeSelectEvent& event) {
        event.Skip();
        CallAfter([this] { OnGridSelection(); });
    });
    grid_->Bind(wxEVT_GRID_CELL_LEFT_DCLICK, [this](wxGridEvent& event) {
        event.Skip();
        if (editSheet_) OnViewCommand(40103);
    });
    grid_->GetGridWindow()->Bind(wxEVT_CONTEXT_MENU, &CTaskListDlg::OnContextMenu, this);
    grid_->Bind(wxEVT_CONTEXT_MENU, &CTaskListDlg::OnContextMenu, this);
    Bind(
        wxEVT_MENU, [this](wxCommandEvent& event) { OnViewCommand(CommandOfMenuId(event.GetId())); },
        MenuIdOf(kFirstCommand), MenuIdOf(kLastCommand));
}

void CTaskListDlg::PlaceHeaderButtons(int width) {
    if (!header_ || header_->GetItemCount() < 2) return;
    const int wanted = header_->GetItem(std::size_t{0})->CalcMin().x + header_->GetItem(std::size_t{1})->CalcMin().x;
    const int orientation = wanted > width ? wxVERTICAL : wxHORIZONTAL;
    if (header_->GetOrientation() == orientation) return;
    header_->SetOrientation(orientation);
    Layout();
}

void CTaskListDlg::ConfigureGrid() {
    LoadBitmapImageList(typeImages_, kImageTaskTypesSmall);
    // The small images were loaded for the buttons (BuildControls runs first).
    if (tw::ui::kErrorImage < buttonImages_.GetImageCount())
        failedImage_ = typeImages_.Add(buttonImages_.GetBitmap(tw::ui::kErrorImage));
    if (tw::ui::kStoppedImage < buttonImages_.GetImageCount())
        stoppedImage_ = typeImages_.Add(buttonImages_.GetBitmap(tw::ui::kStoppedImage));
    grid_->SetImageList(&typeImages_);
    const std::vector<std::wstring> titles =
        tw::SplitString(g_UiStringTable.GetDialogGroup(kTaskListDialog).GetText(kTaskListGridId), L";");
    for (const std::wstring& title : titles) grid_->AddColumn(wxString(title), FromDIP(kFurtherColumnWidth));
    grid_->SetExtraRowHeight(kExtraRowHeight);
    grid_->SetRowColours(wxColour(255, 255, 255), wxColour(235, 245, 255));
    if (grid_->GetNumberCols() > kColumnName) tw::ui::UseImageTextColumn(*grid_, kColumnName);
    tw::ui::ShowCutTextsAsTips(*grid_);
    if (grid_->GetNumberCols() > kColumnLastRun) tw::ui::UseImageTextColumn(*grid_, kColumnLastRun);
    FitColumns();
    grid_->Bind(wxEVT_SIZE, [this](wxSizeEvent& event) {
        event.Skip();
        CallAfter([this] { FitColumns(); });
    });
}

void CTaskListDlg::FitColumns() {
    const int cols = grid_->GetNumberCols();
    if (cols <= kColumnName) return;
    // Each column wants the longest text it shows, title included, in this font; it needs at
    // least its title with the header's margins.
    const auto title = [this](int col) { return grid_->GetTextExtent(grid_->GetColLabelValue(col)).x + FromDIP(28); };
    const auto widest = [this, &title](int col, const std::vector<std::wstring>& texts) {
        int width = title(col);
        for (const std::wstring& text : texts)
            width = std::max(width, grid_->GetTextExtent(wxString(text)).x + FromDIP(10));
        return width;
    };
    std::wstring time;
    FormatDisplayTime(time, 1764547199);  // a Wednesday in late November: long names
    std::vector<int> wanted(static_cast<std::size_t>(cols), FromDIP(kFurtherColumnWidth));
    std::vector<int> least(static_cast<std::size_t>(cols), FromDIP(kFurtherColumnWidth));
    for (int col = 0; col < cols; ++col) least[static_cast<std::size_t>(col)] = title(col);
    const auto set = [&](int col, int width) {
        if (col < cols) wanted[static_cast<std::size_t>(col)] = width;
    };
    set(kColumnState, widest(kColumnState, {L"Running...", L"Waiting...", L"Finished", L"Failed", L"Stopped",
                                            L"Never run", L"Deleted"}));
    // The bar wants its room only while a task runs.
    set(kColumnProgress,
        shownColumns_.Progress ? std::max(FromDIP(kProgressWidth), title(kColumnProgress)) : title(kColumnProgress));
    // A time column wants room only for what its rows show: an empty one keeps its title.
    std::vector<std::wstring> nextRuns;
    if (shownColumns_.NextRunTime) nextRuns.push_back(time);
    if (shownColumns_.NextRunBase) nextRuns.emplace_back(L"Base on starting time");
    if (shownColumns_.NextRunTermination) nextRuns.emplace_back(L"Termination");
    set(kColumnNextRun, widest(kColumnNextRun, nextRuns));
    if (shownColumns_.LastRunTime)
        set(kColumnLastRun, widest(kColumnLastRun, {time}) + FromDIP(20));  // and the failed mark
    else
        set(kColumnLastRun, widest(kColumnLastRun, {}));
    // The type and the recurrence want room for the texts their rows show, not for every one.
    set(kColumnType, widest(kColumnType, shownColumns_.TypeTexts()));
    set(kColumnRecurrence, widest(kColumnRecurrence, shownColumns_.RecurrenceTexts()));
    // Names come first: the column keeps the longest name shown (up to a long name's worth of
    // letters in this font, the rest in its tip), whatever the text size.
    const int names =
        std::min(grid_->GetTextExtent(wxString(longestName_)).x, grid_->GetCharWidth() * kLongNameLetters);
    least[kColumnName] = std::max(FromDIP(kLeastNameWidth), names + FromDIP(kNameMargins));
    // A time without its hour says too little: the other columns give way (a cut text shows
    // whole as its tip), and below their least the list scrolls sideways.
    for (const int col : {kColumnNextRun, kColumnLastRun})
        if (col < cols) least[static_cast<std::size_t>(col)] = wanted[static_cast<std::size_t>(col)];
    const int client = grid_->GetGridWindow() ? grid_->GetGridWindow()->GetClientSize().x : 0;
    // Where even the least widths do not fit, a column with nothing to show gives way before
    // the names, down to a few letters of its title.
    long long leastSum = 0;
    for (const int width : least) leastSum += width;
    if (leastSum > client) {
        const int emptyLeast = grid_->GetCharWidth() * kEmptyColumnLetters + FromDIP(10);
        const bool nextRunEmpty =
            !shownColumns_.NextRunTime && !shownColumns_.NextRunBase && !shownColumns_.NextRunTermination;
        for (const auto& [col, empty] : {std::pair{kColumnProgress, !shownColumns_.Progress},
                                         std::pair{kColumnNextRun, nextRunEmpty},
                                         std::pair{kColumnLastRun, !shownColumns_.LastRunTime}}) {
            if (!empty || col >= cols) continue;
            least[static_cast<std::size_t>(col)] = std::min(least[static_cast<std::size_t>(col)], emptyLeast);
            wanted[static_cast<std::size_t>(col)] = least[static_cast<std::size_t>(col)];
        }
    }
    // A narrow window shares its width among the columns (a cut text shows whole as its tip);
    // only below every column's least does the list scroll sideways.
    const std::vector<int> widths = tw::SharedColumnWidths(wanted, least, kColumnName, client);
    grid_->BeginBatch();
    for (int col = 0; col < cols; ++col) {
        if (grid_->GetColSize(col) != widths[static_cast<std::size_t>(col)])
            grid_->SetColSize(col, widths[static_cast<std::size_t>(col)]);
    }
    grid_->EndBatch();
}

void CTaskListDlg::FollowShownColumns() {
    tw::TShownColumns shown;
    std::wstring longest;
    for (const auto& [id, facts] : shown_) {
        shown.Add(facts);
        if (facts.Name.size() > longest.size()) longest = facts.Name;
    }
    if (shown == shownColumns_ && longest == longestName_) return;
    shownColumns_ = shown;
    longestName_ = longest;
    FitColumns();
}

tw::TTaskRowFacts CTaskListDlg::FactsOf(const CTaskListItem& item) {
    tw::TTaskRowFacts facts = tw::RowFactsOf(item);
    // The task's own mark lasts across restarts and hand-overs; the log of the run shown
    // covers lists written before the mark existed.
    facts.LastRunFailed = results_.Failed(facts.Id) || facts.LastRunFailed;
    return facts;
}

void CTaskListDlg::Open() {
    if (!bridge_) bridge_ = std::make_unique<CUiBridge>(*this);
    tasks_.Start(bridge_.get(), 1);
    SetNewTaskList(this);
    RefillGrid(category_);
}

void CTaskListDlg::ShowCategoryTitle(int category) {
    restore_->Hide();
    purge_->Hide();
    title_->SetLabel(wxString(tw::CategoryTitle(category)));
    if (category == tw::kCategoryDeleted) {
        restore_->Show();
        purge_->Show();
        restore_->Disable();
        purge_->Disable();
    }
    PlaceHeaderButtons(GetClientSize().x);
    Layout();
}

// --- rows ---

int CTaskListDlg::TaskIdOfRow(int row) const {
    if (row < 0 || row >= grid_->GetNumberRows()) return -1;
    return static_cast<int>(grid_->GetRowData(row));
}

int CTaskListDlg::RowOfTask(int taskId) const {
    for (int row = 0; row < grid_->GetNumberRows(); ++row) {
        if (TaskIdOfRow(row) == taskId) return row;
    }
    return -1;
}

int CTaskListDlg::GetCurrentTaskId() const { return TaskIdOfRow(grid_->GetCurrentRow()); }

void CTaskListDlg::WriteCells(int row, const tw::TTaskRowFacts& facts, const tw::TTaskRowFacts* before) {
    const tw::TTaskRowTexts texts = tw::RowTextsOf(facts);
    const tw::TTaskRowTexts old = before ? tw::RowTextsOf(*before) : tw::TTaskRowTexts{};
    const bool all = before == nullptr;
    const auto set = [&](int col, const std::wstring& now, const std::wstring& was) {
        if (col < grid_->GetNumberCols() && (all || now != was)) grid_->SetCellValue(row, col, wxString(now));
    };
    set(kColumnName, texts.Name, old.Name);
    if (TVexaGridCell* cell = grid_->Cell(row, kColumnName)) cell->Image = texts.Image;
    set(kColumnState, texts.State, old.State);
    if (kColumnProgress < grid_->GetNumberCols() &&
        (all || texts.Progress != old.Progress || texts.ShowProgress != old.ShowProgress)) {
        if (texts.ShowProgress) {
            grid_->SetProgressCell(row, kColumnProgress, texts.Progress);
        } else if (TVexaGridCell* cell = grid_->Cell(row, kColumnProgress)) {
            cell->Kind = TVexaCellKind::Text;
            grid_->SetCellValue(row, kColumnProgress, wxString());
        }
    }
    set(kColumnNextRun, texts.NextRun, old.NextRun);
    set(kColumnLastRun, texts.LastRun, old.LastRun);
    if (TVexaGridCell* cell = grid_->Cell(row, kColumnLastRun)) {
        const int image = texts.LastRunMark == tw::TLastRunMark::Failed    ? failedImage_
                          : texts.LastRunMark == tw::TLastRunMark::Stopped ? stoppedImage_
                                                                           : -1;
        if (cell->Image != image) {
            cell->Image = image;
            grid_->RefreshBlock(row, kColumnLastRun, row, kColumnLastRun);
        }
    }
    set(kColumnType, texts.Type, old.Type);
    set(kColumnRecurrence, texts.Recurrence, old.Recurrence);
}

bool CTaskListDlg::FillRow(const CTaskListItem& item, int row, bool update) {
    const bool filled = WriteRow(item, row, update);
    // A refill follows the columns once, at its end.
    if (refilling_ == 0) FollowShownColumns();
    return filled;
}

bool CTaskListDlg::WriteRow(const CTaskListItem& item, int row, bool update) {
    const tw::TTaskRowFacts facts = FactsOf(item);
    if (!tw::PassesCategoryFilter(facts, category_)) {
        if (update) RemoveRow(row);
        return false;
    }
    const auto shown = shown_.find(facts.Id);
    const tw::TTaskRowFacts* before = nullptr;
    if (shown != shown_.end()) {
        counters_.Uncount(shown->second);
        before = &shown->second;
    }
    counters_.Count(facts);
    WriteCells(row, facts, before);
    shown_[facts.Id] = facts;
    return true;
}

void CTaskListDlg::RemoveRow(int row) {
    const auto shown = shown_.find(TaskIdOfRow(row));
    if (shown != shown_.end()) {
        counters_.Uncount(shown->second);
        shown_.erase(shown);
    }
    if (row >= 0 && row < grid_->GetNumberRows()) grid_->DeleteRows(row, 1);
}

void CTaskListDlg::RemoveRowsOfTasks(const std::vector<int>& taskIds) {
    const std::unordered_set<int> gone(taskIds.begin(), taskIds.end());
    const auto goes = [this, &gone](int row) { return gone.count(TaskIdOfRow(row)) != 0; };
    grid_->BeginBatch();
    // From the last row to the first, each run of neighbouring rows in one call: the grid lays
    // itself out once per call, and a row at a time made a long removal take seconds.
    for (int row = grid_->GetNumberRows() - 1; row >= 0;) {
        if (!goes(row)) {
            --row;
            continue;
        }
        int first = row;
        while (first > 0 && goes(first - 1)) --first;
        for (int each = first; each <= row; ++each) {
            const auto shown = shown_.find(TaskIdOfRow(each));
            if (shown == shown_.end()) continue;
            counters_.Uncount(shown->second);
            shown_.erase(shown);
        }
        grid_->DeleteRows(first, row - first + 1);
        row = first - 1;
    }
    grid_->EndBatch();
    FollowShownColumns();
    grid_->RecolorRows();
    OnGridSelection();
}

int CTaskListDlg::AppendRow(const CTaskListItem& item) {
    const auto table = tw::LockTaskTable();
    return grid_->AddRow(static_cast<wxUIntPtr>(item.Task.ID));
}

void CTaskListDlg::RefillGrid(int category) {
    const wxBusyCursor wait;
    ++refills_;
    if (category >= 0) category_ = category;
    grid_->BeginBatch();
    ++refilling_;
    grid_->DeleteAllRows();
    shown_.clear();
    counters_ = {};
    ShowCategoryTitle(category_);
    {
        // Rows are made from a copy of the walk: FillRow takes the table lock itself.
        std::vector<const CTaskListItem*> items;
        {
            const auto table = tw::LockTaskTable();
            for (const CTaskListItem& item : g_TaskList) items.push_back(&item);
        }
        for (const CTaskListItem* item : items) {
            if (!tw::PassesCategoryFilter(tw::RowFactsOf(*item), category_)) continue;
            FillRow(*item, AppendRow(*item), true);
        }
    }
    --refilling_;
    grid_->EndBatch();
    FollowShownColumns();
    grid_->RecolorRows();
    lastSelectedTask_ = -2;
    OnGridSelection();
}

void CTaskListDlg::RefreshAllRows() {
    grid_->BeginBatch();
    counters_ = {};
    std::unordered_map<int, tw::TTaskRowFacts> before;
    before.swap(shown_);
    // From the last row to the first: a row that goes never moves one still to come.
    for (int row = grid_->GetNumberRows() - 1; row >= 0; --row) {
        const int id = TaskIdOfRow(row);
        const CTaskListItem* item = GetTaskListItem(id);
        if (!item) {
            grid_->DeleteRows(row, 1);
            continue;
        }
        const tw::TTaskRowFacts facts = FactsOf(*item);
        if (!tw::PassesCategoryFilter(facts, category_)) {
            grid_->DeleteRows(row, 1);
            continue;
        }
        const auto old = before.find(id);
        const tw::TTaskRowFacts* was = old == before.end() ? nullptr : &old->second;
        // Only what changed is written, and only a written cell is drawn again.
        if (!was || *was != facts) WriteCells(row, facts, was);
        counters_.Count(facts);
        shown_[id] = facts;
    }
    grid_->EndBatch();
    FollowShownColumns();
}

void CTaskListDlg::RefreshTaskRow(int taskId) {
    const int row = RowOfTask(taskId);
    const CTaskListItem* item = GetTaskListItem(taskId);
    if (row < 0) return;
    if (!item) {
        RemoveRow(row);
    } else {
        FillRow(*item, row, true);
    }
    grid_->RecolorRows();
}

void CTaskListDlg::AddTaskRow(CTaskListItem& item) {
    if (!tw::PassesCategoryFilter(tw::RowFactsOf(item), category_)) return;
    const int row = AppendRow(item);
    FillRow(item, row, true);
    grid_->RecolorRows();
    grid_->ClearSelection();
    grid_->SetCurrentRow(row);
    grid_->MakeCellVisible(row, 0);
    OnGridSelection();
}

void CTaskListDlg::SelectTask(int taskId) {
    const int row = RowOfTask(taskId);
    if (row < 0) return;
    grid_->SetFocus();
    grid_->ClearSelection();
    grid_->SetCurrentRow(row);
    grid_->MakeCellVisible(row, 0);
    OnGridSelection();
}

void CTaskListDlg::ShowAllActiveTasks() {
    const int refills = refills_;
    host_.SelectCategory(tw::kCategoryAllActive);
    if (refills_ == refills) RefillGrid(tw::kCategoryAllActive);
}

// --- the task manager's reports ---

void CTaskListDlg::OnTaskRunStarted(int taskId, int logSetId) { BeginRunLog(logSetId, taskId); }

void CTaskListDlg::OnTaskListRefresh() {
    if (refreshTimer_.IsRunning()) return;
    const auto since = std::chrono::steady_clock::now() - lastRefresh_;
    if (since < kRefreshSpacing) {
        const auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(kRefreshSpacing - since);
        refreshTimer_.StartOnce(std::max(1, static_cast<int>(wait.count())));
        return;
    }
    ServeRefresh();
}

void CTaskListDlg::ServeRefresh() {
    lastRefresh_ = std::chrono::steady_clock::now();
    RefreshAllRows();
    UpdateButtons();
}

void CTaskListDlg::OnTaskLogEvents() {
    std::vector<TLogEntry> taken;
    for (;;) {
        TLogEntry entry;
        const int result = g_LogEventQueue.PopOldest(entry);
        if (result < 0) break;
        taken.push_back(entry);
        if (result == 1) break;
    }
    for (const TLogEntry& entry : taken) {
        if (entry.LogType != 1) continue;
        {
            const std::lock_guard lock(g_ErrorReportsLock);
            g_ErrorReports.insert(g_ErrorReports.begin(), entry);
        }
        host_.ErrorReportAdded();
    }
}

void CTaskListDlg::OnDailyPurge() {
    const tw::TPurgeMarkers markers{tw::ui::TaskLogsDialogOpen(), tw::ui::BackupHistoryDialogOpen()};
    // The day the clock compares with: once it is today the clock asks no more until tomorrow.
    tw::DailyPurge(static_cast<std::int64_t>(std::time(nullptr)), markers, g_LastPurgeDay);
}

// --- selection, rules, menus ---

void CTaskListDlg::ShowEmptyHint() {
    if (!emptyHint_) return;
    bool tableHasTasks = false;
    {
        const auto table = tw::LockTaskTable();
        tableHasTasks = !g_TaskList.empty();
    }
    const wxString hint(tw::EmptyListHint(grid_->GetNumberRows() > 0, tableHasTasks, category_));
    if (hint == emptyHint_->GetLabel() && emptyHint_->IsShown() == !hint.empty()) return;
    emptyHint_->SetLabel(hint);
    emptyHint_->Show(!hint.empty());
    Layout();
}

void CTaskListDlg::OnGridSelection() {
    UpdateButtons();
    ShowEmptyHint();
    // The logs follow the row the user is on, however many rows are selected with it.
    int task = GetCurrentTaskId();
    if (task < 0) {
        const std::vector<int> rows = grid_->GetSelectedRowList();
        if (!rows.empty()) task = TaskIdOfRow(rows.front());
    }
    if (task == lastSelectedTask_) return;
    lastSelectedTask_ = task;
    host_.SelectedTaskChanged(task);
}

tw::TTaskListSelection CTaskListDlg::SelectionSnapshot() const {
    tw::TTaskListSelection selection;
    for (const int row : grid_->GetSelectedRowList()) {
        if (const CTaskListItem* item = GetTaskListItem(TaskIdOfRow(row)))
            selection.Selected.push_back(tw::RowFactsOf(*item));
    }
    const int current = grid_->GetCurrentRow();
    selection.HasCurrentRow = current >= 0 && current < grid_->GetNumberRows();
    {
        const auto table = tw::LockTaskTable();
        selection.TableHasTasks = !g_TaskList.empty();
    }
    selection.GridHasRows = grid_->GetNumberRows() > 0;
    selection.Counters = counters_;
    selection.Category = category_;
    return selection;
}

bool CTaskListDlg::UpdateViewCommand(int id, TCommandUiState& state) {
    bool enabled = false;
    if (!tw::TaskCommandEnabled(id, SelectionSnapshot(), enabled)) return false;
    // Their dialogs come with the edit sheet and the history dialog.
    if (id == 40103 && !editSheet_) enabled = false;
    if (id == 40111 && !historyDialog_) enabled = false;
    state.Enabled = enabled;
    return true;
}

void CTaskListDlg::UpdateButtons() {
    const tw::TTaskListSelection selection = SelectionSnapshot();
    for (wxButton* button : {restore_, purge_, saveAs_}) {
        bool enabled = false;
        if (tw::TaskCommandEnabled(button->GetId(), selection, enabled)) button->Enable(enabled);
    }
}

std::unique_ptr<wxMenu> CTaskListDlg::MakeContextMenu() {
    if (category_ < 0) return nullptr;
    auto menu = std::make_unique<wxMenu>();
    const bool deleted = category_ == tw::kCategoryDeleted;
    const std::vector<int> ids = deleted ? std::vector<int>(std::begin(kDeletedTaskMenu), std::end(kDeletedTaskMenu))
                                         : std::vector<int>(std::begin(kTaskMenu), std::end(kTaskMenu));
    for (const int id : ids) {
        if (id == 0) {
            menu->AppendSeparator();
            continue;
        }
        menu->Append(MenuIdOf(id), MenuCaption(id));
        TCommandUiState state;
        if (UpdateViewCommand(id, state)) menu->Enable(MenuIdOf(id), state.Enabled);
    }
    return menu;
}

void CTaskListDlg::OnContextMenu(wxContextMenuEvent& event) {
    const std::unique_ptr<wxMenu> menu = MakeContextMenu();
    if (!menu) return;
    wxPoint at = event.GetPosition();
    at = at == wxDefaultPosition ? wxDefaultPosition : ScreenToClient(at);
    PopupMenu(menu.get(), at);
}

void CTaskListDlg::OnButton(int id) {
    switch (id) {
        case kTaskListSaveAs:
            OnSaveTaskListAs();
            break;
        case kTaskListLoadFrom:
            OnLoadTaskList();
            break;
        case kTaskListRestore:
            OnRestore();
            break;
        case kTaskListPurge:
            OnPermanentlyDelete();
            break;
        default:
            break;
    }
}

CTaskListDlg* CreateTaskListView(wxWindow* parent, IMainFrameHost& host) {
    auto* view = new CTaskListDlg(parent, host, g_TaskManager);
    view->SetEditSheet(EditTask);
    view->SetHistoryDialog([&host](int taskId) { tw::ui::RunBackupHistoryDialog(taskId, host.FrameWindow()); });
    view->Open();
    return view;
}
