// The rules of the page that picks which databases and objects of the backup files are
// restored, over the task's database list and a view of the tree.
#pragma once

#include <string>
#include <vector>

#include "ui/dialogs/pages/WizardPage.h"
#include "ui/dialogs/restore/AnalysisReport.h"
#include "ui/dialogs/restore/RestoreFileLists.h"

class IRecoveryDbsView {
public:
    virtual ~IRecoveryDbsView() = default;
    virtual void FillTree(const std::vector<TRecoveryNode>& nodes) = 0;
    // The tree as the user left it, in the order FillTree got it.
    virtual std::vector<TRecoveryNode> TreeNodes() const = 0;
    virtual void FocusTree() = 0;
    virtual void Warn(const std::wstring& text) = 0;
    virtual TAnalysisReport AnalyzeFiles(const std::vector<TBackupFileItem>& files) = 0;
};

class CRecoveryDbsLogic {
public:
    CRecoveryDbsLogic(CTaskSheet& sheet, IRecoveryDbsView& view) : sheet_(sheet), view_(view) {}

    void EnterPage();
    // True when the page may be left; `validating` while the editor's OK saves every page.
    bool ValidateAndSave(bool validating);
    // The editor's Refresh: the files analysed again.
    void Refresh();
    // The selection buttons act only on a tree of databases, not on the placeholder.
    bool HasDatabases() const;

private:
    void FillFromTask();
    bool RefuseEmpty();

    CTaskSheet& sheet_;
    IRecoveryDbsView& view_;
};
