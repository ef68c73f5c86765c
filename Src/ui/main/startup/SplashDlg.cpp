/*
 * Builds the borderless splash window: a picture drawn at the client size, a status text and a bar
 * placed at the bottom by a sizer, and the product name painted over the picture. When the dialog
 * initialises, it starts the loader on worker_ unless the settings turn that off. The loader's
 * thread calls SetRange, ShowProgress and Done, and each of these only queues a call with
 * CallAfter, so the controls are touched only on the user-interface thread. Done leads to
 * OnWorkerDone, which waits briefly for the thread and ends the modal loop. The destructor cuts
 * the loader's final wait short and joins the thread before the members go.
 */
#include "ui/main/startup/SplashDlg.h"

#include <wx/dcbuffer.h>
#include <wx/gauge.h>
#include <wx/image.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include "execution/manager/TaskManager.h"
#include "res/templates/StartupTemplates.h"
#include "ui/controls/forms/VexaCustomWindow.h"
#include "ui/controls/texts/UiStringTable.h"
#include "ui/controls/widgets/ImageResources.h"

namespace {

// The lower band of the picture that holds the status and the bar, in dialog units.
constexpr int kBarHeightDu = 10;
// The margin around the status text and the bar, converted to pixels through the width so that it
// follows the dialog font.
constexpr int kMarginDu = 7;
// How long the window waits for the loader once it said it is done.
constexpr unsigned kLoaderExitWaitMs = 3000;

// The picture keeps its proportions when it is drawn at a size; the window's may differ a little.
wxBitmap StretchedPicture(const wxBitmapBundle& picture, const wxSize& size) {
    // When the bundle hands back a bitmap of another size than the one asked for, the image is
    // rescaled with high quality so that it covers the client area exactly; otherwise it is used
    // as it is.
    wxImage image = picture.GetBitmap(size).ConvertToImage();
    if (image.GetSize() != size) image.Rescale(size.GetWidth(), size.GetHeight(), wxIMAGE_QUALITY_HIGH);
    return wxBitmap(image);
}

// Relies on the splash template holding the status control first; its Text is the opening label,
// and the control is registered with the form view.
TTemplateControl StatusControl() { return SplashDialogTemplate().Controls.front(); }

}  // namespace

CSplashDlg::CSplashDlg(wxWindow* parent, TSplashSettings settings)
    : wxDialog(parent, wxID_ANY, wxString(), wxDefaultPosition, wxDefaultSize, wxBORDER_NONE),
      CVexaCustomImpl(view_, kSplashDialog),
      settings_(std::move(settings)),
      view_(this),
      picture_(LoadImageBundle(kImageSplash)),
      loader_(*this, settings_.FinalWaitMs) {
    // Paint fills the whole client area itself, so wxBG_STYLE_PAINT skips the default background
    // erase and lets wxAutoBufferedPaintDC draw without flicker.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    const TDialogTemplate& dialog = SplashDialogTemplate();
    status_ = new wxStaticText(this, kSplashStatus, wxString(StatusControl().Text), wxDefaultPosition, wxDefaultSize,
                               wxST_NO_AUTORESIZE);
    view_.AddControl(StatusControl(), status_);
    // The bar starts with range 1 and gets the real range later through SetRange; its width of -1
    // is left to the sizer's wxEXPAND.
    bar_ = new wxGauge(this, kSplashProgress, 1, wxDefaultPosition,
                       wxSize(-1, ConvertDialogToPixels(wxSize(0, kBarHeightDu)).GetHeight()));
    const int margin = ConvertDialogToPixels(wxSize(kMarginDu, 0)).GetWidth();
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    // The stretch spacer pushes the status and the bar down into the bottom band; the sizer's
    // minimum, taken from the template's size in dialog units, sets the size that SetSizerAndFit
    // gives the window.
    sizer->AddStretchSpacer(1);
    sizer->Add(status_, 0, wxEXPAND | wxLEFT | wxRIGHT, margin);
    sizer->Add(bar_, 0, wxEXPAND | wxALL, margin);
    sizer->SetMinSize(ConvertDialogToPixels(wxSize(dialog.MinWidth, dialog.MinHeight)));
    SetSizerAndFit(sizer);
    CentreOnScreen();

    if (settings_.BeforeFinalWait) loader_.SetBeforeFinalWait(settings_.BeforeFinalWait);
    Bind(EVT_APPLY_UI_STRINGS, [this](wxCommandEvent&) { ApplyUiStrings(); });
    Bind(wxEVT_INIT_DIALOG, [this](wxInitDialogEvent&) { OnInitDialog(); });
    Bind(wxEVT_PAINT, [this](wxPaintEvent&) { Paint(); });
    // Neither Enter nor Esc ends the splash: only the loader does.
    Bind(wxEVT_CHAR_HOOK, [](wxKeyEvent& event) {
        const int key = event.GetKeyCode();
        // Not calling Skip for these three keys drops the event, so wxDialog's default OK and
        // Cancel handling never receives it; every other key goes on.
        if (key != WXK_RETURN && key != WXK_NUMPAD_ENTER && key != WXK_ESCAPE) event.Skip();
    });
}

