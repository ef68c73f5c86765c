// The select-items page: the objects of the one source database in a three-state tree.
#pragma once

#include <memory>
#include <vector>

#include "core/records/SelectionRecords.h"
#include "ui/dialogs/selection/SelectionPage.h"

class CDatabaseTreeCtrl;
class CWxDatabaseTree;

class CWizardSelectItemsPage : public CSelectionPage {
public:
    CWizardSelectItemsPage(CTaskSheet& sheet, wxWindow* parent);
    ~CWizardSelectItemsPage() override;

    int EnterPage() override;
    int ValidateAndSave() override;
    void OnRefresh();
    CDatabaseTreeCtrl* Tree() const { return tree_; }

protected:
    void OnInitDialog() override;

private:
    void Fill();

    // The records the tree is built from: the task's list on entry, or the server's answer after a
    // refresh that loaded a database.
    std::vector<TDatabaseItem> working_;
    // 1 when Fill should treat working_ as empty, otherwise 0.
    int listEmpty_ = 1;
    // Fixed at construction from the task type and passed on to FillItemsTree.
    bool isBackup_;
    CDatabaseTreeCtrl* tree_ = nullptr;
    std::unique_ptr<CWxDatabaseTree> view_;
};
