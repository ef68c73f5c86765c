#include "ui/controls/widgets/TextScale.h"

#include <dlfcn.h>

#include <algorithm>
#include <cmath>

namespace tw::ui {

namespace {

constexpr double kStandardResolution = 96.0;

// The toolkit's font resolution. wxWidgets tells only the window scale (GDK_SCALE), which stays
// 1 under a text scale; the toolkit itself is in the process already, so it is asked directly.
double ScreenResolution() {
    using TScreen = void* (*)();
    using TResolution = double (*)(void*);
    const auto screen = reinterpret_cast<TScreen>(dlsym(RTLD_DEFAULT, "gdk_screen_get_default"));
    const auto resolution = reinterpret_cast<TResolution>(dlsym(RTLD_DEFAULT, "gdk_screen_get_resolution"));
    if (!screen || !resolution) return 0;
    void* current = screen();
    return current ? resolution(current) : 0;
}

}  // namespace

double TextScaleOf(double resolution) {
    if (!(resolution > 0)) return 1.0;
    return std::max(1.0, std::round(resolution / kStandardResolution * 4.0) / 4.0);
}

double TextScale() { return TextScaleOf(ScreenResolution()); }

int ScaledSide(int side, double scale) { return static_cast<int>(std::lround(side * scale)); }

}  // namespace tw::ui
