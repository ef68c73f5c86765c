// Text colours that stay readable on the background they are drawn on: a dark desktop theme puts
// its own backgrounds under colours that were chosen for light ones, and the other way round.
#pragma once

#include <wx/colour.h>

namespace tw::ui {

// The least contrast at which normal-sized text reads well (4.5 to 1, as accessibility
// guidelines ask of body text).
inline constexpr double kReadableContrast = 4.5;

// The contrast of two colours by their relative luminance: 1 for equal colours, 21 for black on
// white.
double ContrastRatio(const wxColour& first, const wxColour& second);

bool IsReadableOn(const wxColour& text, const wxColour& background);

// `wanted` where it reads on `background`; else `wanted` moved toward white or black (whichever
// the background leaves more room to), as little as it takes to read: its hue stays as far as it
// can, so a link still looks like a link.
wxColour ReadableOn(const wxColour& wanted, const wxColour& background);

}  // namespace tw::ui
