// "MySQL Server Manager": the saved connections in a grid, with a tool bar to add, edit,
// delete and reorder them. Every command changes g_Connections and connections.dat at once.
#pragma once

#include <wx/dialog.h>

#include "ui/dialogs/SavedConnectionRows.h"

class wxGrid;
class wxButton;

class CMysqlManagerDlg : public wxDialog {
public:
    explicit CMysqlManagerDlg(wxWindow* parent);

    // The commands of the tool bar (public for the window tests).
    void OnAdd();
    void OnEdit();
    void OnDelete();
    void OnMove(bool up);

    wxGrid* Grid() const { return grid_; }

private:
    void ShowRows(int current);
    std::vector<int> SelectedRows() const;
    void UpdateButtons();

    CSavedConnectionRows rows_;
    wxGrid* grid_ = nullptr;
    std::vector<wxButton*> tools_;
};
