// The select-databases page: the databases of the source server in a three-state tree, the
// backup kind and the dialogs of its settings. Every server call runs in the wait dialog.
#pragma once

#include <functional>
#include <memory>

#include "ui/dialogs/selection/SelectDbsLogic.h"
#include "ui/dialogs/selection/SelectionPage.h"
#include "ui/dialogs/selection/SelectionWork.h"

class CDatabaseTreeCtrl;
class CControlNotifyEvent;
class CWxDatabaseTree;

class CWizardSelectDbsPage : public CSelectionPage {
public:
    CWizardSelectDbsPage(CTaskSheet& sheet, wxWindow* parent);
    ~CWizardSelectDbsPage() override;

    int EnterPage() override;
    int AfterShowPage() override;
    int ValidateAndSave() override;

    CDatabaseTreeCtrl* Tree() const { return tree_; }
    CSelectDbsLogic& Logic() { return logic_; }
    void OnRefresh();
    void OnEnterDatabase();

protected:
    void OnInitDialog() override;

private:
    void OnSelectAll();
    void OnEnableLogs();
    void OnBackupKindSettings();
    void OnTablespaces();
    void OnExpanding(CControlNotifyEvent& event);
    void OnCheckClick(CControlNotifyEvent& event);
    void ShowLabel();
    void ApplyBackupKindRule(bool incremental);
    // Runs the work in the wait dialog; 0, or -1 after the error box of that kind.
    int RunWork(TSelectionWork& work, bool refresh, int errorKind);

    CSelectDbsLogic logic_;
    CDatabaseTreeCtrl* tree_ = nullptr;
    std::unique_ptr<CWxDatabaseTree> view_;
};

// The dump settings dialog on a copy of `settings`; the copy replaces them on OK.
void EditAdvancedSettings(wxWindow* parent, TAdvancedSettings& settings);

// The name the user types into the enter-database dialog; empty when cancelled. Tests answer
// it through this hook.
using EnterDatabaseHook = std::function<std::wstring()>;
void SetEnterDatabaseHook(EnterDatabaseHook hook);
