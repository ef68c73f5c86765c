/*
 * Shows the saved connections in a grid with a five-button tool bar, and turns each tool bar
 * command into a call on CSavedConnectionRows. ShowRows then draws the grid again from those rows.
 * The rows object carries each change out on g_Connections and the connections file. The dialog
 * only works out which rows are chosen (SelectedRows) and which row should be current afterwards.
 * Add, Edit and Delete run a modal CMysqlConfigDlg or a yes/no question before anything changes,
 * and RunServerManager writes the whole list once more after the dialog has gone.
 */
#include "ui/dialogs/connection/MysqlManagerDlg.h"

#include <wx/sizer.h>

#include <algorithm>
#include <array>

#include "core/program/ProgramGlobals.h"
#include "res/images/ServerToolImages.h"
#include "res/templates/ConnectionDialogIds.h"
#include "res/templates/ConnectionTemplates.h"
#include "stores/ConnectionsFile.h"
#include "stores/StorePaths.h"
#include "ui/controls/forms/UiMessageBox.h"
#include "ui/controls/grid/VexaGridCtrl.h"
#include "ui/controls/texts/UiStringTable.h"
#include "ui/controls/texts/UiTextList.h"
#include "ui/controls/widgets/ImageResources.h"
#include "ui/controls/widgets/VexaDialogToolBar.h"
#include "ui/dialogs/connection/MysqlConfigDlg.h"

namespace {

// One width per grid column, in DIPs and in the order of CSavedConnectionRows::Cells; the column
// loop runs over these seven, so any title beyond them gets no column.
constexpr std::array kColumnWidths{120, 150, 60, 180, 80, 80, 180};
// The tool bar order: ServerToolImages()[i] must be the picture of kTools[i], and each button's
// text is looked up by its command number.
constexpr std::array kTools{ID_SERVER_ADD, ID_SERVER_EDIT, ID_SERVER_DELETE, ID_SERVER_MOVE_UP, ID_SERVER_MOVE_DOWN};

// The command numbers lie above the toolkit's window ids: the buttons take them lowered.
constexpr int kWindowIdOffset = 10000;
// For example, command 10003 becomes window id 3; the tool buttons and every Bind below use these
// lowered ids, so the events reach their handlers.
int WindowId(int command) { return command - kWindowIdOffset; }

// The constructor puts a text from this group in place of the template caption only when the text
// is not empty.
std::wstring Text(std::uint32_t id) { return g_UiStringTable.GetGroup(L"MID_241").GetText(id); }

// One table string holds all the column titles, split into a list; with fewer titles than columns,
// the remaining columns get a blank title.
std::vector<std::wstring> ColumnTitles() { return SplitUiTextList(Text(IDC_SERVER_GRID)); }

}  // namespace

void RunServerManager(wxWindow* parent) {
    {
        // The braces destroy the dialog before the list is written below.
        CMysqlManagerDlg manager(parent);
        manager.ShowModal();
    }
    // Runs however the dialog was closed, Esc included, and writes the list as g_Connections holds
    // it then.
    SaveConnectionList(tw::ConnectionsFilePath(), g_DataFolder);
}

