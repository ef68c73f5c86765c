/*
 * Shows one task's backup history in a grid, and opens its backup files or folders in the file
 * manager or turns chosen entries into a restore task. OnInitDialog builds the columns, binds the
 * three buttons and fills the grid; OnRefresh reloads the history and fills it again. Each row
 * carries its history entry's index as row data, which SelectedEntries reads back so the handlers
 * work on entries, not rows. File manager and task creation calls go through actions_, which the
 * constructor fills with defaults and SetActions replaces.
 */
#include "ui/main/history/BackupHistoryDlg.h"

#include <wx/sizer.h>
#include <wx/utils.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/program/TaskTable.h"
#include "core/records/TaskType.h"
#include "core/text/TextHelpers.h"
#include "execution/manager/TaskManager.h"
#include "res/templates/LogsTemplates.h"
#include "ui/controls/forms/UiMessageBox.h"
#include "ui/controls/grid/VexaGridCtrl.h"
#include "ui/controls/texts/UiStringTable.h"
#include "ui/dialogs/wizard/CreateTaskDlg.h"
#include "stores/TaskOwner.h"
#include "ui/main/history/FileManager.h"
#include "ui/main/look/HeaderBand.h"

namespace {

// Counts dialogs inside ShowModal, so nested or repeated runs all keep BackupHistoryDialogOpen
// true.
int g_OpenHistoryDialogs = 0;

// The ribbon's history command: its title and description head the dialog.
constexpr int kHistoryCommandText = 40300;
// Base widths in DIPs for the five columns; OnInitDialog only ever widens them.
constexpr int kColumnWidths[CBackupHistoryList::kColumns] = {172, 100, 48, 220, 172};

const wxString kSelectOne = "Please select at least one item.";

int TotalColumnWidth(const CVexaGridCtrl& grid) {
    int width = 0;
    for (int column = 0; column < grid.GetNumberCols(); ++column) width += grid.GetColSize(column);
    // The summed column widths plus a 24 DIP margin, used as the holder's minimum width so it
    // starts wide enough for every column.
    return width + grid.FromDIP(24);
}

}  // namespace

CBackupHistoryDlg::CBackupHistoryDlg(int taskId, wxWindow* parent)
    : CVexaCustomDialog(BackupHistoryDialogTemplate(), parent), history_(taskId) {
    // Default actions; SetActions replaces all three at once.
    actions_.ShowFile = [](const std::wstring& file) { return tw::ui::ShowFileInFileManager(file); };
    actions_.ShowFolder = [](const std::wstring& folder) { return tw::ui::ShowFolderInFileManager(folder); };
    actions_.CreateTask = [](wxWindow* parent, const TTask& prepared) {
        CreateNewTask(parent, TaskTypeOf(prepared.Type), prepared);
    };
    // Its commands act at once: the list changes under them, and closing loses nothing.
    CancelWithoutAsking();
}

void CBackupHistoryDlg::OnInitDialog() {
    CVexaCustomDialog::OnInitDialog();
    tw::ui::MakeHeaderBand(FormView().Window(kTaskLogsHeaderBand), tw::ui::CommandHeaderTexts(kHistoryCommandText));

    wxWindow* holder = FormView().Window(kLogsGridHolder);
    grid_ = new CVexaGridCtrl(holder, wxID_ANY);
    const std::vector<std::wstring> titles =
        tw::SplitString(g_UiStringTable.GetDialogGroup(kBackupHistoryDialog).GetText(kLogsGridId), L";");
    // The two time columns hold a whole time in the longest style, whatever font the desktop has.
    std::wstring sample;
    // A fixed sample time in the longest display style gives the width a time cell needs.
    FormatDisplayTime(sample, 1764547199, 0, 1);
    const int timeWidth = grid_->GetTextExtent(wxString(sample)).x + grid_->FromDIP(16);
    // Every column keeps its title with the header's margins, the kind its longest word: in
    // large text the widths of small text cut them.
    const auto fits = [this](const wxString& text) { return grid_->GetTextExtent(text).x + grid_->FromDIP(28); };
    int kindWidth = 0;
    for (const BackupType kind : {BackupType::Full, BackupType::Incremental, BackupType::Differential})
        kindWidth = std::max(kindWidth, fits(wxString(BackupKindText(kind))));
    for (std::size_t column = 0; column < titles.size(); ++column) {
        // Columns past the table get 100 DIPs. Example for column 0 at 100% scale: a sample time
        // measuring 174 px gives timeWidth 190, a title measuring 60 px fits in 88, so the width
        // is max(172, 190, 88) = 190.
        int width = grid_->FromDIP(column < std::size(kColumnWidths) ? kColumnWidths[column] : 100);
        // Columns 0 and 4 hold the last and first times, column 1 the kind (see RowTexts).
        if (column == 0 || column == 4) width = std::max(width, timeWidth);
        if (column == 1) width = std::max(width, kindWidth);
        width = std::max(width, fits(wxString(titles[column])));
        grid_->AddColumn(wxString(titles[column]), width);
    }
    // The kind centred, the number of files right-aligned, cells and titles alike.
    for (const auto& [column, align] : {std::pair{1, wxALIGN_CENTRE}, std::pair{2, wxALIGN_RIGHT}}) {
        // Skipped when the string table gave fewer column titles.
        if (column >= grid_->GetNumberCols()) continue;
        // SetColAttr takes over the attribute's reference, so it is not freed here.
        auto* attr = new wxGridCellAttr;
        attr->SetAlignment(align, wxALIGN_CENTRE);
        grid_->SetColAttr(column, attr);
    }
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(grid_, 1, wxEXPAND);
    holder->SetSizer(sizer);
    holder->SetMinSize(wxSize(TotalColumnWidth(*grid_), FromDIP(300)));

    Bind(
        wxEVT_BUTTON, [this](wxCommandEvent&) { OnCreateRecoveryTask(); }, kHistoryCreateRecovery);
    Bind(
        wxEVT_BUTTON, [this](wxCommandEvent&) { OnShowFiles(); }, kHistoryShowFiles);
    Bind(
        wxEVT_BUTTON, [this](wxCommandEvent&) { OnRefresh(); }, kHistoryRefresh);

    SetTitle(wxString(L"Backup Files History - " + history_.TaskName()));
    FillGrid();
    // Sizes the dialog only after the grid is filled and the holder's minimum size is set.
    GetSizer()->SetSizeHints(this);
    Layout();
}

