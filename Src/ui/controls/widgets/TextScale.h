// The text scale of the desktop (GDK_DPI_SCALE, or a font resolution above 96 dots per inch):
// it makes the text larger but leaves pictures at their size, so the pictures that stand beside
// text (the ribbon's, the tool bar's) are drawn at the same scale.
#pragma once

namespace tw::ui {

// The scale of a font resolution, in quarter steps, never below 1: 96 gives 1, 192 gives 2; an
// unknown resolution (0 or less) gives 1.
double TextScaleOf(double resolution);

// The scale of the screen's font resolution now.
double TextScale();

// `side` pixels at the text scale, rounded.
int ScaledSide(int side, double scale);

}  // namespace tw::ui
