/*
 * Measures text contrast by relative luminance and, where a colour reads poorly on a background,
 * blends it toward white or black in small steps until it reaches the readable contrast.
 */
#include "ui/controls/widgets/ReadableColour.h"

#include <algorithm>
#include <cmath>

namespace tw::ui {

namespace {

double Linear(unsigned char channel) {
    const double value = channel / 255.0;
    // Undoes the sRGB gamma curve so the channel is linear light before the luminance weights
    // apply.
    return value <= 0.04045 ? value / 12.92 : std::pow((value + 0.055) / 1.055, 2.4);
}

double Luminance(const wxColour& colour) {
    return 0.2126 * Linear(colour.Red()) + 0.7152 * Linear(colour.Green()) + 0.0722 * Linear(colour.Blue());
}

// An integer mix with rounding: from 200 to 0 at step 16 of 64 gives (200 * 48 + 32) / 64 = 150.
unsigned char Blend(unsigned char from, unsigned char to, int step, int steps) {
    return static_cast<unsigned char>((from * (steps - step) + to * step + steps / 2) / steps);
}

}  // namespace

double ContrastRatio(const wxColour& first, const wxColour& second) {
    const double a = Luminance(first);
    const double b = Luminance(second);
    return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

bool IsReadableOn(const wxColour& text, const wxColour& background) {
    return ContrastRatio(text, background) >= kReadableContrast;
}

wxColour ReadableOn(const wxColour& wanted, const wxColour& background) {
    if (IsReadableOn(wanted, background)) return wanted;
    const wxColour white(255, 255, 255);
    const wxColour black(0, 0, 0);
    // One of the two always reads: black or white on any colour gives at least 4.58 to 1.
    const wxColour& target = ContrastRatio(white, background) >= ContrastRatio(black, background) ? white : black;
    constexpr int kSteps = 64;
    // Step 0 would be the unchanged colour, already known to fail, and step 64 is the target
    // itself, returned after the loop.
    for (int step = 1; step < kSteps; ++step) {
        const wxColour moved(Blend(wanted.Red(), target.Red(), step, kSteps),
                             Blend(wanted.Green(), target.Green(), step, kSteps),
                             Blend(wanted.Blue(), target.Blue(), step, kSteps));
        if (IsReadableOn(moved, background)) return moved;
    }
    return target;
}

}  // namespace tw::ui
