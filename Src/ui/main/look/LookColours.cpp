/*
 * Maps a look id to a fixed table of colours, and picks the text colour for grid column titles.
 * Each branch returns all eleven values in the order TLookColours declares its fields, so a new
 * field must be added to every branch at the same place. GridHeaderTextOn relies on the
 * readability test and adjustment from ReadableColour.
 */
#include "ui/main/look/LookColours.h"

#include "ui/controls/widgets/ReadableColour.h"
#include "ui/main/look/ApplicationLook.h"

namespace {

const wxColour kWhite(255, 255, 255);
const wxColour kBlack(0, 0, 0);

}  // namespace

// Any id other than the three named looks, unknown ones included, falls to the default table.
TLookColours LookColours(int look) {
    switch (look) {
        case kLookBlack:
            // Only this dark look uses white ribbon, caption and list text. Its grid header colour
            // is a light grey, so its grid header text stays black.
            return {wxColour(0x4a, 0x4a, 0x4e),
                    wxColour(0xe8, 0xa5, 0x3a),
                    wxColour(0x8c, 0x8c, 0x94),
                    kWhite,
                    wxColour(0x3c, 0x3c, 0x40),
                    wxColour(0x2b, 0x2b, 0x2e),
                    kWhite,
                    wxColour(0x5a, 0x5a, 0x60),
                    wxColour(0xc4, 0xc4, 0xca),
                    kBlack,
                    kWhite};
        case kLookSilver:
            return {wxColour(0xd4, 0xd8, 0xde),
                    wxColour(0xf0, 0xc2, 0x6b),
                    wxColour(0xa8, 0xb0, 0xbc),
                    kBlack,
                    wxColour(0xe6, 0xe9, 0xee),
                    wxColour(0xb9, 0xc0, 0xca),
                    kBlack,
                    wxColour(0xd9, 0xdd, 0xe3),
                    wxColour(0xdc, 0xe0, 0xe6),
                    kBlack,
                    kBlack};
        case kLookAqua:
            return {wxColour(0x9e, 0xd9, 0xd6),
                    wxColour(0xf6, 0xc8, 0x5f),
                    wxColour(0x4f, 0xa9, 0xb3),
                    kBlack,
                    wxColour(0xd8, 0xf1, 0xef),
                    wxColour(0x5c, 0xb8, 0xb8),
                    kBlack,
                    wxColour(0xbf, 0xe7, 0xe4),
                    wxColour(0xc2, 0xe8, 0xe5),
                    kBlack,
                    kBlack};
        default:
            return {wxColour(0xb7, 0xd0, 0xee),
                    wxColour(0xf2, 0xc4, 0x5a),
                    wxColour(0x6d, 0x97, 0xcf),
                    kBlack,
                    wxColour(0xdd, 0xe9, 0xf7),
                    wxColour(0x8a, 0xae, 0xdc),
                    kBlack,
                    wxColour(0xc9, 0xdb, 0xf2),
                    wxColour(0xd3, 0xe2, 0xf5),
                    kBlack,
                    kBlack};
    }
}

wxColour GridHeaderTextOn(const TLookColours& colours, const wxColour& headerBackground,
                          const wxColour& themeHeaderText) {
    // The look's own header text is kept only when it passes the readability test against the
    // actual header background. Otherwise the theme's text colour is adjusted by ReadableOn for
    // that background.
    if (tw::ui::IsReadableOn(colours.GridHeaderText, headerBackground)) return colours.GridHeaderText;
    return tw::ui::ReadableOn(themeHeaderText, headerBackground);
}
