#include "ui/dialogs/editor/EditSheet.h"

#include <wx/listbox.h>
#include <wx/simplebook.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include <algorithm>

#include "res/templates/EditSheetTemplate.h"
#include "res/templates/WizardTemplates.h"
#include "ui/controls/forms/MessageWrap.h"
#include "ui/controls/widgets/ImageResources.h"
#include "ui/controls/widgets/MyLinkStatic.h"
#include "ui/controls/widgets/TextScale.h"
#include "ui/dialogs/pages/SheetMessages.h"
#include "ui/dialogs/pages/WizardNavigator.h"
#include "ui/dialogs/wizard/CreateTaskDlg.h"
#include "ui/dialogs/wizard/SheetHeader.h"

namespace {

constexpr int kNoticeTimerId = 27;
constexpr int kListWidth = 175;
const wxColour kNoticeColour(255, 0, 0);

// The notice's text around its link: before "<a>", the link, after "</a>".
struct TNoticeParts {
    std::wstring Before, Link, After;
};

TNoticeParts SplitNotice(const std::wstring& text) {
    const auto open = text.find(L"<a>");
    const auto close = text.find(L"</a>");
    if (open == std::wstring::npos || close == std::wstring::npos || close < open) return {text, {}, {}};
    return {text.substr(0, open), text.substr(open + 3, close - open - 3), text.substr(close + 4)};
}

}  // namespace

// Plain: the pages scroll inside the sheet, which fits itself to the screen.
CEditSheet::CEditSheet(TaskType taskType, wxWindow* parent)
    : CVexaCustomDialog(EditSheetTemplate(), parent, TDialogBody::Plain),
      type_(taskType),
      noticeTimer_(this, kNoticeTimerId) {
    Task.Type = StoredTaskType(taskType);
    Bind(
        wxEVT_TIMER,
        [this](wxTimerEvent&) {
            if (presenter_) presenter_->NoticeTimerEnded();
        },
        kNoticeTimerId);
    KeepEscapeForDropDowns(*this);
    PressDefaultAtOnceOnReturn(*this);
    SetDiscardQuestion(
        L"The changes to the task have not been saved.\n\nDo you want to close the editor and discard them?");
}

CEditSheet::~CEditSheet() {
    noticeTimer_.Stop();
    // The pages go while the presenter they may still tell of a change is there.
    DestroyChildren();
}

void CEditSheet::OnInitDialog() {
    // Showing the dialog again initialises it again: the pages exist once.
    if (book_) return;
    CVexaCustomDialog::OnInitDialog();
    // The icon stands beside the header's texts: as large as they are.
    if (LoadBitmapImageList(icons_, kImageTaskTypes, tw::ui::TextScale()))
        headerImage_ = LoadImageBitmap(kImageHeaderBand);
    typeName_ = TaskTypeCaption(type_);
    SetTitle(wxString(L"Edit Task - " + typeName_));
    Task.Type = StoredTaskType(type_);
    CreateNotice();
    CreatePageList();
    CreatePages();
    presenter_ =
        std::make_unique<CEditSheetPresenter>(type_, Task.NotUseAllSoureFile == 1, static_cast<CEditSheetView&>(*this));
    presenter_->Open();
    FitPagesInto(WorkAreaHeight(*this));
    AlignNotice();
    CentreOnParent();
    WatchChangesIn(*book_);
}

void CEditSheet::CreatePageList() {
    // The list box takes the list's place (its number is beyond the toolkit's window ids).
    wxWindow* place = FormView().Window(IDC_EDIT_PAGE_LIST_PLACE);
    list_ = new wxListBox(place, wxID_ANY, wxDefaultPosition, wxDefaultSize, 0, nullptr, wxLB_SINGLE | wxBORDER_SUNKEN);
    // Wide enough for the longest row of the type. In large text the list takes no more than a
    // quarter of the screen's width, which the pages need more: longer rows break into lines.
    const int padding = FromDIP(24);
    rowWidth_ = WorkAreaWidth(*this) / 4 - padding;
    int longest = 0;
    for (const int id : EditSheetPageIds(type_)) longest = std::max(longest, RowTextWidth(EditRowName(id)));
    if (rowWidth_ <= 0 || longest <= rowWidth_) rowWidth_ = 0;
    const auto measure = [this](const wxString& line) { return RowTextWidth(line); };
    int width = FromDIP(kListWidth);
    for (const int id : EditSheetPageIds(type_)) {
        width = std::max(width, tw::ui::WidestLine(RowLines(EditRowName(id)), measure) + padding);
    }
    list_->SetMinSize(wxSize(width, -1));
    list_->Bind(wxEVT_LISTBOX, [this](wxCommandEvent& event) {
        if (presenter_) presenter_->RowSelected(event.GetSelection());
    });
    for (const auto type : {wxEVT_LEFT_DOWN, wxEVT_LEFT_DCLICK, wxEVT_RIGHT_DOWN}) {
        list_->Bind(type, &CEditSheet::ClickOutsideRows, this);
    }
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(list_, 1, wxEXPAND);
    place->SetSizer(sizer);
    // When the dialog grows, the page takes the room: the list keeps its width, the header
    // its height.
    if (auto* grid = dynamic_cast<wxFlexGridSizer*>(place->GetContainingSizer())) {
        if (grid->IsColGrowable(0)) grid->RemoveGrowableCol(0);
        for (const std::size_t rowIndex : {0u, 2u}) {
            if (grid->IsRowGrowable(rowIndex)) grid->RemoveGrowableRow(rowIndex);
        }
    }
}

