// The page on which the user chooses the backup files of a restore-from-files task: the file
// grid, the buttons that add, remove, reorder and unlock files, and the choice between all
// items and some. The rules live in CAddBackupFilesLogic.
#pragma once

#include "ui/dialogs/pages/WizardPage.h"
#include "ui/dialogs/restore/AddBackupFilesLogic.h"

class CVexaGridCtrl;
class wxTextCtrl;

class CWizardAddBackupFilesPage : public CWizardPage, private IAddBackupFilesView {
public:
    CWizardAddBackupFilesPage(CTaskSheet& sheet, wxWindow* parent);

    int AfterShowPage() override;
    // The keys start in the file list: Return there goes Next, as on every page, where on the
    // first button it would open the file chooser.
    wxWindow* InitialFocus() override;
    int ValidateAndSave() override { return logic_.ValidateAndSave() ? 1 : 0; }

    CAddBackupFilesLogic& Logic() { return logic_; }
    CVexaGridCtrl* Grid() const { return grid_; }
    // What the run reads besides or in place of the chosen files (hidden when nothing).
    wxTextCtrl* ReadNotes() const { return readNotes_; }
    // The row of the grid cursor, or -1.
    int SelectedRow() const;

    // Buttons, also driven by the tests.
    void OnAddFolder();
    void OnUnlock();

protected:
    void OnInitDialog() override;

private:
    // The view.
    void Warn(const std::wstring& text) override;
    bool AskYes(const std::wstring& text) override;
    void FocusGrid() override;
    void SelectRow(int row) override;
    void RefillGrid(const std::vector<TBackupFileItem>& items) override;
    bool SomeItemsChosen() const override;
    void SaveBoundValues() override { CVexaCustomImpl::SaveBoundValues(); }
    TAnalysisReport AnalyzeFiles(const std::vector<TBackupFileItem>& files) override;

    void SetupGrid();
    void OnAddFiles();
    void AfterListChange(int select);
    void UpdateUnlock();
    void ShowReadNotes(const std::vector<TBackupFileItem>& items);

    CAddBackupFilesLogic logic_;
    CVexaGridCtrl* grid_ = nullptr;
    wxTextCtrl* readNotes_ = nullptr;
};
