/*
 * Shows the stored notice page in a modal dialog at the bottom-right of the work area.
 * OnInitDialog copies the shared notice state and replaces the template's placeholder with an HTML
 * control that fills the window. It then routes Enter and Esc, loads the page file, sizes and
 * places the window, and saves the notice's time code into the options. OK removes the page file
 * and clears its path in the shared state; Esc closes without touching the file.
 */
#include "ui/main/notices/NotifyDlg.h"

#include <wx/display.h>
#include <wx/sizer.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

#include "core/program/ProgramGlobals.h"
#include "platform/PathText.h"
#include "res/templates/NoticeTemplate.h"
#include "stores/OptionsFile.h"
#include "ui/controls/widgets/HtmlCtrl.h"
#include "ui/controls/widgets/ImageResources.h"
#include "ui/main/notices/NoticeReply.h"

namespace {

const wxString kProductTitle = "Tarnwell for MySQL";

// Reads the whole file as UTF-8, which is how the fetcher writes it. An empty path, or a file that
// cannot be read, gives an empty page.
wxString ReadPage(const std::wstring& path) {
    if (path.empty()) return {};
    std::ifstream in(tw::WideToPath(path), std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return wxString::FromUTF8(bytes.data(), bytes.size());
}

}  // namespace

// The page takes the whole window, which it fits to the work area itself.
CNotifyDlg::CNotifyDlg(wxWindow* parent) : CVexaCustomDialog(NotifyDialogTemplate(), parent, TDialogBody::Plain) {}

// Example: work area (0, 0, 1920, 1040) and size 800×600 give (1120, 440, 800, 600). A width of
// 2500 is clamped to 1920, which puts x at 0.
wxRect CNotifyDlg::PlaceInWorkArea(const wxRect& workArea, const wxSize& size) {
    const int width = std::min(size.x, workArea.width);
    const int height = std::min(size.y, workArea.height);
    return {workArea.x + workArea.width - width, workArea.y + workArea.height - height, width, height};
}

void CNotifyDlg::OnInitDialog() {
    CVexaCustomDialog::OnInitDialog();
    SetTitle(kProductTitle);
    // The state is copied once, so later changes by the notice thread do not reach an open dialog.
    notice_ = tw::CurrentNotice();

    // The page takes the whole window; the hidden buttons keep Enter and Esc meaningful.
    wxWindow* placeholder = FormView().Window(kNotifyPagePlaceholder);
    html_ = new CMyHtmlCtrl(this, wxID_ANY);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(html_, 1, wxEXPAND);
    SetSizer(sizer);
    if (placeholder) placeholder->Destroy();
    // No context menu over the notice.
    for (const auto type : {wxEVT_RIGHT_DOWN, wxEVT_RIGHT_UP, wxEVT_RIGHT_DCLICK})
        html_->Bind(type, [](wxMouseEvent&) {});
    html_->Bind(wxEVT_CONTEXT_MENU, [](wxContextMenuEvent&) {});
    // The hook sees Enter and Esc before the HTML control can use them.
    Bind(wxEVT_CHAR_HOOK, [this](wxKeyEvent& event) {
        if (event.GetKeyCode() == WXK_RETURN || event.GetKeyCode() == WXK_NUMPAD_ENTER) {
            OnOK();
        } else if (event.GetKeyCode() == WXK_ESCAPE) {
            OnCancel();
        } else {
            event.Skip();
        }
    });
    ShowPage();

    const wxBitmapBundle icon = LoadImageBundle(kImageApplicationIcon);
    if (icon.IsOk()) {
        wxIconBundle icons;
        for (const int side : {16, 32, 48}) icons.AddIcon(icon.GetIcon(wxSize(side, side)));
        SetIcons(icons);
    }

    const int display = wxDisplay::GetFromWindow(this);
    // A window that is on no display falls back to display 0.
    const wxRect area = wxDisplay(display == wxNOT_FOUND ? 0u : static_cast<unsigned>(display)).GetClientArea();
    // The minimum is clamped to the work area, so on a small screen it never exceeds what fits.
    const wxSize minimum(std::min(TNoticeReply::kMinWidth, area.width),
                         std::min(TNoticeReply::kMinHeight, area.height));
    SetMinSize(minimum);
    SetSize(PlaceInWorkArea(area, wxSize(notice_.Width, notice_.Height)));
    // Recorded as soon as the window opens, so a notice closed with Esc also sends its time code
    // on the next request.
    RecordTimeCode();
}

void CNotifyDlg::ShowPage() { html_->SetPage(ReadPage(notice_.FilePath)); }

void CNotifyDlg::RecordTimeCode() const {
    TOptions options = tw::CopyOptions();
    options.NotifyTime = notice_.TimeCode;
    tw::ReplaceOptions(options);
    // A failed save is retried by the save at close.
    SaveOptions(g_DataFolder + L"options.dat", options);
}

void CNotifyDlg::OnOK() {
    if (!notice_.FilePath.empty()) {
        std::error_code ignored;
        // The error_code overload reports a missing or locked file without throwing, and the path
        // is cleared either way.
        std::filesystem::remove(tw::WideToPath(notice_.FilePath), ignored);
        tw::ForgetNoticeFile();
    }
    CVexaCustomDialog::OnOK();
}

namespace tw::ui {

int ShowNoticeWindow(wxWindow* parent) {
    CNotifyDlg dialog(parent);
    return dialog.ShowModal();
}

}  // namespace tw::ui
