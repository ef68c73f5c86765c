// ui-shot WINDOW OUTPUT.png [--label GROUP/ID]: shows a window of the program on the display,
// waits until it is drawn and writes it to a PNG file. ui-shot --list names the windows.
// Exit status 0 when the picture was written.
#include <wx/app.h>
#include <wx/cmdline.h>
#include <wx/timer.h>
#include <wx/toplevel.h>

#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "EditSheetShots.h"
#include "ShotWindows.h"
#include "WindowPicture.h"
#include "core/TextHelpers.h"
#include "ui/controls/forms/UiMessageBox.h"
#include "ui/controls/texts/UiStringTable.h"
#include "ui/main/startup/UiResource.h"

namespace {

// Drawing settles within a few passes of the event loop; the wait is bounded all the same.
constexpr int kSettleMs = 700;
constexpr int kGiveUpMs = 15000;

int Fail(const char* message) {
    std::fprintf(stderr, "ui-shot: %s\n", message);
    return 1;
}

// "GROUP/ID": the text of the table, or empty.
wxString LabelText(const wxString& reference) {
    const int slash = reference.Find('/', true);
    unsigned long id = 0;
    if (slash == wxNOT_FOUND || !reference.Mid(slash + 1).ToULong(&id)) return {};
    return wxString(
        g_UiStringTable.GetGroup(reference.Left(slash).ToStdWstring()).GetText(static_cast<std::uint32_t>(id)));
}

}  // namespace

class CUiShotApp : public wxApp {
public:
    bool OnInit() override {
        const wxString usage = "usage: ui-shot WINDOW OUTPUT.png [--label GROUP/ID] | ui-shot --list";
        if (argc != 3 && argc != 5) return Refuse(usage);
        tw::ui::RouteLibraryMessagesToWindows();
        tw::ui::SetMessageAnswerHook([](const wxString& text, const wxString&, long) {
            std::fprintf(stderr, "ui-shot: %s\n", text.utf8_str().data());
            return wxOK;
        });
        if (!LoadUiResource(GetProgramFolderCached())) return Refuse("the UI texts cannot be loaded");
        wxString label;
        if (argc == 5) {
            if (argv[3] != "--label") return Refuse(usage);
            label = LabelText(argv[4]);
            if (label.empty()) return Refuse("the label names no text of the table");
        }
        for (const ShotWindow& shot : ShotWindows()) {
            if (argv[1] == wxString(shot.Name)) window_ = shot.Create(label);
        }
        if (!window_) window_ = CreateWizardShot(argv[1].ToStdString());
        if (!window_) window_ = CreateEditSheetShot(argv[1].ToStdString());
        if (!window_) return Refuse("no such window (see --list)");
        output_ = argv[2];
        window_->Show();
        timer_.Bind(wxEVT_TIMER, [this](wxTimerEvent&) { TakePicture(); });
        timer_.Start(kSettleMs, wxTIMER_ONE_SHOT);
        return true;
    }

    int OnExit() override { return status_; }
    int OnRun() override {
        wxApp::OnRun();
        return status_;
    }

private:
    bool Refuse(const wxString& message) {
        std::fprintf(stderr, "ui-shot: %s\n", message.utf8_str().data());
        status_ = 1;
        return false;
    }

    void TakePicture() {
        waitedMs_ += kSettleMs;
        if (!window_->IsShownOnScreen() && waitedMs_ < kGiveUpMs) {
            timer_.Start(kSettleMs, wxTIMER_ONE_SHOT);
            return;
        }
        status_ = SaveWindowPicture(window_, output_) ? 0 : Fail("the picture cannot be taken or written");
        window_->Destroy();
        ExitMainLoop();
    }

    wxTopLevelWindow* window_ = nullptr;
    wxString output_;
    wxTimer timer_;
    int waitedMs_ = 0;
    int status_ = 0;
};

wxIMPLEMENT_APP_NO_MAIN(CUiShotApp);

int main(int argc, char** argv) {
    if (argc == 2 && std::string_view(argv[1]) == "--list") {
        for (const ShotWindow& shot : ShotWindows()) std::printf("%s\n", shot.Name.c_str());
        return 0;
    }
    setenv("GDK_BACKEND", "x11", 0);
    return wxEntry(argc, argv);
}
