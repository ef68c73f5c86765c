// The `tarnwell` executable: the process entry of the application object.
#include <cstdlib>

#include "ui/main/app/HollenbyApp.h"

wxIMPLEMENT_APP_NO_MAIN(CHollenbyApp);

int main(int argc, char** argv) {
    // The hot key and the window placement need X11: under Wayland the program runs on
    // XWayland, unless the user chose a back end.
    setenv("GDK_BACKEND", "x11", 0);
    return wxEntry(argc, argv);
}