CMysqlManagerDlg::CMysqlManagerDlg(wxWindow* parent)
    : wxDialog(parent, wxID_ANY, wxString(MysqlManagerTemplate().Caption), wxDefaultPosition, wxDefaultSize,
               wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER) {
    if (const std::wstring caption = Text(IDD_MYSQL_MANAGER); !caption.empty()) SetTitle(wxString(caption));
    SetIcon(ExtractProgramIcon48());
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    SetSizer(sizer);
    // When no tool bar comes back, no buttons are made, but the grid still is.
    toolBar_ = CreateDialogToolBar(this, 8, 4);
    if (toolBar_) {
        // Square pictures at the tool bar's own image side, drawn from SVG at that size.
        const wxSize side(toolBar_->GetImageSide(), toolBar_->GetImageSide());
        for (std::size_t i = 0; i < kTools.size(); ++i) {
            const std::string svg(ServerToolImages()[i]);
            toolBar_->AddTool(WindowId(kTools[i]), wxString(Text(static_cast<std::uint32_t>(kTools[i]))),
                              wxBitmapBundle::FromSVG(svg.c_str(), side));
        }
        toolBar_->Realize();
    }
    grid_ = new CVexaGridCtrl(this, wxID_ANY);
    // Whole rows are selected and cells cannot be typed into; all edits go through
    // CMysqlConfigDlg.
    grid_->SetSelectionMode(wxGrid::wxGridSelectRows);
    grid_->EnableEditing(false);
    const std::vector<std::wstring> titles = ColumnTitles();
    // A column is never narrower than its title: the toolkit's fonts are wider than the widths
    // were made for.
    const wxFont labelFont = grid_->GetLabelFont();
    for (std::size_t i = 0; i < kColumnWidths.size(); ++i) {
        const wxString title = i < titles.size() ? wxString(titles[i]) : wxString();
        int titleWidth = 0;
        grid_->GetTextExtent(title, &titleWidth, nullptr, nullptr, nullptr, &labelFont);
        titleWidth += FromDIP(16);
        // Example at 100% scale: a title 150 px wide gives 166, which wins over the third column's
        // 60.
        grid_->AddColumn(title, std::max(FromDIP(kColumnWidths[i]), titleWidth));
    }
    sizer->Add(grid_, 1, wxEXPAND);
    SetSize(FromDIP(wxSize(880, 320)));

    Bind(
        wxEVT_TOOL, [this](wxCommandEvent&) { OnAdd(); }, WindowId(ID_SERVER_ADD));
    Bind(
        wxEVT_TOOL, [this](wxCommandEvent&) { OnEdit(); }, WindowId(ID_SERVER_EDIT));
    Bind(
        wxEVT_TOOL, [this](wxCommandEvent&) { OnDelete(); }, WindowId(ID_SERVER_DELETE));
    Bind(
        wxEVT_TOOL, [this](wxCommandEvent&) { OnMove(true); }, WindowId(ID_SERVER_MOVE_UP));
    Bind(
        wxEVT_TOOL, [this](wxCommandEvent&) { OnMove(false); }, WindowId(ID_SERVER_MOVE_DOWN));
    // Add is always there; the others need a current row.
    Bind(
        wxEVT_UPDATE_UI, [](wxUpdateUIEvent& event) { event.Enable(true); }, WindowId(ID_SERVER_ADD));
    // Binding with two ids covers every window id from Edit's to Move Down's with this one
    // handler.
    Bind(
        wxEVT_UPDATE_UI,
        [this](wxUpdateUIEvent& event) { event.Enable(grid_->GetNumberRows() > 0 && grid_->GetCurrentRow() >= 0); },
        WindowId(ID_SERVER_EDIT), WindowId(ID_SERVER_MOVE_DOWN));
    // Enter does nothing; Esc closes the window as its close box does.
    Bind(wxEVT_CHAR_HOOK, [this](wxKeyEvent& event) {
        // Enter is swallowed by not calling Skip; every other key is passed on, so the grid still
        // gets its arrow keys.
        if (event.GetKeyCode() == WXK_ESCAPE)
            Close();
        else if (event.GetKeyCode() != WXK_RETURN && event.GetKeyCode() != WXK_NUMPAD_ENTER)
            event.Skip();
    });
    // A double click edits the row with the same checks as the Edit button.
    grid_->Bind(wxEVT_GRID_CELL_LEFT_DCLICK, [this](wxGridEvent&) { OnEdit(); });
    rows_.Fill();
    // An empty list leaves no current row.
    ShowRows(rows_.Rows().empty() ? -1 : 0);
}

// Clears the grid and rebuilds it from the rows, each grid row carrying its entry ID as client
// data. A `current` outside the row range, such as -1, leaves no row current or selected.
void CMysqlManagerDlg::ShowRows(int current) {
    const auto& rows = rows_.Rows();
    grid_->DeleteAllRows();
    for (const auto& row : rows) {
        const int index = grid_->AddRow(static_cast<wxUIntPtr>(static_cast<unsigned>(row.Id)));
        for (std::size_t c = 0; c < row.Cells.size(); ++c)
            grid_->SetCellValue(index, static_cast<int>(c), wxString(row.Cells[c]));
    }
    grid_->RecolorRows();
    grid_->ClearSelection();
    if (current >= 0 && current < grid_->GetNumberRows()) {
        grid_->SetCurrentRow(current);
        grid_->SelectRow(current);
        grid_->MakeCellVisible(current, 0);
    }
    grid_->ForceRefresh();
}

// The selected rows, or the current row alone when nothing is selected, so a command acts on the
// row under the cursor.
std::vector<int> CMysqlManagerDlg::SelectedRows() const {
    std::vector<int> rows = grid_->GetSelectedRowList();
    if (rows.empty() && grid_->GetCurrentRow() >= 0 && grid_->GetNumberRows() > 0)
        rows.push_back(grid_->GetCurrentRow());
    return rows;
}

void CMysqlManagerDlg::OnAdd() {
    // The new connection starts empty and with no entry ID; Cancel changes nothing.
    CMysqlConfigDlg dialog(this, TConnection{}, std::nullopt);
    if (dialog.ShowModal() != wxID_OK) return;
    ShowRows(rows_.Add(dialog.Connection));
}

void CMysqlManagerDlg::OnEdit() {
    // Stays -1 when nothing is chosen, so ShowRows then marks no row.
    int row = -1;
    const auto target = rows_.EditTarget(SelectedRows(), row);
    if (target) {
        CMysqlConfigDlg dialog(this, *target, target->ID);
        if (dialog.ShowModal() == wxID_OK) rows_.ApplyEdit(row, dialog.Connection);
    }
    // The grid is drawn again even after Cancel or a stale row, because after a stale row
    // EditTarget has already refilled the rows.
    ShowRows(row);
}

void CMysqlManagerDlg::OnDelete() {
    // Nothing is deleted unless the answer is Yes.
    if (tw::ui::ShowMessage(kDeleteServerQuestion, wxYES_NO | wxICON_QUESTION, this) != wxYES) return;
    ShowRows(rows_.Delete(SelectedRows()));
}

void CMysqlManagerDlg::OnMove(bool up) {
    const int current = up ? rows_.MoveUp(SelectedRows()) : rows_.MoveDown(SelectedRows());
    // -1 means no row moved, so the cursor stays on its row.
    ShowRows(current >= 0 ? current : grid_->GetCurrentRow());
}