void CEditSheet::ClickOutsideRows(wxMouseEvent& event) {
    event.Skip();
    if (list_->HitTest(event.GetPosition()) != wxNOT_FOUND) return;
    CallAfter([this] {
        if (presenter_) presenter_->RowSelected(-1);
    });
}

// The notice stands under the page: red text whose middle part is the link.
void CEditSheet::CreateNotice() {
    notice_ = FormView().Window(IDC_EDIT_CHANGE_NOTICE);
    notice_->SetBackgroundColour(GetBackgroundColour());
    noticeBefore_ = new wxStaticText(notice_, wxID_ANY, wxString());
    link_ = new CMyLinkStatic(notice_, wxID_ANY, " ", wxString());
    noticeAfter_ = new wxStaticText(notice_, wxID_ANY, wxString());
    for (wxWindow* part : {static_cast<wxWindow*>(noticeBefore_), static_cast<wxWindow*>(noticeAfter_)}) {
        part->SetForegroundColour(kNoticeColour);
    }
    link_->SetNormalColour(kNoticeColour);
    link_->SetHoverColour(kNoticeColour);
    link_->SetVisitedColour(kNoticeColour);
    link_->SetBackgroundColour(GetBackgroundColour());
    link_->Bind(wxEVT_HYPERLINK, [this](wxHyperlinkEvent&) {
        if (presenter_) presenter_->NoticeClicked();
    });
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->AddSpacer(FromDIP(11));
    row->Add(noticeBefore_, 0, wxALIGN_CENTER_VERTICAL);
    row->Add(link_, 0, wxALIGN_CENTER_VERTICAL);
    row->Add(noticeAfter_, 0, wxALIGN_CENTER_VERTICAL);
    notice_->SetSizer(row);
    // A line high even while it shows nothing: laid out without height, the toolkit left the
    // panel where an earlier layout had put it, a line of its background across the header.
    notice_->SetMinSize(wxSize(-1, GetCharHeight()));
    noticeTimer_.Stop();
    for (wxWindow* part : notice_->GetChildren()) part->Hide();
    // It stands beside OK and Cancel, right under the page, so that it takes no height of its
    // own and the page does not move when it comes and goes.
    wxWindow* ok = FindWindow(wxID_OK);
    wxSizer* buttons = ok ? ok->GetContainingSizer() : nullptr;
    wxSizerItem* placed = buttons ? GetSizer()->GetItem(buttons) : nullptr;
    if (!placed || !notice_->GetContainingSizer()) return;
    const int flags = placed->GetFlag();
    const int border = placed->GetBorder();
    notice_->GetContainingSizer()->Detach(notice_);
    GetSizer()->Detach(buttons);
    auto* bottom = new wxBoxSizer(wxHORIZONTAL);
    bottom->Add(notice_, 1, wxALIGN_CENTER_VERTICAL);
    bottom->Add(buttons, 0, wxALIGN_CENTER_VERTICAL);
    GetSizer()->Add(bottom, 0, flags, border);
}

// The notice's text begins just right of the page area's left edge.
void CEditSheet::AlignNotice() {
    wxWindow* place = FormView().Window(IDC_WIZARD_PAGE_PLACE);
    wxSizer* row = notice_->GetSizer();
    if (!place || !row || row->GetChildren().empty()) return;
    const int spacer = place->GetPosition().x - notice_->GetPosition().x + FromDIP(11);
    row->GetItem(std::size_t{0})->AssignSpacer(wxSize(std::max(0, spacer), 0));
    notice_->Layout();
}

void CEditSheet::CreatePages() {
    BindSheetHeader(*FormView().Window(IDC_WIZARD_HEADER),
                    {headerImage_, icons_, StoredTaskType(type_), title_, description_});
    book_ = CreateScrolledPageBook(*FormView().Window(IDC_WIZARD_PAGE_PLACE), EditSheetPageIds(type_), *this, pages_,
                                   scroller_);
}

