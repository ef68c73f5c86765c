#include "ui/dialogs/wizard/WizardSheet.h"

#include <wx/button.h>
#include <wx/scrolwin.h>
#include <wx/simplebook.h>
#include <wx/sizer.h>

#include "core/program/ProgramGlobals.h"
#include "core/program/TaskTable.h"
#include "res/templates/WizardTemplates.h"
#include "ui/controls/texts/UiStringTable.h"
#include "ui/controls/widgets/ImageResources.h"
#include "ui/controls/widgets/TextScale.h"
#include "ui/dialogs/pages/WizardPageTable.h"
#include "ui/dialogs/wizard/SheetHeader.h"
#include "ui/dialogs/wizard/WizardDefaults.h"

namespace {

std::wstring Line(const std::vector<std::wstring>& lines, std::size_t index, const wchar_t* fallback) {
    return index < lines.size() && !lines[index].empty() ? lines[index] : fallback;
}

std::size_t TaskCount() {
    const auto table = tw::LockTaskTable();
    return g_TaskList.size();
}

TOptions CurrentOptions() {
    const std::lock_guard lock(g_OptionsLock);
    return g_Options;
}

}  // namespace

// Plain: the pages scroll inside the sheet, which fits itself to the screen.
CWizardSheet::CWizardSheet(TaskType taskType, const std::wstring& typeName, wxWindow* parent)
    : CVexaCustomDialog(WizardSheetTemplate(), parent, TDialogBody::Plain),
      type_(taskType),
      typeName_(typeName),
      navigator_(taskType, [this] { return Task.NotUseAllSoureFile; }) {
    Bind(
        wxEVT_BUTTON, [this](wxCommandEvent&) { Back(); }, IDC_WIZARD_BACK);
    KeepEscapeForDropDowns(*this);
    PressDefaultAtOnceOnReturn(*this);
    SetDiscardQuestion(
        L"The new task has not been created yet.\n\nDo you want to close the wizard and discard the settings you "
        L"entered?");
}

void CWizardSheet::OnInitDialog() {
    // Showing the dialog again initialises it again: the pages exist once.
    if (book_) return;
    CVexaCustomDialog::OnInitDialog();
    // The icon stands beside the header's texts: as large as they are.
    if (LoadBitmapImageList(icons_, kImageTaskTypes, tw::ui::TextScale()))
        headerImage_ = LoadImageBitmap(kImageHeaderBand);
    LoadHeaderTexts();
    ApplyWizardDefaults(Task, type_, CurrentOptions(), TaskCount());
    CreatePages();
    ArrangeButtons();
    Next();
    FitPagesInto(WorkAreaHeight(*this));
    CentreOnParent();
    WatchChangesIn(*book_);
}

void CWizardSheet::LoadHeaderTexts() {
    TUiStringGroup texts = g_UiStringTable.GetDialogGroup(IDD_WIZARD_SHEET);
    const auto captions = TextLines(texts.GetText(IDD_WIZARD_SHEET));
    firstCaption_ = Line(captions, 0, L"Task Wizard");
    captionFormat_ = Line(captions, 1, L"%s - Step %d of %d");
    const auto buttons = TextLines(texts.GetText(kIdOk));
    nextText_ = Line(buttons, 0, L"&Next >");
    finishText_ = Line(buttons, 1, L"&Finish");
}

void CWizardSheet::CreatePages() {
    BindSheetHeader(*FormView().Window(IDC_WIZARD_HEADER),
                    {headerImage_, icons_, StoredTaskType(type_), title_, description_});
    const std::vector<int> ids(WizardPageIds(type_).begin(), WizardPageIds(type_).end());
    book_ = CreateScrolledPageBook(*FormView().Window(IDC_WIZARD_PAGE_PLACE), ids, *this, pages_, scroller_);
}

void CWizardSheet::FitPagesInto(int height) {
    if (!scroller_) return;
    // The sheet is measured with the header band that every page after the first shows.
    wxWindow* header = FormView().Window(IDC_WIZARD_HEADER);
    if (header) header->Show();
    FitScrolledPages(*this, *scroller_, height);
    if (header) header->Show(current_ > 0);
    Layout();
    if (CWizardPage* shown = ShownPage()) FitBookToPage(*scroller_, *book_, *shown);
}

