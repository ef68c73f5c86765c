// The page that picks which databases and objects of a restore task's backup files are
// restored: a tri-state tree filled from the task's list. The rules live in CRecoveryDbsLogic.
#pragma once

#include <wx/treebase.h>

#include <utility>
#include <vector>

#include "ui/dialogs/pages/WizardPage.h"
#include "ui/dialogs/restore/RecoveryDbsLogic.h"

class CDatabaseTreeCtrl;

class CWizardRecoveryDbsPage : public CWizardPage, private IRecoveryDbsView {
public:
    CWizardRecoveryDbsPage(CTaskSheet& sheet, wxWindow* parent);

    int EnterPage() override;
    int ValidateAndSave() override { return logic_.ValidateAndSave(IsValidating()) ? 1 : 0; }
    void OnRefresh() { logic_.Refresh(); }

    CDatabaseTreeCtrl* Tree() const { return tree_; }
    // The tree item of each node, in order (tests click through them).
    const std::vector<std::pair<wxTreeItemId, TRecoveryNode>>& Items() const { return items_; }

protected:
    void OnInitDialog() override;

private:
    void FillTree(const std::vector<TRecoveryNode>& nodes) override;
    std::vector<TRecoveryNode> TreeNodes() const override;
    void FocusTree() override;
    void Warn(const std::wstring& text) override;
    TAnalysisReport AnalyzeFiles(const std::vector<TBackupFileItem>& files) override;

    CRecoveryDbsLogic logic_;
    CDatabaseTreeCtrl* tree_ = nullptr;
    std::vector<std::pair<wxTreeItemId, TRecoveryNode>> items_;
};
