/*
 * Builds the two header fonts from the default sans family, sized by pixel height rather than by
 * points.
 */
#include "ui/main/look/HeaderFonts.h"

namespace {

wxFont SansFont(int pixelHeight, wxFontWeight weight) {
    return wxFont(wxFontInfo(wxSize(0, pixelHeight)).Family(wxFONTFAMILY_SWISS).Weight(weight));
}

}  // namespace

wxFont MakeHeaderTitleFont() { return SansFont(15, wxFONTWEIGHT_BOLD); }

wxFont MakeHeaderTextFont() { return SansFont(13, wxFONTWEIGHT_NORMAL); }
