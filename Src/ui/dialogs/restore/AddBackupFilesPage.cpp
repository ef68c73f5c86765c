/*
 * Shows a restore task's backup files in a grid, with notes below it about what the run will read,
 * and acts as the view of CAddBackupFilesLogic. The buttons call the logic, and each change that
 * succeeds refills the grid from the logic's list and selects a row. The logic calls back through
 * Warn, AskYes, SelectRow, RefillGrid and AnalyzeFiles. The Unlock button is enabled only while
 * the current row holds a locked zip.
 */
#include "ui/dialogs/restore/AddBackupFilesPage.h"

#include <wx/filedlg.h>
#include <wx/grid.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/textctrl.h>
#include <wx/utils.h>

#include <algorithm>
#include <array>

#include "core/program/ProgramGlobals.h"
#include "core/records/BackupKinds.h"
#include "execution/delivery/ArchiveDriver.h"
#include "res/templates/RestoreFileTemplates.h"
#include "stores/ScratchFolder.h"
#include "ui/controls/forms/UiMessageBox.h"
#include "ui/controls/grid/VexaGridCtrl.h"
#include "ui/controls/widgets/HtmlCtrl.h"
#include "engine/files/RestoreReadPlan.h"
#include "ui/dialogs/pages/OptionDialogs.h"
#include "ui/dialogs/pages/RestoreReadNotes.h"
#include "ui/dialogs/restore/AddFolderDlg.h"
#include "ui/dialogs/restore/AnalyzeFilesDlg.h"
#include "ui/dialogs/restore/BackupFileGrid.h"
#include "ui/dialogs/restore/BackupFileKinds.h"
#include "ui/dialogs/restore/SearchFileDlg.h"

namespace {

// Narrower than the paths may need, so that size, time and kind stay in view on a 1280-pixel
// screen; the columns can be widened by hand.
constexpr std::array kColumnWidths{40, 150, 230, 85, 190, 100};

}  // namespace

CWizardAddBackupFilesPage::CWizardAddBackupFilesPage(CTaskSheet& sheet, wxWindow* parent)
    : CWizardPage(AddBackupFilesPageTemplate(), sheet, parent), logic_(sheet, *this) {
    // The grid, and below it what the run will read besides or in place of the chosen files.
    if (auto* holder = CHtmlCtrl::CreateFromPlaceholder<wxPanel>(this, IDC_FILE_GRID_PLACE)) {
        // The grid and the notes share one vertical sizer on a panel made from the template's
        // placeholder; without the placeholder both stay null, and the grid methods return early.
        grid_ = new CVexaGridCtrl(holder, wxID_ANY);
        readNotes_ = new wxTextCtrl(holder, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize,
                                    wxTE_MULTILINE | wxTE_READONLY | wxTE_WORDWRAP);
        // Hidden until ShowReadNotes has a note to show.
        readNotes_->Hide();
        auto* sizer = new wxBoxSizer(wxVERTICAL);
        sizer->Add(grid_, 1, wxEXPAND);
        sizer->Add(readNotes_, 0, wxEXPAND | wxTOP, FromDIP(4));
        holder->SetSizer(sizer);
    }
    Bind(
        wxEVT_BUTTON, [this](wxCommandEvent&) { OnAddFiles(); }, IDC_ADD_FILES);
    Bind(
        wxEVT_BUTTON, [this](wxCommandEvent&) { OnAddFolder(); }, IDC_ADD_FOLDER);
    Bind(
        wxEVT_BUTTON, [this](wxCommandEvent&) { OnUnlock(); }, IDC_UNLOCK);
    Bind(
        wxEVT_BUTTON,
        [this](wxCommandEvent&) {
            const int row = SelectedRow();
            // After a removal the same row stays selected, or the new last row when the last one
            // was removed: with 3 items, removing row 2 leaves 2 items and selects min(2, 1) = 1;
            // an emptied list gives -1, which SelectRow ignores.
            if (logic_.RemoveItem(row)) AfterListChange(std::min(row, static_cast<int>(logic_.Items().size()) - 1));
            FocusGrid();
        },
        IDC_REMOVE);
    Bind(
        wxEVT_BUTTON,
        [this](wxCommandEvent&) {
            if (logic_.RemoveAll()) AfterListChange(-1);
        },
        IDC_REMOVE_ALL);
    Bind(
        wxEVT_BUTTON,
        [this](wxCommandEvent&) {
            const int row = SelectedRow();
            // The selection follows the item to its new row; nothing is redrawn when the move was
            // refused.
            if (logic_.MoveItem(row, -1)) AfterListChange(row - 1);
        },
        IDC_MOVE_UP);
    Bind(
        wxEVT_BUTTON,
        [this](wxCommandEvent&) {
            const int row = SelectedRow();
            if (logic_.MoveItem(row, 1)) AfterListChange(row + 1);
        },
        IDC_MOVE_DOWN);
    OnButton(IDC_ADVANCED, [this] {
        COptionRestoreAdvDlg dialog(this);
        dialog.Logic.Settings = GetTaskRecord().BackupOptions.AdvancedSettings;
        // The task's advanced settings change only on OK; a cancelled dialog leaves them as they
        // were.
        if (dialog.ShowModal() == wxID_OK) GetTaskRecord().BackupOptions.AdvancedSettings = dialog.Logic.Settings;
    });
    Bind(
        wxEVT_RADIOBUTTON, [this](wxCommandEvent&) { logic_.AllItemsClicked(); }, IDC_RESTORE_ALL);
    Bind(
        wxEVT_RADIOBUTTON, [this](wxCommandEvent&) { logic_.SomeItemsClicked(); }, IDC_RESTORE_SOME);
    if (grid_)
        grid_->Bind(wxEVT_GRID_SELECT_CELL, [this](wxGridEvent& event) {
            event.Skip();
            // Deferred so that the grid's cursor has reached the new cell before the Unlock button
            // is judged.
            CallAfter([this] { UpdateUnlock(); });
        });
}

