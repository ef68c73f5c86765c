/*
 * Draws a dialog's top tool bar on a gradient and gives it the dialog tool-bar images: LoadImages
 * cuts the strip into squares that GetToolImage hands out by index, and CreateDialogToolBar
 * creates the bar, loads them and sizes it to the image side plus margins.
 */
#include "ui/controls/widgets/VexaDialogToolBar.h"

#include <wx/dc.h>
#include <wx/settings.h>
#include <wx/sizer.h>

#include <algorithm>

#include "ui/controls/widgets/ImageResources.h"

namespace {

class CVexaToolBarArt : public wxAuiDefaultToolBarArt {
public:
    wxAuiToolBarArt* Clone() override { return new CVexaToolBarArt(*this); }

    void DrawBackground(wxDC& dc, wxWindow*, const wxRect& rect) override {
        const wxColour face = wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE);
        const wxColour light = wxSystemSettings::GetColour(wxSYS_COLOUR_BTNHIGHLIGHT);
        const wxColour shadow = wxSystemSettings::GetColour(wxSYS_COLOUR_BTNSHADOW);
        // Light towards 45 per cent of the width, then down to the face colour; a shadow line
        // closes it below.
        const int turn = rect.width * 45 / 100;
        // A 200-pixel bar turns at 90 pixels: face to light over the first 90, then light back to
        // face over the remaining 110.
        dc.GradientFillLinear(wxRect(rect.x, rect.y, turn, rect.height), face, light, wxEAST);
        dc.GradientFillLinear(wxRect(rect.x + turn, rect.y, rect.width - turn, rect.height), light, face, wxEAST);
        dc.SetPen(wxPen(shadow));
        // The +1 carries the line to the last column, since a line's end point is left out.
        dc.DrawLine(rect.x, rect.GetBottom(), rect.GetRight() + 1, rect.GetBottom());
    }
    void DrawPlainBackground(wxDC& dc, wxWindow* window, const wxRect& rect) override {
        DrawBackground(dc, window, rect);
    }
};

}  // namespace

CVexaDialogToolBar::CVexaDialogToolBar(wxWindow* parent)
    : wxAuiToolBar(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                   wxAUI_TB_HORZ_LAYOUT | wxAUI_TB_TEXT | wxBORDER_NONE) {
    SetArtProvider(new CVexaToolBarArt);
}

bool CVexaDialogToolBar::LoadImages(int imageId) {
    const wxBitmap strip = LoadImageBitmap(imageId);
    if (!strip.IsOk()) return false;
    // The strip's shorter side is the square's side: a 224 x 32 strip gives seven 32-pixel images.
    m_Side = std::min(strip.GetWidth(), strip.GetHeight());
    m_Images = CutImageStrip(strip, m_Side);
    SetToolBitmapSize(wxSize(m_Side, m_Side));
    return true;
}

wxBitmap CVexaDialogToolBar::GetToolImage(int index) const {
    return index >= 0 && index < static_cast<int>(m_Images.size()) ? m_Images[index] : wxBitmap();
}

CVexaDialogToolBar* CreateDialogToolBar(wxWindow* dialog, int horizontalMargin, int verticalMargin) {
    auto* toolBar = new CVexaDialogToolBar(dialog);  // owned by the dialog
    if (!toolBar->LoadImages(kImageDialogToolBar)) {
        // Removes the bar already created as the dialog's child, so no empty bar is left in it.
        toolBar->Destroy();
        return nullptr;
    }
    const int side = toolBar->GetImageSide();
    toolBar->SetToolPacking(horizontalMargin);
    toolBar->SetMargins(horizontalMargin / 2, horizontalMargin / 2, verticalMargin, verticalMargin);
    const int height = side + 2 * verticalMargin;
    if (wxSizer* sizer = dialog->GetSizer()) {
        // Prepend puts the bar first and wxEXPAND gives it the dialog's width; without a sizer it
        // is placed at the top by hand.
        sizer->Prepend(toolBar, 0, wxEXPAND);
    } else {
        toolBar->SetSize(0, 0, dialog->GetClientSize().x, height);
    }
    toolBar->SetMinSize(wxSize(-1, height));
    return toolBar;
}
