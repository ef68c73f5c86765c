#include "ui/main/look/HeaderBand.h"

#include <wx/dcbuffer.h>
#include <wx/settings.h>
#include <wx/toplevel.h>
#include <wx/window.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/text/TextHelpers.h"
#include "ui/controls/texts/UiStringTable.h"
#include "ui/controls/widgets/ImageResources.h"

namespace tw::ui {

namespace {

constexpr int kBandHeight = 64;
constexpr int kIconSide = 48;

// The band's fonts follow the dialog's, as every other text of it does: large text makes the
// header's texts large too, and the band as tall as they need.
struct THeaderFonts {
    wxFont Title;
    wxFont Text;
};

THeaderFonts HeaderFontsOf(const wxWindow& band) {
    THeaderFonts fonts;
    const wxWindow* dialog = wxGetTopLevelParent(const_cast<wxWindow*>(&band));
    fonts.Text = dialog ? dialog->GetFont() : band.GetFont();
    fonts.Title = fonts.Text.Bold();
    fonts.Title.SetPointSize(fonts.Text.GetPointSize() + 1);
    return fonts;
}

int TextHeight(const wxWindow& band, const wxString& text, const wxFont& font) {
    int height = 0;
    band.GetTextExtent(text.empty() ? wxString(L"\u00c9gy") : text, nullptr, &height, nullptr, nullptr, &font);
    return height;
}

// Where the texts start and end: the description's top and the last line's bottom.
struct THeaderPlaces {
    int Description = 0;
    int Bottom = 0;
};

THeaderPlaces PlaceHeader(const wxWindow& band, const THeaderTexts& texts) {
    const THeaderFonts fonts = HeaderFontsOf(band);
    THeaderPlaces places;
    const int top = band.FromDIP(8);
    places.Description = top + TextHeight(band, L"\u00c9gy", fonts.Title) + band.FromDIP(4);
    places.Bottom = places.Description + TextHeight(band, texts.Description, fonts.Text);
    return places;
}

void PaintHeader(wxWindow& band, wxDC& dc, const wxRect& area, const THeaderTexts& texts) {
    dc.SetBackground(wxBrush(wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOW)));
    dc.Clear();
    const wxBitmap picture = LoadImageBitmap(kImageHeaderBand);
    if (picture.IsOk()) StretchDrawBitmap(dc, wxRect(), area, picture);
    const THeaderPlaces places = PlaceHeader(band, texts);
    // The icon and the texts keep to the band's own height when the dialog gives it more.
    const int inset = std::max((std::min(area.height, band.GetMinSize().y) - kIconSide) / 2, 0);
    const wxIcon icon = ExtractProgramIcon48();
    if (icon.IsOk()) {
        wxBitmap picture48;
        picture48.CopyFromIcon(icon);
        StretchDrawBitmap(dc, wxRect(), wxRect(inset, inset, kIconSide, kIconSide), picture48);
    }
    const int left = inset * 2 + kIconSide;
    // The band's picture is light in every theme: its texts are dark in every theme.
    dc.SetTextForeground(wxColour(0x20, 0x20, 0x20));
    const THeaderFonts fonts = HeaderFontsOf(band);
    dc.SetFont(fonts.Title);
    dc.DrawText(texts.Title, left, band.FromDIP(8));
    dc.SetFont(fonts.Text);
    dc.DrawText(texts.Description, left + band.FromDIP(8), places.Description);
}

}  // namespace

THeaderTexts CommandHeaderTexts(int commandId) {
    const std::vector<std::wstring> lines =
        tw::SplitString(UnescapeText(g_UiStringTable.GetGroup(L"RibbonBar").GetText(commandId)), L"\n");
    THeaderTexts texts;
    if (!lines.empty()) texts.Title = wxString(lines[0]);
    if (lines.size() > 1) texts.Description = wxString(lines[1]);
    return texts;
}

int HeaderBandHeight(const wxWindow& band, const THeaderTexts& texts) {
    // The rule at the picture's bottom passes under the last line.
    return std::max(kBandHeight, PlaceHeader(band, texts).Bottom + band.FromDIP(10));
}

void MakeHeaderBand(wxWindow* band, const THeaderTexts& texts) {
    band->SetMinSize(wxSize(-1, HeaderBandHeight(*band, texts)));
    band->SetBackgroundStyle(wxBG_STYLE_PAINT);
    band->Bind(wxEVT_PAINT, [band, texts](wxPaintEvent&) {
        wxAutoBufferedPaintDC dc(band);
        PaintHeader(*band, dc, wxRect(band->GetClientSize()), texts);
    });
}

}  // namespace tw::ui
