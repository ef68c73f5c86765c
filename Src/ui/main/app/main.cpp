// The `tarnwell` executable: the application object and the process entry.
#include <wx/app.h>

#include <cstdlib>

#include "core/TextHelpers.h"
#include "ui/main/MainFrame.h"
#include "ui/main/StartUp.h"

class CHollenbyApp : public wxApp {
public:
    bool OnInit() override {
        CMainFrame* frame = StartUpProgram(GetProgramFolderCached());
        if (!frame) return false;
        frame->Show();
        return true;
    }
};

wxIMPLEMENT_APP_NO_MAIN(CHollenbyApp);

int main(int argc, char** argv) {
    // The hot key and the window placement need X11: under Wayland the program runs on
    // XWayland, unless the user chose a back end.
    setenv("GDK_BACKEND", "x11", 0);
    return wxEntry(argc, argv);
}
