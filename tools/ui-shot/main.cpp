// ui-shot WINDOW OUTPUT.png [--label GROUP/ID]: shows a window of the program on the display,
// waits until it is drawn and still, and writes it to a PNG file. ui-shot --list names the windows.
// Exit status 0 when the picture was written.
#include <wx/app.h>
#include <wx/cmdline.h>
#include <wx/timer.h>
#include <wx/toplevel.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "EditSheetShots.h"
#include "ShotWindows.h"
#include "WindowPicture.h"
#include "core/text/TextHelpers.h"
#include "ui/controls/forms/UiMessageBox.h"
#include "ui/controls/texts/UiStringTable.h"
#include "ui/main/startup/UiResource.h"

namespace {

// How often the window is looked at while it is shown and drawn. The picture is taken once the
// window is on the screen, has been painted, and two looks in a row see the same picture: however
// long a loaded machine takes for that, no time of its own cuts the wait short.
constexpr int kLookMs = 100;

bool SamePicture(const wxImage& a, const wxImage& b) {
    return a.IsOk() && b.IsOk() && a.GetSize() == b.GetSize() &&
           std::memcmp(a.GetData(), b.GetData(), static_cast<std::size_t>(a.GetWidth()) * a.GetHeight() * 3) == 0;
}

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
        timer_.Bind(wxEVT_TIMER, [this](wxTimerEvent&) { Look(); });
        timer_.Start(kLookMs, wxTIMER_ONE_SHOT);
        return true;
    }

    // A paint of any of its windows: the window alone is shown, and its parts paint themselves.
    int FilterEvent(wxEvent& event) override {
        if (event.GetEventType() == wxEVT_PAINT) painted_ = true;
        return wxApp::FilterEvent(event);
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

    void Look() {
        if (window_->IsShownOnScreen() && painted_) {
            wxImage picture;
            if (!GrabWindowPicture(window_, picture)) return Finish(Fail("the picture cannot be taken"));
            if (SamePicture(picture, last_))
                return Finish(SaveWindowPicture(picture, output_) ? 0 : Fail("the picture cannot be written"));
            last_ = picture;
        }
        timer_.Start(kLookMs, wxTIMER_ONE_SHOT);
    }

    void Finish(int status) {
        status_ = status;
        window_->Destroy();
        ExitMainLoop();
    }

    wxTopLevelWindow* window_ = nullptr;
    wxString output_;
    wxTimer timer_;
    wxImage last_;
    bool painted_ = false;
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
