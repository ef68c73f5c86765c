#include "ui/main/dialogs/TaskCategoriesDlg.h"

#include <wx/listctrl.h>

#include "ui/controls/grid/ClassicScrollBars.h"
#include "ui/controls/texts/UiStringTable.h"
#include "ui/controls/texts/UiTextList.h"
#include "ui/controls/widgets/ImageResources.h"
#include "ui/main/look/ApplicationLook.h"
#include "ui/main/look/LookColours.h"

namespace {

// The list keeps this much room at its left.
constexpr int kListLeft = 10;

}  // namespace

CTaskCategoriesDlg::CTaskCategoriesDlg(wxWindow* parent, TShow show)
    : CMainWndDialog(parent, kCategoriesDialog), show_(std::move(show)) {
    // One column of large pictures, each with its caption beside it, whatever the pane's size: a
    // list that flows its items into columns puts those that do not fit the pane's height into a
    // second column, cut to a letter or two, or lays them in one row.
    list_ = new wxListCtrl(this, kCategoriesList, wxPoint(kListLeft, 0), wxDefaultSize,
                           wxLC_REPORT | wxLC_NO_HEADER | wxLC_SINGLE_SEL | wxBORDER_NONE);
    // Large text on a small screen leaves the last categories below the pane: its bar says so.
    ShowClassicScrollBars(*list_);
    LoadBitmapImageList(images_, kImageCategories);
    list_->SetImageList(&images_, wxIMAGE_LIST_SMALL);
    list_->InsertColumn(0, wxString());
    const auto texts = SplitUiTextList(g_UiStringTable.GetDialogGroup(kCategoriesDialog).GetText(kCategoriesList));
    for (int i = 0; i < CCategoryMarks::kCategories; ++i) {
        const wxString text = static_cast<std::size_t>(i) < texts.size() ? wxString(texts[i]) : wxString();
        list_->InsertItem(i, text, i);
    }
    Mark(0);
    // The frame tells every pane the look in force once it is built.
    ApplyLook(kLookBlue);
    list_->Bind(wxEVT_LIST_ITEM_SELECTED, &CTaskCategoriesDlg::OnItemChosen, this);
    // The one column fills the list, whenever the list's own size is known; a pane too narrow
    // for a caption cuts it at its end.
    list_->Bind(wxEVT_SIZE, [this](wxSizeEvent& event) {
        event.Skip();
        list_->SetColumnWidth(0, std::max(list_->GetClientSize().x, 1));
    });
    Bind(EVT_APPLICATION_LOOK_CHANGED, &CTaskCategoriesDlg::OnLookChanged, this);
    Bind(wxEVT_SIZE, &CTaskCategoriesDlg::OnSize, this);
}

wxString CTaskCategoriesDlg::Title() {
    return wxString(g_UiStringTable.GetDialogGroup(kCategoriesDialog).GetText(kCategoriesDialog));
}

int CTaskCategoriesDlg::NeededWidth() const {
    // The picture, the gap the list leaves beside it and around the item, and room for a scroll bar.
    constexpr int kBesidePicture = 40;
    constexpr int kScrollBar = 20;
    int widest = 0;
    for (int i = 0; i < list_->GetItemCount(); ++i)
        widest = std::max(widest, list_->GetTextExtent(list_->GetItemText(i)).x);
    return kListLeft + images_.GetSize().x + kBesidePicture + widest + kScrollBar;
}

int CTaskCategoriesDlg::ItemPicture(int item) const {
    wxListItem info;
    info.SetId(item);
    info.SetMask(wxLIST_MASK_IMAGE);
    return list_->GetItem(info) ? info.GetImage() : -1;
}

void CTaskCategoriesDlg::Mark(int category) {
    for (const CCategoryMarks::TPicture& change : marks_.Mark(category)) list_->SetItemImage(change.Item, change.Image);
}

void CTaskCategoriesDlg::SelectCategory(int category) {
    if (category < 0 || category >= CCategoryMarks::kCategories) return;
    Mark(category);
    if (show_) show_(category);
    list_->EnsureVisible(category);
}

void CTaskCategoriesDlg::OnItemChosen(wxListEvent& event) {
    const long item = event.GetIndex();
    // The choice shows in the picture, not in a selection: a click on the same item must
    // choose it again.
    list_->SetItemState(item, 0, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED);
    CallAfter([this, item] { SelectCategory(static_cast<int>(item)); });
}

void CTaskCategoriesDlg::OnLookChanged(wxCommandEvent& event) {
    ApplyLook(event.GetInt());
    event.Skip();
}

void CTaskCategoriesDlg::ApplyLook(int look) {
    const wxColour background = LookColours(look).BarBackground;
    SetBackgroundColour(background);
    list_->SetBackgroundColour(background);
    list_->SetTextColour(LookColours(look).ListText);
    list_->Refresh();
    Refresh();
}

void CTaskCategoriesDlg::OnSize(wxSizeEvent& event) {
    const wxSize client = GetClientSize();
    list_->SetSize(kListLeft, 0, std::max(0, client.x - kListLeft), client.y);
    event.Skip();
}
