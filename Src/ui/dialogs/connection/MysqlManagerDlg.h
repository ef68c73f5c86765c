// "MySQL Server Manager": the saved connections in a grid, with a tool bar to add, edit,
// delete and reorder them. Every command changes g_Connections and connections.dat at once.
#pragma once

#include <wx/dialog.h>

#include "ui/dialogs/connection/SavedConnectionRows.h"

class CVexaDialogToolBar;
class CVexaGridCtrl;

// The manager run modally, then the whole list written to connections.dat (what the ribbon's
// "MySQL Server Manager" command does).
void RunServerManager(wxWindow* parent);

class CMysqlManagerDlg : public wxDialog {
public:
    explicit CMysqlManagerDlg(wxWindow* parent);

    // The commands of the tool bar (public for the window tests).
    void OnAdd();
    void OnEdit();
    void OnDelete();
    void OnMove(bool up);

    CVexaGridCtrl* Grid() const { return grid_; }

private:
    void ShowRows(int current);
    std::vector<int> SelectedRows() const;

    CSavedConnectionRows rows_;
    CVexaGridCtrl* grid_ = nullptr;          // owned by the dialog
    CVexaDialogToolBar* toolBar_ = nullptr;  // owned by the dialog
};