CSplashDlg::~CSplashDlg() {
    // Whatever ends the window first, the loader's posts must not outlive it.
    loader_.Stop();
    // Stop ends the final wait at once, so Join waits only for file reading still in progress;
    // joining here, before the members are destroyed, keeps the thread from calling into a loader
    // or window that is gone.
    if (worker_.IsStarted()) worker_.Join(tw::kInfinite);
}

void CSplashDlg::OnInitDialog() {
    SendApplyUiStrings(this);
    // Shows the text with 0% before the loader reports anything (position 0 of range 1).
    ShowProgress(wxString(CStartupLoader::ProgressText(L"Loading...", 0, 1)), 0);
    // With RunLoader false, nothing calls Done, so the window stays open until something else ends
    // it.
    if (settings_.RunLoader) worker_.Start([this] { return loader_.Run(); });
}

void CSplashDlg::OnWorkerDone() {
    // The thread's end signal is awaited for at most kLoaderExitWaitMs while messages are pumped;
    // only a result of 0 leads to Join(0), otherwise the destructor joins the thread without
    // limit.
    if (WaitForHandlePumping(worker_.EndSignal(), kLoaderExitWaitMs) == 0) worker_.Join(0);
    // EndModal is only valid while ShowModal runs; when the dialog is shown another way, it stays
    // open here.
    if (IsModal()) EndModal(wxID_OK);
}

void CSplashDlg::ShowProgress(const wxString& text, int position) {
    status_->SetLabel(text);
    // Clamped to the current range: position 12 with range 10 sets 10, a full bar.
    bar_->SetValue(std::min(position, bar_->GetRange()));
}

// At least 1: a range of 0 or less, for example from a damaged count, becomes 1.
void CSplashDlg::SetProgressRange(int range) { bar_->SetRange(std::max(range, 1)); }

wxString CSplashDlg::StatusText() const { return status_->GetLabel(); }
int CSplashDlg::ProgressPosition() const { return bar_->GetValue(); }
int CSplashDlg::ProgressRange() const { return bar_->GetRange(); }

void CSplashDlg::Paint() {
    wxAutoBufferedPaintDC dc(this);
    const wxSize size = GetClientSize();
    // The scaled picture is cached and rebuilt only on the first paint or after the client size
    // changes, so the repaints caused by progress updates cost one blit each.
    if (!background_.IsOk() || background_.GetSize() != size) background_ = StretchedPicture(picture_, size);
    dc.DrawBitmap(background_, 0, 0);
    // The product name on the free left part of the picture.
    wxFont title = GetFont().Bold();
    // The text is a thirteenth of the client height (260 pixels give 20-pixel text), drawn a
    // sixteenth of the width in and a third of the height down.
    title.SetPixelSize(wxSize(0, size.GetHeight() / 13));
    dc.SetFont(title);
    dc.SetTextForeground(*wxWHITE);
    const wxString name(g_UiStringTable.GetGroup(L"Common").GetText(40000));
    dc.DrawText(name, size.GetWidth() / 16, size.GetHeight() / 3);
}

void CSplashDlg::SetRange(int range) {
    // Runs on the loader's thread; CallAfter queues the work to this window's event handler, so
    // the gauge changes on the user-interface thread.
    CallAfter([this, range] { SetProgressRange(range); });
}

void CSplashDlg::ShowProgress(const std::wstring& text, int position) {
    // text and position are captured by value, so the queued call does not depend on the loader's
    // string; the wxString overload then runs on the user-interface thread.
    CallAfter([this, text, position] { ShowProgress(wxString(text), position); });
}

void CSplashDlg::Done() {
    // OnWorkerDone waits for the loader's thread to end, which cannot be done on that same thread,
    // so it is queued as well.
    CallAfter([this] { OnWorkerDone(); });
}
