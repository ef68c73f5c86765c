/*
 * Implements IRecoveryDbsView for CRecoveryDbsLogic with a check tree, keeping items_ as pairs of
 * tree item and source node in fill order. FillTree turns a pre-order node list into tree items,
 * and TreeNodes reads the nodes back with their current check states. The selection buttons act
 * only when the logic reports a tree of databases, and the Refresh button, shown only in edit
 * mode, runs the logic's Refresh.
 */
#include "ui/dialogs/restore/RecoveryDbsPage.h"

#include <wx/imaglist.h>

#include "res/templates/RestoreFileTemplates.h"
#include "ui/controls/trees/DatabaseTreeCtrl.h"
#include "ui/controls/widgets/HtmlCtrl.h"
#include "ui/dialogs/restore/AnalyzeFilesDlg.h"

CWizardRecoveryDbsPage::CWizardRecoveryDbsPage(CTaskSheet& sheet, wxWindow* parent)
    : CWizardPage(RecoveryDbsPageTemplate(), sheet, parent), logic_(sheet, *this) {
    tree_ = CHtmlCtrl::CreateFromPlaceholder<CDatabaseTreeCtrl>(this, IDC_DATABASE_TREE);
    Bind(
        wxEVT_BUTTON,
        [this](wxCommandEvent&) {
            // Without this guard, Check All would tick the placeholder tree.
            if (tree_ && logic_.HasDatabases()) tree_->CheckAll();
        },
        IDC_SELECT_ALL);
    Bind(
        wxEVT_BUTTON,
        [this](wxCommandEvent&) {
            if (tree_ && logic_.HasDatabases()) tree_->UncheckAll();
        },
        IDC_DESELECT_ALL);
    Bind(
        wxEVT_BUTTON,
        [this](wxCommandEvent&) {
            if (tree_ && logic_.HasDatabases()) tree_->InvertChecks();
        },
        IDC_INVERT);
    Bind(
        wxEVT_BUTTON, [this](wxCommandEvent&) { OnRefresh(); }, IDC_REFRESH);
}

void CWizardRecoveryDbsPage::OnInitDialog() {
    CWizardPage::OnInitDialog();
    // Refresh is offered only when editing an existing task.
    FormView().Show(IDC_REFRESH, IsEditMode());
    if (tree_) tree_->SetMinSize(FromDIP(wxSize(360, 240)));
}

void CWizardRecoveryDbsPage::FillTree(const std::vector<TRecoveryNode>& nodes) {
    // items_ is cleared even without a tree, so TreeNodes then returns nothing and the logic
    // refuses the page.
    items_.clear();
    if (!tree_) return;
    tree_->DeleteChildren(tree_->GetRootItem());
    // An image index beyond the tree's image list is replaced by -1, which means no image.
    const int images = tree_->GetImageList() ? tree_->GetImageList()->GetImageCount() : 0;
    // parents[0] holds the last database appended and parents[1] the last category. The pre-order
    // of the nodes puts each parent before its children.
    wxTreeItemId parents[2];
    for (const TRecoveryNode& node : nodes) {
        const wxTreeItemId parent = node.Level == 0 ? wxTreeItemId() : parents[node.Level - 1];
        const int image = node.Image < images ? node.Image : -1;
        const wxTreeItemId item =
            tree_->AppendCheckItem(parent, wxString(node.Text), node.HasCheckBox ? kCheckUnchecked : kCheckNone, image);
        // Objects at level 2 are never parents, so only levels 0 and 1 are remembered.
        if (node.Level < 2) parents[node.Level] = item;
        items_.emplace_back(item, node);
    }
    // The states as stored, each passed to its subtree and its ancestors: objects last, so a
    // database's state follows what is chosen below it.
    for (int level = 0; level <= 2; ++level)
        for (const auto& [item, node] : items_)
            if (node.Level == level && node.HasCheckBox) tree_->SetCheckState(item, node.State);
}

std::vector<TRecoveryNode> CWizardRecoveryDbsPage::TreeNodes() const {
    std::vector<TRecoveryNode> nodes;
    for (const auto& [item, node] : items_) {
        TRecoveryNode current = node;
        // Nodes without a check box keep the state they were filled with.
        if (tree_ && current.HasCheckBox) current.State = tree_->GetCheckState(item);
        nodes.push_back(std::move(current));
    }
    return nodes;
}

void CWizardRecoveryDbsPage::FocusTree() {
    if (tree_) tree_->SetFocus();
}

void CWizardRecoveryDbsPage::Warn(const std::wstring& text) { CWizardPage::Warn(text, 0); }

int CWizardRecoveryDbsPage::EnterPage() {
    logic_.EnterPage();
    return CWizardPage::EnterPage();
}

TAnalysisReport CWizardRecoveryDbsPage::AnalyzeFiles(const std::vector<TBackupFileItem>& files) {
    // The analysis runs with this page as its parent window.
    return RunBackupFileAnalysis(this, files);
}
