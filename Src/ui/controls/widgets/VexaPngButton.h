// A push button drawn from a strip of four images of equal size: normal, hot (mouse over),
// pushed, disabled; no border, text or focus frame is drawn then. Without its image it draws
// as a plain button with its text. Drawn here rather than by the toolkit, whose buttons do not
// show a separate image under the mouse or while pushed on GTK 3.
#pragma once

#include <wx/bitmap.h>
#include <wx/control.h>

#include <array>

class CVexaPngButton : public wxControl {
public:
    // The strip `imageId` cut into squares of `imageSize`; an id without an image gives the
    // plain button.
    CVexaPngButton(wxWindow* parent, wxWindowID id, const wxString& label, int imageId, int imageSize = 24);

    // Replaces the images; false, and the images cleared, when the id has no strip that holds
    // four images of that size.
    bool SetImage(int imageSize, int imageId);
    bool HasImage() const { return m_HasImage; }
    // The image shown now: 3 disabled, 2 pushed with the mouse over it, 1 mouse over it, else 0.
    int GetStateIndex() const;

    // Draws the button as it is now over its client area.
    void DrawFace(wxDC& dc);

    bool Enable(bool enable = true) override;
    bool AcceptsFocus() const override { return IsEnabled(); }

protected:
    wxSize DoGetBestClientSize() const override;

private:
    void OnPaint(wxPaintEvent& event);
    void OnMouse(wxMouseEvent& event);
    void OnKey(wxKeyEvent& event);
    void SetHover(bool hover);
    void Click();

    std::array<wxBitmap, 4> m_Images;
    bool m_HasImage = false;
    bool m_Hover = false;
    bool m_Pushed = false;
};