void CWizardAddBackupFilesPage::SetupGrid() {
    if (!grid_) return;
    SetupBackupFileGrid(*grid_, IDD_ADD_BACKUP_FILES_PAGE, kColumnWidths);
    grid_->SetMinSize(FromDIP(wxSize(432, 242)));
}

void CWizardAddBackupFilesPage::OnInitDialog() {
    CWizardPage::OnInitDialog();
    SetupGrid();
    TTask& task = GetTaskRecord();
    // The grid stays empty here; AfterShowPage fills it from the list that Open copied.
    logic_.Open();
    BindInt(IDC_CONTINUE_ON_ERROR, task.BackupOptions.AdvancedSettings.ContinueEvenIfError);
    BindInt(IDC_RESTORE_ALL, task.NotUseAllSoureFile);
    UpdateUnlock();
}

int CWizardAddBackupFilesPage::SelectedRow() const {
    // An empty grid has no valid cursor row, so -1 stands for no selection.
    if (!grid_ || grid_->GetNumberRows() == 0) return -1;
    return grid_->GetGridCursorRow();
}

int CWizardAddBackupFilesPage::AfterShowPage() {
    logic_.AfterShow();
    return 1;
}

void CWizardAddBackupFilesPage::Warn(const std::wstring& text) { CWizardPage::Warn(text, 0); }

bool CWizardAddBackupFilesPage::AskYes(const std::wstring& text) {
    return tw::ui::ShowMessage(wxString(text), wxYES_NO | wxICON_QUESTION, this) == wxYES;
}

wxWindow* CWizardAddBackupFilesPage::InitialFocus() {
    if (grid_) return grid_;
    return CWizardPage::InitialFocus();
}

void CWizardAddBackupFilesPage::FocusGrid() {
    if (grid_) grid_->SetFocus();
}

void CWizardAddBackupFilesPage::SelectRow(int row) {
    // Out-of-range rows, -1 included, are ignored, so callers can pass a computed row without
    // checking it.
    if (!grid_ || row < 0 || row >= grid_->GetNumberRows()) return;
    grid_->SetCurrentRow(row);
    grid_->MakeCellVisible(row, 0);
    UpdateUnlock();
}

void CWizardAddBackupFilesPage::RefillGrid(const std::vector<TBackupFileItem>& items) {
    if (!grid_) return;
    FillBackupFileGrid(*grid_, items);
    UpdateUnlock();
    ShowReadNotes(items);
}

