/*
 * Wizard page that lists the backup files of a restore task in a grid. Its buttons add files or a
 * folder search, remove, reorder or unlock items, and each change goes through logic_, which holds
 * the list. When logic_ reports a change, AfterListChange rebuilds every grid row from
 * logic_.Items() and reselects a row, and that in turn updates whether Unlock is enabled. Warn,
 * AskYes, SomeItemsChosen and AnalyzeFiles wrap the message boxes, the Restore-some radio button
 * and the analysis window, and two task fields are bound to page controls.
 */
#include "ui/dialogs/AddBackupFilesPage.h"

#include <wx/filedlg.h>
#include <wx/grid.h>
#include <wx/utils.h>

#include <array>

#include "core/ProgramGlobals.h"
#include "core/TextHelpers.h"
#include "execution/ArchiveDriver.h"
#include "res/templates/RestoreFileTemplates.h"
#include "stores/ScratchFolder.h"
#include "ui/controls/HtmlCtrl.h"
#include "ui/controls/UiMessageBox.h"
#include "ui/controls/UiStringTable.h"
#include "ui/controls/UiTextList.h"
#include "ui/controls/VexaGridCtrl.h"
#include "ui/dialogs/AddFolderDlg.h"
#include "ui/dialogs/AnalyzeFilesDlg.h"
#include "ui/dialogs/BackupFileKinds.h"
#include "ui/dialogs/SearchFileDlg.h"

namespace {

// Narrower than the paths may need, so that size, time and kind stay in view on a 1280-pixel
// screen; the columns can be widened by hand.
constexpr std::array kColumnWidths{44, 200, 360, 90, 210, 120};

// These are the item type codes. Type 2, the ZIP with a password, is the only kind the Unlock
// button acts on.
std::wstring KindText(int type) {
    switch (type) {
        case 0: return L"SQL";
        case 1: return L"ZIP";
        case 2: return L"ZIP (password)";
        case 3: return L"tar.gz";
        default: return L"Unknown";
    }
}

// The titles come as one localized text list split into columns. If there are fewer titles than
// widths, the remaining columns get blank titles.
std::vector<std::wstring> ColumnTitles() {
    return SplitUiTextList(g_UiStringTable.GetGroup(L"MID_225").GetText(IDC_FILE_GRID));
}

}  // namespace

CWizardAddBackupFilesPage::CWizardAddBackupFilesPage(wxWindow* parent, IRestorePageSheet& sheet)
    : CVexaCustomPage(AddBackupFilesPageTemplate(), parent), sheet_(sheet), logic_(sheet, *this) {
    grid_ = CHtmlCtrl::CreateFromPlaceholder<CVexaGridCtrl>(this, IDC_FILE_GRID_PLACE);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnAddFiles(); }, IDC_ADD_FILES);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnAddFolder(); }, IDC_ADD_FOLDER);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnUnlock(); }, IDC_UNLOCK);
    // After a removal the same row index stays selected, clamped to the new last row. Removing the
    // only row gives min(row, -1) = -1, which SelectRow ignores.
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
        const int row = SelectedRow();
        if (logic_.RemoveItem(row)) AfterListChange(std::min(row, static_cast<int>(logic_.Items().size()) - 1));
        FocusGrid();
    }, IDC_REMOVE);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
        if (logic_.RemoveAll()) AfterListChange(-1);
    }, IDC_REMOVE_ALL);
    // The selection follows the moved item to its new row, one up or one down.
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
        const int row = SelectedRow();
        if (logic_.MoveItem(row, -1)) AfterListChange(row - 1);
    }, IDC_MOVE_UP);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
        const int row = SelectedRow();
        if (logic_.MoveItem(row, 1)) AfterListChange(row + 1);
    }, IDC_MOVE_DOWN);
    Bind(wxEVT_RADIOBUTTON, [this](wxCommandEvent&) { logic_.AllItemsClicked(); }, IDC_RESTORE_ALL);
    Bind(wxEVT_RADIOBUTTON, [this](wxCommandEvent&) { logic_.SomeItemsClicked(); }, IDC_RESTORE_SOME);
    // The grid cursor has moved only once the select event is handled, so UpdateUnlock is deferred
    // with CallAfter to read the new cursor row.
    if (grid_) grid_->Bind(wxEVT_GRID_SELECT_CELL, [this](wxGridEvent& event) {
        event.Skip();
        CallAfter([this] { UpdateUnlock(); });
    });
}

