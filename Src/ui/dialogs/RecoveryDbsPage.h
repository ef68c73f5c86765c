// The page that picks which databases and objects of a restore task's backup files are
// restored: a tri-state tree filled from the task's list. The rules live in CRecoveryDbsLogic.
#pragma once

#include <wx/treebase.h>

#include <utility>
#include <vector>

#include "ui/controls/VexaCustomPage.h"
#include "ui/dialogs/RecoveryDbsLogic.h"

class CDatabaseTreeCtrl;

class CWizardRecoveryDbsPage : public CVexaCustomPage, private IRecoveryDbsView {
public:
    CWizardRecoveryDbsPage(wxWindow* parent, IRestorePageSheet& sheet);

    void EnterPage() { logic_.EnterPage(); }
    bool ValidateAndSave() { return logic_.ValidateAndSave(); }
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

    IRestorePageSheet& sheet_;
    CRecoveryDbsLogic logic_;
    CDatabaseTreeCtrl* tree_ = nullptr;
    std::vector<std::pair<wxTreeItemId, TRecoveryNode>> items_;
};