void CWizardAddBackupFilesPage::ShowReadNotes(const std::vector<TBackupFileItem>& items) {
    if (!readNotes_) return;
    const std::vector<std::wstring> notes = RestoreReadNotes(PlanRestoreReads(items));
    std::wstring text;
    for (const std::wstring& note : notes) text += (text.empty() ? L"" : L"\n") + note;
    // Nothing changes when the text and its visibility are already right, which avoids a Layout on
    // every refill.
    if (text == readNotes_->GetValue().ToStdWstring() && readNotes_->IsShown() == !notes.empty()) return;
    readNotes_->ChangeValue(wxString(text));
    // Two lines per note, capped at four and never fewer than two: one note gives 2 lines, and
    // three notes give 6, cut to 4.
    const int lines = static_cast<int>(std::min<std::size_t>(notes.size() * 2, 4));
    readNotes_->SetMinSize(wxSize(-1, readNotes_->GetCharHeight() * std::max(lines, 2) + FromDIP(12)));
    readNotes_->Show(!notes.empty());
    Layout();
}

bool CWizardAddBackupFilesPage::SomeItemsChosen() const {
    // FormView is not const, hence the cast in this const query.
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
    // Only a row inside the logic's list whose stored kind is a locked zip enables Unlock.
    const bool locked =
        row >= 0 && row < static_cast<int>(items.size()) && BackupFileKindOf(items[static_cast<std::size_t>(row)].Type) == BackupFileKind::LockedZip;
    FormView().Enable(IDC_UNLOCK, locked);
}

void CWizardAddBackupFilesPage::OnAddFiles() {
    wxFileDialog chooser(this, wxString(), wxString(), wxString(),
                         wxString::FromUTF8("All Supported Files(*.sql;*.zip;*.gz)|*.sql;*.zip;*.gz"),
                         wxFD_OPEN | wxFD_MULTIPLE | wxFD_FILE_MUST_EXIST);
    if (chooser.ShowModal() == wxID_OK) {
        wxArrayString paths;
        chooser.GetPaths(paths);
        std::vector<TBackupFileItem> items;
        for (const wxString& path : paths) {
            TBackupFileItem item;
            // Each item is filled from its path; the logic then skips paths that are already
            // listed.
            FillBackupFileItem(item, path.ToStdWstring());
            items.push_back(std::move(item));
        }
        // The grid is redrawn only when the list grew, with the last new file selected.
        const int last = logic_.AddChosenFiles(items);
        if (last >= 0) AfterListChange(last);
    }
    FocusGrid();
}

void CWizardAddBackupFilesPage::OnAddFolder() {
    CAddFolderDlg prompt(this);
    // The folder prompt starts at the program's data path.
    prompt.Folder = tw::CopyOptions().DataPath;
    if (prompt.ShowModal() == wxID_OK) {
        CSearchFile search(this, prompt.Folder, prompt.Rules, prompt.IncludeSubfolders != 0);
        if (search.ShowModal() == wxID_OK) {
            wxBusyCursor busy;
            // The busy cursor covers appending the found files, not the search itself.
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
    // Keeps asking until a password fits, the user cancels, or the archive proves unreadable.
    for (;;) {
        CEnterPassword prompt(this);
        prompt.Password.clear();
        if (prompt.ShowModal() != wxID_OK) return;
        // A fresh archive driver for each try checks the password against the file on disk.
        CArchiveBuilder archive(TCompress(), tw::ScratchFolder(), std::wstring());
        const int verified = archive.VerifyPassword(path, prompt.Password);
        if (verified == 1) {
            // Unlock stores the password and marks the item as an openable zip, so the refill's
            // UpdateUnlock disables the button.
            logic_.Unlock(row, prompt.Password);
            AfterListChange(row);
            return;
        }
        // No password opens a cut or damaged archive: asking again would only go round.
        if (verified < 0) {
            Warn(UnreadableZipText(path, archive.GetErrorText()));
            return;
        }
        // Any result other than 1 or a negative value counts as a wrong password, and the prompt
        // opens again.
        Warn(L"The password is wrong.");
    }
}
