// The rules of the page on which the user chooses a restore task's backup files, over the
// page's working list and a view that shows messages and the file grid.
#pragma once

#include <string>
#include <vector>

#include "core/records/BackupFileRecords.h"
#include "ui/dialogs/pages/WizardPage.h"
#include "ui/dialogs/restore/AnalysisReport.h"

class IAddBackupFilesView {
public:
    virtual ~IAddBackupFilesView() = default;
    virtual void Warn(const std::wstring& text) = 0;
    // True for Yes.
    virtual bool AskYes(const std::wstring& text) = 0;
    virtual void FocusGrid() = 0;
    virtual void SelectRow(int row) = 0;
    virtual void RefillGrid(const std::vector<TBackupFileItem>& items) = 0;
    // Radio 2392: only some items are restored.
    virtual bool SomeItemsChosen() const = 0;
    virtual void SaveBoundValues() = 0;
    virtual TAnalysisReport AnalyzeFiles(const std::vector<TBackupFileItem>& files) = 0;
};

class CAddBackupFilesLogic {
public:
    CAddBackupFilesLogic(CTaskSheet& sheet, IAddBackupFilesView& view);

    // When the page opens: the working list is the task's.
    void Open();
    // Every time the page is shown.
    void AfterShow();

    // Appends what is new (exact paths); Add Files keeps every kind, a folder search drops the
    // unknown ones. The index of the last appended, or -1.
    int AddChosenFiles(const std::vector<TBackupFileItem>& items);
    int AddFoundFiles(const std::vector<TBackupFileItem>& found);
    // Remove, Remove All and the moves ask and change as the buttons do; false when nothing
    // changed.
    bool RemoveItem(int row);
    bool RemoveAll();
    bool MoveItem(int row, int delta);
    // A password that fits: the archive opens from now on.
    void Unlock(int row, const std::wstring& password);

    void AllItemsClicked();
    void SomeItemsClicked();

    // True when the page may be left.
    bool ValidateAndSave();

    const std::vector<TBackupFileItem>& Items() const { return items_; }

private:
    void ListChanged();

    CTaskSheet& sheet_;
    IAddBackupFilesView& view_;
    std::vector<TBackupFileItem> items_;
    int selectedItemsBefore_ = 0;
    bool filesChanged_ = false;
};