void CWizardAddBackupFilesPage::SetupGrid() {
    if (!grid_) return;
    const std::vector<std::wstring> titles = ColumnTitles();
    for (std::size_t i = 0; i < kColumnWidths.size(); ++i)
        grid_->AddColumn(i < titles.size() ? wxString(titles[i]) : wxString(), FromDIP(kColumnWidths[i]));
    grid_->EnableDragColMove(true);
    // The number and size columns are right-aligned, and the date and kind columns are centred.
    // The grid takes over each attribute it is given, so column 5 gets a clone rather than the
    // same object.
    for (const int column : {0, 3}) {
        auto* attr = new wxGridCellAttr;
        attr->SetAlignment(wxALIGN_RIGHT, wxALIGN_CENTRE);
        grid_->SetColAttr(column, attr);
    }
    auto* centred = new wxGridCellAttr;
    centred->SetAlignment(wxALIGN_CENTRE, wxALIGN_CENTRE);
    grid_->SetColAttr(4, centred);
    grid_->SetColAttr(5, centred->Clone());
    grid_->SetMinSize(FromDIP(wxSize(432, 242)));
}

// The columns are set up after the base initialisation and before logic_.Open and the bindings.
// UpdateUnlock runs last to match the Unlock button to the row selected then.
void CWizardAddBackupFilesPage::OnInitDialog() {
    CVexaCustomPage::OnInitDialog();
    SetupGrid();
    TTask& task = sheet_.GetTaskRecord();
    logic_.Open();
    BindInt(IDC_CONTINUE_ON_ERROR, task.BackupOptions.AdvancedSettings.ContinueEvenIfError);
    BindInt(IDC_RESTORE_ALL, task.NotUseAllSoureFile);
    UpdateUnlock();
}

int CWizardAddBackupFilesPage::SelectedRow() const {
    // -1 means no row. An empty grid yields -1 whatever cursor row the grid keeps.
    if (!grid_ || grid_->GetNumberRows() == 0) return -1;
    return grid_->GetGridCursorRow();
}

void CWizardAddBackupFilesPage::Warn(const std::wstring& text) {
    tw::ui::ShowMessage(wxString(text), wxOK | wxICON_WARNING, this);
}

bool CWizardAddBackupFilesPage::AskYes(const std::wstring& text) {
    // Only Yes counts: No, Cancel and closing the box all give false.
    return tw::ui::ShowMessage(wxString(text), wxYES_NO | wxCANCEL | wxICON_QUESTION, this) == wxYES;
}

void CWizardAddBackupFilesPage::FocusGrid() {
    if (grid_) grid_->SetFocus();
}

void CWizardAddBackupFilesPage::SelectRow(int row) {
    // A row out of range, such as -1 after clearing, leaves the selection as it is. Unlock was
    // already updated by RefillGrid in that case.
    if (!grid_ || row < 0 || row >= grid_->GetNumberRows()) return;
    grid_->SetCurrentRow(row);
    grid_->MakeCellVisible(row, 0);
    UpdateUnlock();
}

// Every row is rebuilt from scratch under a busy cursor. The first column numbers rows from 1, so
// item 0 shows "1".
void CWizardAddBackupFilesPage::RefillGrid(const std::vector<TBackupFileItem>& items) {
    if (!grid_) return;
    wxBusyCursor busy;
    grid_->DeleteAllRows();
    for (std::size_t i = 0; i < items.size(); ++i) {
        const TBackupFileItem& item = items[i];
        const int row = grid_->AddRow();
        std::wstring created;
        FormatDisplayTime(created, item.CreateDate);
        grid_->SetCellValue(row, 0, wxString(std::to_wstring(i + 1)));
        grid_->SetCellValue(row, 1, wxString(item.FileName));
        grid_->SetCellValue(row, 2, wxString(item.FullPath));
        grid_->SetCellValue(row, 3, wxString(FileSizeText(item.Size)));
        grid_->SetCellValue(row, 4, wxString(created));
        grid_->SetCellValue(row, 5, wxString(KindText(item.Type)));
    }
    grid_->RecolorRows();
    UpdateUnlock();
}

