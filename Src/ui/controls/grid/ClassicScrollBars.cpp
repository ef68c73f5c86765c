/*
 * Turns off the toolkit's overlay scrolling on a window so that its scroll bars stay visible. The
 * three GTK and GLib calls are looked up by name in the running process, once each, and the
 * overlay is switched off only when the window's native widget is a scrolled window.
 */
#include "ui/controls/grid/ClassicScrollBars.h"

#include <dlfcn.h>
#include <wx/window.h>

namespace {

template <class TFunction>
TFunction Lookup(const char* name) {
    // RTLD_DEFAULT searches the symbols already loaded into the process; a missing name gives
    // nullptr.
    return reinterpret_cast<TFunction>(dlsym(RTLD_DEFAULT, name));
}

}  // namespace

void ShowClassicScrollBars(wxWindow& window) {
    using TSetOverlay = void (*)(void* scrolledWindow, int overlay);
    using TGetType = unsigned long (*)();
    using TIsA = int (*)(void* instance, unsigned long type);
    // Function statics run each lookup only on the first call.
    static const auto setOverlay = Lookup<TSetOverlay>("gtk_scrolled_window_set_overlay_scrolling");
    static const auto scrolledType = Lookup<TGetType>("gtk_scrolled_window_get_type");
    static const auto isA = Lookup<TIsA>("g_type_check_instance_is_a");
    void* handle = window.GetHandle();
    // Nothing happens if any lookup failed or the window has no native widget yet.
    if (!setOverlay || !scrolledType || !isA || !handle) return;
    // Only a window whose toolkit widget scrolls has bars to show.
    if (isA(handle, scrolledType())) setOverlay(handle, 0);
}
