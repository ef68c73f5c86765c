// "Edit Task - <type>": the wizard's pages of an existing task, listed by name on the left so
// that any page is one click away. The shown page is checked when the user leaves it and every
// page on OK; a notice asks for a refresh of the database list after the source changed.
#pragma once

#include <wx/bitmap.h>
#include <wx/imaglist.h>
#include <wx/timer.h>

#include <memory>
#include <string>
#include <vector>

#include "core/records/TaskRecord.h"
#include "core/records/TaskType.h"
#include "ui/controls/forms/VexaCustomDialog.h"
#include "ui/dialogs/editor/EditSheetPresenter.h"
#include "ui/dialogs/pages/WizardPage.h"
#include "ui/dialogs/wizard/SheetHeader.h"

class wxListBox;
class wxScrolledWindow;
class wxSimplebook;
class wxStaticText;
class CMyLinkStatic;

class CEditSheet : public CVexaCustomDialog, public CTaskSheet, private CEditSheetView {
public:
    // A default record of the type; the caller puts the task into Task before the dialog
    // opens and takes it back after wxID_OK.
    CEditSheet(TaskType taskType, wxWindow* parent);
    ~CEditSheet() override;

    TTask Task;

    TTask& GetTaskRecord() override { return Task; }
    bool IsEditMode() const override { return true; }
    const std::wstring& TypeName() const override { return typeName_; }
    wxWindow* SheetWindow() override { return this; }
    void OnConnectionChanged() override;
    void SendToSheet(unsigned message, int value) override;

    // What the tests and the review renders look at and drive.
    CEditSheetPresenter* Presenter() const { return presenter_.get(); }
    wxListBox* PageList() const { return list_; }
    int PageCount() const { return static_cast<int>(pages_.size()); }
    CWizardPage* Page(int index) const { return pages_[static_cast<std::size_t>(index)]; }
    CWizardPage* ShownPage() const;
    // Makes the sheet, decorations included, at most that tall: the pages scroll inside it
    // when they need more.
    void FitPagesInto(int height);
    const std::wstring& HeaderTitle() const { return title_; }
    const std::wstring& HeaderDescription() const { return description_; }
    bool NoticeVisible() const;
    CMyLinkStatic* NoticeLink() const { return link_; }

protected:
    void OnInitDialog() override;
    void OnOK() override;

private:
    void CreatePageList();
    int RowTextWidth(const wxString& text) const;
    wxString RowLines(const std::wstring& text) const;
    void CreateNotice();
    void AlignNotice();
    void CreatePages();
    void UpdateHeader(int page);
    void ClickOutsideRows(wxMouseEvent& event);

    // The presenter's view.
    int EnterPage(int page) override;
    void ShowPage(int page) override;
    int AfterShowPage(int page) override;
    int ValidateAndSave(int page, bool finalCheck) override;
    void InsertRow(int row, const std::wstring& text) override;
    void DeleteRow(int row) override;
    void SelectRow(int row) override;
    void SetNotice(const std::wstring& text, bool shown) override;
    void StartNoticeTimer(int milliseconds) override;
    void StopNoticeTimer() override;
    void EndWithOk() override;

    TaskType type_;
    std::wstring typeName_;
    std::unique_ptr<CEditSheetPresenter> presenter_;
    wxImageList icons_;
    wxBitmap headerImage_;
    std::wstring title_;
    std::wstring description_;
    wxListBox* list_ = nullptr;
    int rowWidth_ = 0;  // how wide a row's text may be; 0: as wide as it is
    wxSimplebook* book_ = nullptr;
    wxScrolledWindow* scroller_ = nullptr;  // holds the book
    std::vector<CWizardPage*> pages_;       // children of the book
    wxWindow* notice_ = nullptr;
    wxStaticText* noticeBefore_ = nullptr;
    CMyLinkStatic* link_ = nullptr;
    wxStaticText* noticeAfter_ = nullptr;
    wxTimer noticeTimer_;
};