void CBackupHistoryDlg::FillGrid() {
    // The batch holds back redraws while every row is deleted and added again.
    grid_->BeginBatch();
    grid_->DeleteAllRows();
    const int count = static_cast<int>(history_.Entries().size());
    for (int entry = 0; entry < count; ++entry) {
        // The row data is the entry's index, read back by SelectedEntries.
        const int row = grid_->AddRow(static_cast<wxUIntPtr>(entry));
        const std::vector<std::wstring> texts = history_.RowTexts(entry);
        // Cells are filled only up to the smaller of the grid's column count and the entry's text
        // count.
        for (int column = 0; column < std::min<int>(grid_->GetNumberCols(), static_cast<int>(texts.size())); ++column)
            grid_->SetCellValue(row, column, wxString(texts[static_cast<std::size_t>(column)]));
    }
    grid_->EndBatch();
    // Entries run newest last, so the last row is made current and scrolled into view; an empty
    // history skips this.
    if (count > 0) {
        grid_->SetCurrentRow(count - 1);
        grid_->MakeCellVisible(count - 1, 0);
    }
    grid_->ForceRefresh();
    Layout();
}

std::vector<int> CBackupHistoryDlg::SelectedEntries() const {
    std::vector<int> entries;
    for (const int row : grid_->GetSelectedRowList()) entries.push_back(static_cast<int>(grid_->GetRowData(row)));
    return entries;
}

void CBackupHistoryDlg::OnRefresh() {
    // The cursor shows busy while the history file is read again.
    const wxBusyCursor busy;
    history_.Reload();
    FillGrid();
}

void CBackupHistoryDlg::OnShowFiles() {
    const std::vector<int> chosen = SelectedEntries();
    if (history_.Entries().empty() || chosen.empty()) {
        tw::ui::ShowMessage(kSelectOne, wxOK | wxICON_WARNING, this);
        return;
    }
    // Each selected entry is handled on its own, so a selection of several can run several actions
    // or show several warnings.
    for (const int index : chosen) {
        const TShowFilesTarget target = ShowFilesTarget(history_.Entries()[static_cast<std::size_t>(index)]);
        switch (target.What) {
            case TShowFilesTarget::Kind::File:
                actions_.ShowFile(target.Path);
                break;
            case TShowFilesTarget::Kind::Folder:
                actions_.ShowFolder(target.Path);
                break;
            // The path shown may be empty when the entry's backup path has no folder part.
            case TShowFilesTarget::Kind::Missing:
                tw::ui::ShowMessage(
                    wxString::Format("The path '%s' does not exist or is not a directory.", wxString(target.Path)),
                    wxOK | wxICON_WARNING, this);
                break;
        }
    }
}

void CBackupHistoryDlg::OnCreateRecoveryTask() {
    const std::vector<int> chosen = SelectedEntries();
    if (chosen.empty()) {
        tw::ui::ShowMessage(kSelectOne, wxOK | wxICON_WARNING, this);
        return;
    }
    TTask task;
    // A task whose record can no longer be copied ends the command without a message.
    if (!tw::CopyTaskRecord(history_.TaskId(), task)) return;
    const wxString question = wxString::Format("Do you want to create a recovery task of %s?", wxString(task.Name));
    if (tw::ui::ShowMessage(question, wxYES_NO | wxICON_QUESTION, this) != wxYES) return;
    // The lookup treats any id of 0 or more as a name already taken.
    const std::wstring name = RecoveryTaskName(
        task.Name, [](const std::wstring& candidate) { return g_TaskManager.FindTaskIdByName(candidate) >= 0; });
    TRecoveryFiles files = CollectRecoveryFiles(history_.Entries(), chosen, tw::TaskOwnerOf(task));
    // Continuing past this prompt creates the task with whatever readable files were found,
    // possibly none.
    if (files.Files.empty() || files.AnyMissing) {
        const wxString missing = wxString::FromUTF8(
            "The backup files do not exist; they may have been deleted or renamed.\n\nDo you want to continue to "
            "create a "
            "recovery task without any backup files?\n\nYou can add the backup files on Step 2.");
        if (tw::ui::ShowMessage(missing, wxYES_NO | wxICON_EXCLAMATION, this) != wxYES) return;
    }
    actions_.CreateTask(this, PrepareRecoveryTask(task, name, std::move(files.Files)));
}

namespace tw::ui {

int RunBackupHistoryDialog(int taskId, wxWindow* parent) {
    CBackupHistoryDlg dialog(taskId, parent);
    // The counter brackets ShowModal, so it is up only while the dialog's loop runs.
    ++g_OpenHistoryDialogs;
    const int result = dialog.ShowModal();
    --g_OpenHistoryDialogs;
    return result;
}

bool BackupHistoryDialogOpen() { return g_OpenHistoryDialogs > 0; }

}  // namespace tw::ui
