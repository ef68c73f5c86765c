// The task categories pane: the eight categories as a column of large icons. A click shows the
// category in the task list and marks its icon with the highlighted picture.
#pragma once

#include <wx/imaglist.h>

#include <functional>

#include "ui/main/dialogs/CategoryMarks.h"
#include "ui/main/dialogs/MainWndDialog.h"

class wxListCtrl;
class wxListEvent;

inline constexpr int kCategoriesDialog = 161;
inline constexpr int kCategoriesList = 2043;

class CTaskCategoriesDlg : public CMainWndDialog {
public:
    // Where a chosen category goes (the task list).
    using TShow = std::function<void(int category)>;

    CTaskCategoriesDlg(wxWindow* parent, TShow show);

    // Marks the category, has the task list show it and scrolls its item into view.
    void SelectCategory(int category);
    int Current() const { return marks_.Current(); }
    // The picture item i shows.
    int ItemPicture(int item) const;
    wxListCtrl* List() const { return list_; }
    // The width at which every caption shows whole.
    int NeededWidth() const;
    // The pane's title, from the UI texts.
    static wxString Title();

private:
    void Mark(int category);
    void OnItemChosen(wxListEvent& event);
    void OnLookChanged(wxCommandEvent& event);
    void ApplyLook(int look);
    void OnSize(wxSizeEvent& event);

    wxImageList images_;
    wxListCtrl* list_ = nullptr;
    CCategoryMarks marks_;
    TShow show_;
};
