// "Task Wizard": builds a new task by walking the pages of its type with Back, Next and Finish.
// The header band shows the page's title and description and the type's icon; the pages live
// in a book below it and keep their values while hidden.
#pragma once

#include <wx/bmpbndl.h>
#include <wx/imaglist.h>

#include <string>
#include <vector>

#include "core/records/TaskRecord.h"
#include "core/records/TaskType.h"
#include "ui/controls/forms/VexaCustomDialog.h"
#include "ui/dialogs/pages/WizardNavigator.h"
#include "ui/dialogs/pages/WizardPage.h"
#include "ui/dialogs/wizard/SheetHeader.h"

class wxScrolledWindow;
class wxSimplebook;

class CWizardSheet : public CVexaCustomDialog, public CTaskSheet {
public:
    // A default task of the type; the caller may put a prepared record in Task before the
    // dialog opens. ShowModal ends with wxID_OK after Finish (Task is then complete).
    CWizardSheet(TaskType taskType, const std::wstring& typeName, wxWindow* parent);

    TTask Task;

    TTask& GetTaskRecord() override { return Task; }
    bool IsEditMode() const override { return false; }
    const std::wstring& TypeName() const override { return typeName_; }
    wxWindow* SheetWindow() override { return this; }
    // A restore from files walks through the recovery-databases page exactly when the add page
    // asks for it (WM_SET_RECOVERY_PAGE); the other messages are the editor's.
    void SendToSheet(unsigned message, int value) override;

    // What the buttons do (public for the tests that drive the wizard).
    void Next();
    void Back();
    // Enters the page at that index and shows it, without checking the shown one (what Next
    // and Back do after their own steps; the review renders go straight to a page).
    void ShowPage(int index);

    int CurrentPage() const { return current_; }
    int PageCount() const { return static_cast<int>(pages_.size()); }
    CWizardPage* Page(int index) const { return pages_[static_cast<std::size_t>(index)]; }
    CWizardPage* ShownPage() const { return current_ >= 0 && current_ < PageCount() ? Page(current_) : nullptr; }
    // Makes the sheet, decorations included, at most that tall: the pages scroll inside it
    // when they need more (the connection tabs are taller than a 800-pixel screen leaves).
    void FitPagesInto(int height);

    // The scrolled area that holds the pages.
    wxScrolledWindow* PageScroller() const { return scroller_; }

    // The texts the header shows now.
    const std::wstring& HeaderTitle() const { return title_; }
    const std::wstring& HeaderDescription() const { return description_; }

protected:
    void OnInitDialog() override;
    void OnOK() override { Next(); }

private:
    void LoadHeaderTexts();
    void CreatePages();
    void ArrangeButtons();
    void UpdateHeader();
    void KeepPagesHeight();

    TaskType type_;
    std::wstring typeName_;
    CWizardNavigator navigator_;
    std::wstring firstCaption_;
    std::wstring captionFormat_;
    std::wstring nextText_;
    std::wstring finishText_;
    std::wstring title_;
    std::wstring description_;
    wxImageList icons_;
    wxBitmap headerImage_;
    wxScrolledWindow* scroller_ = nullptr;
    wxSimplebook* book_ = nullptr;
    std::vector<CWizardPage*> pages_;  // children of the book
    int current_ = -1;
};