// While the first page hid the header band the sheet may have been fitted without it; the
// later pages get the height they were measured with back.
void CWizardSheet::KeepPagesHeight() {
    const wxSize wanted = ClientToWindowSize(GetSizer()->GetMinSize());
    if (GetSize().GetHeight() >= wanted.GetHeight()) return;
    SetMinSize(wxSize(GetMinSize().GetWidth(), wanted.GetHeight()));
    SetSize(wxSize(GetSize().GetWidth(), wanted.GetHeight()));
}

// Back stands beside Next in the row of the dialog's buttons.
void CWizardSheet::ArrangeButtons() {
    wxWindow* back = FindWindow(IDC_WIZARD_BACK);
    wxWindow* next = FindWindow(wxID_OK);
    wxSizer* row = next ? next->GetContainingSizer() : nullptr;
    if (!back || !row || !back->GetContainingSizer()) return;
    back->GetContainingSizer()->Detach(back);
    const wxSizerItemList& items = row->GetChildren();
    std::size_t at = 0;
    for (const wxSizerItem* item : items) {
        if (item->GetWindow() == next) break;
        ++at;
    }
    row->Insert(at, back, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, FromDIP(6));
    // Tab goes along the row as it stands: Cancel, Back, Next.
    back->MoveBeforeInTabOrder(next);
}

void CWizardSheet::SendToSheet(unsigned message, int value) {
    if (message == WM_SET_RECOVERY_PAGE) Task.NotUseAllSoureFile = value != 0 ? 1 : 0;
    CTaskSheet::SendToSheet(message, value);
}

void CWizardSheet::Next() {
    if (CWizardPage* shown = ShownPage()) {
        if (shown->ValidateAndSave() == 0) return;
    }
    const int next = navigator_.Next(current_);
    if (next >= navigator_.PageCount()) {
        if (HasBindings()) SaveBoundValues();
        if (IsModal())
            EndModal(wxID_OK);
        else
            SetReturnCode(wxID_OK);
        return;
    }
    ShowPage(next);
}

void CWizardSheet::Back() {
    if (current_ <= 0) return;
    ShowPage(navigator_.Back(current_));
}

void CWizardSheet::ShowPage(int index) {
    if (index < 0 || index >= PageCount()) return;
    current_ = index;
    if (Page(index)->EnterPage() == 0) return;
    book_->ChangeSelection(static_cast<std::size_t>(index));
    // The first page covers the header band.
    FormView().Show(IDC_WIZARD_HEADER, index != 0);
    UpdateHeader();
    KeepPagesHeight();
    Layout();
    // Every page opens at its top, and what the user types next goes into its first field.
    if (scroller_) {
        FitBookToPage(*scroller_, *book_, *Page(index));
        ShowPageTop(*scroller_);
    }
    FocusShownPage(*Page(index), FindWindow(wxID_OK), true);
    Page(index)->AfterShowPage();
}

void CWizardSheet::UpdateHeader() {
    const auto lines = TextLines(Page(current_)->PageText());
    if (!lines.empty() && !lines[0].empty()) title_ = lines[0];
    if (lines.size() > 1) description_ = lines[1];
    FormView().SetText(IDC_WIZARD_TITLE, title_);
    FormView().SetText(IDC_WIZARD_DESCRIPTION, description_);
    SetTitle(current_ == 0 ? wxString(firstCaption_)
                           : wxString(FormatStepCaption(captionFormat_, typeName_, navigator_.StepNumber(current_),
                                                        navigator_.StepCount())));
    if (auto* next = dynamic_cast<wxButton*>(FindWindow(wxID_OK))) {
        next->SetLabel(navigator_.IsLastPage(current_) ? finishText_ : nextText_);
    }
    FormView().Enable(IDC_WIZARD_BACK, current_ > 0);
    if (wxWindow* header = FormView().Window(IDC_WIZARD_HEADER)) UpdateSheetHeader(*header);
}
