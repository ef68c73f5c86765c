/*
 * Shows the saved connections held by rows_ in a read-only grid, with a row of command buttons
 * above it. Each button and double-click goes to a method of rows_, which returns the row to make
 * current afterwards. Every command ends in ShowRows, which rebuilds the whole grid from rows_ and
 * then sets the cursor and the button states. Add stays enabled at all times; the other buttons
 * need a cursor row.
 */
#include "ui/dialogs/MysqlManagerDlg.h"

#include <wx/button.h>
#include <wx/grid.h>
#include <wx/sizer.h>

#include <array>

#include "res/templates/ConnectionDialogIds.h"
#include "res/templates/ConnectionTemplates.h"
#include "ui/controls/UiMessageBox.h"
#include "ui/controls/UiStringTable.h"
#include "ui/dialogs/MysqlConfigDlg.h"

namespace {

// One width per grid column in DIP units; the size of this array also sets the number of columns,
// 7.
constexpr std::array kColumnWidths{120, 150, 60, 180, 80, 80, 180};
// The command ids of the tool bar buttons, placed left to right; each id also looks up its
// button's label in the string table.
constexpr std::array kTools{ID_SERVER_ADD, ID_SERVER_EDIT, ID_SERVER_DELETE, ID_SERVER_MOVE_UP, ID_SERVER_MOVE_DOWN};

// The command numbers lie above the toolkit's window ids: the buttons take them lowered.
constexpr int kWindowIdOffset = 10000;
int WindowId(int command) { return command - kWindowIdOffset; }

// Every text comes from the MID_241 group of the string table, looked up by command or control id.
std::wstring Text(std::uint32_t id) { return g_UiStringTable.GetGroup(L"MID_241").GetText(id); }

// Splits the grid control's text on ';' into column titles. "A;B;C" gives A, B and C. An empty
// text gives no titles, and "A;B;" gives a third, empty title.
std::vector<std::wstring> ColumnTitles() {
    std::vector<std::wstring> titles;
    std::wstring all = Text(IDC_SERVER_GRID);
    for (std::size_t at = 0; !all.empty();) {
        const std::size_t end = all.find(L';', at);
        titles.push_back(all.substr(at, end - at));
        if (end == std::wstring::npos) break;
        at = end + 1;
    }
    return titles;
}

}  // namespace

CMysqlManagerDlg::CMysqlManagerDlg(wxWindow* parent)
    : wxDialog(parent, wxID_ANY, wxString(MysqlManagerTemplate().Caption), wxDefaultPosition, wxDefaultSize,
               wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER) {
    // The string table's caption replaces the template's caption only when it is not empty.
    if (const std::wstring caption = Text(IDD_MYSQL_MANAGER); !caption.empty()) SetTitle(wxString(caption));
    auto* bar = new wxBoxSizer(wxHORIZONTAL);
    for (const int id : kTools) {
        std::wstring label = Text(static_cast<std::uint32_t>(id));
        auto* button = new wxButton(this, WindowId(id), wxString(label), wxDefaultPosition, wxDefaultSize, wxBU_EXACTFIT);
        bar->Add(button, 0, wxRIGHT, FromDIP(4));
        tools_.push_back(button);
    }
    grid_ = new wxGrid(this, wxID_ANY);
    const std::vector<std::wstring> titles = ColumnTitles();
    // The grid starts with no rows, which ShowRows fills; only whole rows can be selected.
    grid_->CreateGrid(0, static_cast<int>(kColumnWidths.size()), wxGrid::wxGridSelectRows);
    grid_->HideRowLabels();
    grid_->EnableEditing(false);
    for (std::size_t i = 0; i < kColumnWidths.size(); ++i) {
        grid_->SetColSize(static_cast<int>(i), FromDIP(kColumnWidths[i]));
        // Columns beyond the titles found keep the grid's default labels.
        if (i < titles.size()) grid_->SetColLabelValue(static_cast<int>(i), wxString(titles[i]));
    }
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(bar, 0, wxALL, FromDIP(4));
    sizer->Add(grid_, 1, wxEXPAND);
    SetSizer(sizer);
    SetSize(FromDIP(wxSize(880, 320)));

    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnAdd(); }, WindowId(ID_SERVER_ADD));
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnEdit(); }, WindowId(ID_SERVER_EDIT));
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnDelete(); }, WindowId(ID_SERVER_DELETE));
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnMove(true); }, WindowId(ID_SERVER_MOVE_UP));
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnMove(false); }, WindowId(ID_SERVER_MOVE_DOWN));
    grid_->Bind(wxEVT_GRID_CELL_LEFT_DCLICK, [this](wxGridEvent&) { OnEdit(); });
    // The cursor has not moved yet when this event fires, so the button update is deferred until
    // afterwards; Skip lets the grid still move the cursor.
    grid_->Bind(wxEVT_GRID_SELECT_CELL, [this](wxGridEvent& event) {
        event.Skip();
        CallAfter([this] { UpdateButtons(); });
    });
    rows_.Fill();
    // The first row starts as current, or no row when there are no saved connections.
    ShowRows(rows_.Rows().empty() ? -1 : 0);
}