bool CWizardAddBackupFilesPage::SomeItemsChosen() const {
    return const_cast<CWizardAddBackupFilesPage*>(this)->FormView().GetCheck(IDC_RESTORE_SOME) == kChecked;
}

TAnalysisReport CWizardAddBackupFilesPage::AnalyzeFiles(const std::vector<TBackupFileItem>& files) {
    return RunBackupFileAnalysis(this, files);
}

void CWizardAddBackupFilesPage::AfterListChange(int select) {
    RefillGrid(logic_.Items());
    SelectRow(select);
}

void CWizardAddBackupFilesPage::UpdateUnlock() {
    const int row = SelectedRow();
    const auto& items = logic_.Items();
    // Unlock is enabled only when the cursor row maps to an item of type 2. With no row, or a row
    // beyond the item list, it is disabled.
    const bool locked = row >= 0 && row < static_cast<int>(items.size()) && items[static_cast<std::size_t>(row)].Type == 2;
    FormView().Enable(IDC_UNLOCK, locked);
}

// Each chosen path becomes an item filled from that file. AddChosenFiles returns the row to
// select; a negative value leaves the grid as it is.
void CWizardAddBackupFilesPage::OnAddFiles() {
    wxFileDialog chooser(this, wxString(), wxString(), wxString(),
                         wxString::FromUTF8("All Supported Flies(*.sql;*.zip;*.gz)|*.sql;*.zip;*.gz"),
                         wxFD_OPEN | wxFD_MULTIPLE | wxFD_FILE_MUST_EXIST);
    if (chooser.ShowModal() == wxID_OK) {
        wxArrayString paths;
        chooser.GetPaths(paths);
        std::vector<TBackupFileItem> items;
        for (const wxString& path : paths) {
            TBackupFileItem item;
            FillBackupFileItem(item, path.ToStdWstring());
            items.push_back(std::move(item));
        }
        const int last = logic_.AddChosenFiles(items);
        if (last >= 0) AfterListChange(last);
    }
    FocusGrid();
}

void CWizardAddBackupFilesPage::OnAddFolder() {
    CAddFolderDlg prompt(this);
    prompt.Folder = tw::CopyOptions().DataPath;
    if (prompt.ShowModal() == wxID_OK) {
        // The search runs in its own modal window. Only its OK hands the found files to logic_,
        // and that happens under a busy cursor.
        CSearchFile search(this, prompt.Folder, prompt.Rules, prompt.IncludeSubfolders != 0);
        if (search.ShowModal() == wxID_OK) {
            wxBusyCursor busy;
            const int last = logic_.AddFoundFiles(search.Found());
            if (last >= 0) AfterListChange(last);
        }
    }
    FocusGrid();
}

void CWizardAddBackupFilesPage::OnUnlock() {
    const int row = SelectedRow();
    if (row < 0 || row >= static_cast<int>(logic_.Items().size())) return;
    const std::wstring path = logic_.Items()[static_cast<std::size_t>(row)].FullPath;
    // Keeps prompting until VerifyPassword returns 1 for the archive at that path, or until the
    // prompt is cancelled. A wrong password simply asks again, with a new archive builder each
    // time.
    for (;;) {
        CEnterPassword prompt(this);
        prompt.Password.clear();
        if (prompt.ShowModal() != wxID_OK) return;
        CArchiveBuilder archive(TCompress(), tw::ScratchFolder(), std::wstring());
        if (archive.VerifyPassword(path, prompt.Password) == 1) {
            // The password is stored with the item and the grid is rebuilt, keeping the same row
            // selected.
            logic_.Unlock(row, prompt.Password);
            AfterListChange(row);
            return;
        }
    }
}