void CEditSheet::FitPagesInto(int height) {
    if (!scroller_) return;
    FitScrolledPages(*this, *scroller_, height);
    Layout();
    if (CWizardPage* shown = ShownPage()) FitBookToPage(*scroller_, *book_, *shown);
}

CWizardPage* CEditSheet::ShownPage() const {
    const int page = presenter_ ? presenter_->CurrentPage() : -1;
    return page >= 0 && page < PageCount() ? Page(page) : nullptr;
}

bool CEditSheet::NoticeVisible() const { return link_ && link_->IsShown(); }

void CEditSheet::OnOK() {
    if (presenter_) presenter_->Ok();
}

void CEditSheet::OnConnectionChanged() {
    if (presenter_) presenter_->ConnectionChanged();
}

void CEditSheet::SendToSheet(unsigned message, int value) {
    if (!presenter_) return;
    switch (message) {
        case WM_CONNECTION_CHANGED:
            presenter_->ConnectionChanged();
            break;
        case WM_HIDE_CHANGE_NOTICE:
            presenter_->HideNotice();
            break;
        case WM_SET_RECOVERY_PAGE:
            presenter_->SetRecoveryPage(value);
            break;
        default:
            break;
    }
}

void CEditSheet::UpdateHeader(int page) {
    const auto lines = TextLines(Page(page)->PageText());
    if (!lines.empty() && !lines[0].empty()) title_ = lines[0];
    if (lines.size() > 1) description_ = lines[1];
    FormView().SetText(IDC_WIZARD_TITLE, title_);
    FormView().SetText(IDC_WIZARD_DESCRIPTION, description_);
    if (wxWindow* header = FormView().Window(IDC_WIZARD_HEADER)) UpdateSheetHeader(*header);
}

int CEditSheet::EnterPage(int page) { return Page(page)->EnterPage(); }

void CEditSheet::ShowPage(int page) {
    book_->ChangeSelection(static_cast<std::size_t>(page));
    UpdateHeader(page);
    Layout();
    // The page opens at its top; the keys stay in the page list while the user walks it.
    if (scroller_) {
        FitBookToPage(*scroller_, *book_, *Page(page));
        ShowPageTop(*scroller_);
    }
    FocusShownPage(*Page(page), list_, false);
}

int CEditSheet::AfterShowPage(int page) { return Page(page)->AfterShowPage(); }

int CEditSheet::ValidateAndSave(int page, bool finalCheck) {
    CWizardPage& shown = *Page(page);
    shown.Validating = finalCheck ? 1 : 0;
    const int accepted = shown.ValidateAndSave();
    shown.Validating = 0;
    return accepted;
}

int CEditSheet::RowTextWidth(const wxString& text) const { return list_->GetTextExtent(text).GetWidth(); }

wxString CEditSheet::RowLines(const std::wstring& text) const {
    if (rowWidth_ <= 0) return wxString(text);
    return tw::ui::WrapMessageText(wxString(text), rowWidth_,
                                   [this](const wxString& line) { return RowTextWidth(line); });
}

void CEditSheet::InsertRow(int row, const std::wstring& text) {
    list_->Insert(RowLines(text), static_cast<unsigned>(row));
}

void CEditSheet::DeleteRow(int row) { list_->Delete(static_cast<unsigned>(row)); }

void CEditSheet::SelectRow(int row) {
    if (row >= 0 && row < static_cast<int>(list_->GetCount())) list_->SetSelection(row);
}

void CEditSheet::SetNotice(const std::wstring& text, bool shown) {
    const TNoticeParts parts = SplitNotice(text);
    noticeBefore_->SetLabel(wxString(parts.Before));
    link_->SetTextAutoSize(wxString(parts.Link));
    noticeAfter_->SetLabel(wxString(parts.After));
    // An empty text (an SQL script has no database list) shows nothing.
    const bool visible = shown && !text.empty();
    noticeBefore_->Show(visible && !parts.Before.empty());
    link_->Show(visible && !parts.Link.empty());
    noticeAfter_->Show(visible && !parts.After.empty());
    notice_->Layout();
}

void CEditSheet::StartNoticeTimer(int milliseconds) { noticeTimer_.StartOnce(milliseconds); }

void CEditSheet::StopNoticeTimer() { noticeTimer_.Stop(); }

void CEditSheet::EndWithOk() {
    if (HasBindings()) SaveBoundValues();
    if (IsModal())
        EndModal(wxID_OK);
    else
        SetReturnCode(wxID_OK);
}
