#include "ui/main/look/HeaderBand.h"

#include <wx/dcbuffer.h>
#include <wx/settings.h>
#include <wx/window.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/TextHelpers.h"
#include "ui/controls/texts/UiStringTable.h"
#include "ui/controls/widgets/ImageResources.h"
#include "ui/main/look/HeaderFonts.h"

namespace tw::ui {

namespace {

constexpr int kBandHeight = 64;
constexpr int kIconSide = 48;

void PaintHeader(wxDC& dc, const wxRect& area, const THeaderTexts& texts) {
    dc.SetBackground(wxBrush(wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOW)));
    dc.Clear();
    const wxBitmap picture = LoadImageBitmap(kImageHeaderBand);
    if (picture.IsOk()) StretchDrawBitmap(dc, wxRect(), area, picture);
    const int inset = std::max((area.height - kIconSide) / 2, 0);
    const wxIcon icon = ExtractProgramIcon48();
    if (icon.IsOk()) {
        wxBitmap picture48;
        picture48.CopyFromIcon(icon);
        StretchDrawBitmap(dc, wxRect(), wxRect(inset, inset, kIconSide, kIconSide), picture48);
    }
    const int left = inset * 2 + kIconSide;
    dc.SetTextForeground(*wxBLACK);
    dc.SetFont(MakeHeaderTitleFont());
    dc.DrawText(texts.Title, left, inset);
    const int titleHeight = dc.GetTextExtent(texts.Title).y;
    dc.SetFont(MakeHeaderTextFont());
    dc.DrawText(texts.Description, left + 8, inset + titleHeight + 4);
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

void MakeHeaderBand(wxWindow* band, const THeaderTexts& texts) {
    band->SetMinSize(wxSize(-1, kBandHeight));
    band->SetBackgroundStyle(wxBG_STYLE_PAINT);
    band->Bind(wxEVT_PAINT, [band, texts](wxPaintEvent&) {
        wxAutoBufferedPaintDC dc(band);
        PaintHeader(dc, wxRect(band->GetClientSize()), texts);
    });
}

}  // namespace tw::ui