// Replaces every grid row with the cells from rows_. It then makes `current` the cursor row and
// the selected row when it is in range; -1 or a row out of range leaves nothing selected.
void CMysqlManagerDlg::ShowRows(int current) {
    const auto& rows = rows_.Rows();
    if (grid_->GetNumberRows() > 0) grid_->DeleteRows(0, grid_->GetNumberRows());
    grid_->AppendRows(static_cast<int>(rows.size()));
    for (std::size_t r = 0; r < rows.size(); ++r) {
        for (std::size_t c = 0; c < rows[r].Cells.size(); ++c)
            grid_->SetCellValue(static_cast<int>(r), static_cast<int>(c), wxString(rows[r].Cells[c]));
    }
    grid_->ClearSelection();
    if (current >= 0 && current < grid_->GetNumberRows()) {
        grid_->SetGridCursor(current, 0);
        grid_->SelectRow(current);
        grid_->MakeCellVisible(current, 0);
    }
    UpdateButtons();
}

// Returns the highlighted rows. When none is highlighted it returns the cursor row alone, so a
// command still acts on the row last clicked.
std::vector<int> CMysqlManagerDlg::SelectedRows() const {
    std::vector<int> rows;
    for (const int row : grid_->GetSelectedRows()) rows.push_back(row);
    if (rows.empty() && grid_->GetGridCursorRow() >= 0 && grid_->GetNumberRows() > 0)
        rows.push_back(grid_->GetGridCursorRow());
    return rows;
}

void CMysqlManagerDlg::UpdateButtons() {
    const bool current = grid_->GetNumberRows() > 0 && grid_->GetGridCursorRow() >= 0;
    for (wxButton* tool : tools_) tool->Enable(tool->GetId() == WindowId(ID_SERVER_ADD) || current);
}

void CMysqlManagerDlg::OnAdd() {
    // Opens the config dialog on an empty connection with no ID. On OK, rows_.Add returns the new
    // row to make current.
    CMysqlConfigDlg dialog(this, TConnection{}, std::nullopt);
    if (dialog.ShowModal() != wxID_OK) return;
    ShowRows(rows_.Add(dialog.Connection));
}

void CMysqlManagerDlg::OnEdit() {
    int row = -1;
    // EditTarget chooses the connection from the selection and sets `row`, which ShowRows uses
    // even when there is no target.
    const auto target = rows_.EditTarget(SelectedRows(), row);
    if (target) {
        CMysqlConfigDlg dialog(this, *target, target->ID);
        if (dialog.ShowModal() == wxID_OK) rows_.ApplyEdit(row, dialog.Connection);
    }
    // Runs on Cancel too, so the grid is redrawn and `row` stays current.
    ShowRows(row);
}

void CMysqlManagerDlg::OnDelete() {
    // Only Yes deletes; No and Cancel both leave the rows as they are.
    if (tw::ui::ShowMessage(kDeleteServerQuestion, wxYES_NO | wxCANCEL | wxICON_QUESTION, this) != wxYES) return;
    ShowRows(rows_.Delete(SelectedRows()));
}

void CMysqlManagerDlg::OnMove(bool up) {
    const int current = up ? rows_.MoveUp(SelectedRows()) : rows_.MoveDown(SelectedRows());
    // A negative result from the move keeps the cursor row where it was.
    ShowRows(current >= 0 ? current : grid_->GetGridCursorRow());
}
