/*
 * Draws and drives a borderless button by hand. The constructor binds paint, mouse, key and focus
 * events, and each handler updates the hover and pushed flags and asks for a repaint. DrawFace
 * draws one of four images chosen by GetStateIndex when SetImage found a strip of at least four
 * squares. Otherwise it draws a native push button with the label and a focus frame. A click fires
 * when the left button is pressed and then released inside the control, or on Space or Enter, and
 * goes out as a wxEVT_BUTTON from this control.
 */
#include "ui/controls/widgets/VexaPngButton.h"

#include <wx/button.h>
#include <wx/dcbuffer.h>
#include <wx/renderer.h>
#include <wx/settings.h>

#include <algorithm>

#include "ui/controls/widgets/ImageResources.h"

namespace {

constexpr std::size_t kStates = 4;  // normal, hot, pushed, disabled

}  // namespace

CVexaPngButton::CVexaPngButton(wxWindow* parent, wxWindowID id, const wxString& label, int imageId, int imageSize) {
    // The paint handler clears and draws the whole client area itself, so the window needs no
    // erase step of its own.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    Create(parent, id, wxDefaultPosition, wxDefaultSize, wxBORDER_NONE | wxFULL_REPAINT_ON_RESIZE);
    SetLabel(label);
    SetImage(imageSize, imageId);
    SetInitialSize();
    Bind(wxEVT_PAINT, &CVexaPngButton::OnPaint, this);
    Bind(wxEVT_ENTER_WINDOW, &CVexaPngButton::OnMouse, this);
    Bind(wxEVT_LEAVE_WINDOW, &CVexaPngButton::OnMouse, this);
    Bind(wxEVT_MOTION, &CVexaPngButton::OnMouse, this);
    Bind(wxEVT_LEFT_DOWN, &CVexaPngButton::OnMouse, this);
    Bind(wxEVT_LEFT_DCLICK, &CVexaPngButton::OnMouse, this);
    Bind(wxEVT_LEFT_UP, &CVexaPngButton::OnMouse, this);
    // If the mouse capture is taken away during a press, the pushed state is dropped, so a later
    // button-up can no longer click.
    Bind(wxEVT_MOUSE_CAPTURE_LOST, [this](wxMouseCaptureLostEvent&) {
        m_Pushed = false;
        Refresh();
    });
    Bind(wxEVT_KEY_DOWN, &CVexaPngButton::OnKey, this);
    Bind(wxEVT_SET_FOCUS, [this](wxFocusEvent& event) {
        Refresh();
        event.Skip();
    });
    Bind(wxEVT_KILL_FOCUS, [this](wxFocusEvent& event) {
        Refresh();
        event.Skip();
    });
}

// The images are cleared first, so a failed load leaves the plain button rather than the old
// images. Squares after the fourth are ignored, and with fewer than four the button draws as
// plain.
bool CVexaPngButton::SetImage(int imageSize, int imageId) {
    m_HasImage = false;
    m_Images = {};
    const std::vector<wxBitmap> squares = CutImageStrip(LoadImageBitmap(imageId), imageSize);
    if (squares.size() >= kStates) {
        std::copy_n(squares.begin(), kStates, m_Images.begin());
        m_HasImage = true;
    }
    InvalidateBestSize();
    Refresh();
    return m_HasImage;
}

int CVexaPngButton::GetStateIndex() const {
    if (!IsEnabled()) return 3;
    if (m_Pushed && m_Hover) return 2;
    return m_Hover ? 1 : 0;
}

bool CVexaPngButton::Enable(bool enable) {
    const bool changed = wxControl::Enable(enable);
    // A disabled button keeps no hover or pushed state, so once enabled again it shows the normal
    // image until the mouse moves.
    if (!enable) m_Hover = m_Pushed = false;
    Refresh();
    return changed;
}

wxSize CVexaPngButton::DoGetBestClientSize() const {
    // With an image the button is exactly the image's size, for example 24 by 24 for the default
    // strip. Otherwise the standard button size is widened for the label: a text 60 wide with a
    // character width of 7 needs 60 + 14 + 8 = 82.
    if (m_HasImage) return m_Images[0].GetSize();
    const wxSize text = GetTextExtent(GetLabelText());
    const wxSize standard = wxButton::GetDefaultSize(const_cast<CVexaPngButton*>(this));
    return {std::max(standard.x, text.x + 2 * GetCharWidth() + 8), std::max(standard.y, text.y + 12)};
}

void CVexaPngButton::OnPaint(wxPaintEvent&) {
    wxAutoBufferedPaintDC dc(this);
    DrawFace(dc);
}

void CVexaPngButton::DrawFace(wxDC& dc) {
    const wxRect area(GetClientSize());
    // Filling with the parent's colour lets the transparent parts of the image blend with the page
    // behind it.
    dc.SetBackground(wxBrush(GetParent() ? GetParent()->GetBackgroundColour() : GetBackgroundColour()));
    dc.Clear();
    if (m_HasImage) {
        const wxBitmap& image = m_Images[GetStateIndex()];
        dc.DrawBitmap(image, (area.width - image.GetWidth()) / 2, (area.height - image.GetHeight()) / 2, true);
        return;
    }
    int flags = 0;
    if (!IsEnabled()) flags |= wxCONTROL_DISABLED;
    if (m_Hover) flags |= wxCONTROL_CURRENT;
    if (m_Pushed && m_Hover) flags |= wxCONTROL_PRESSED;
    if (HasFocus()) flags |= wxCONTROL_FOCUSED;
    wxRendererNative::Get().DrawPushButton(this, dc, area, flags);
    dc.SetFont(GetFont());
    dc.SetTextForeground(wxSystemSettings::GetColour(IsEnabled() ? wxSYS_COLOUR_BTNTEXT : wxSYS_COLOUR_GRAYTEXT));
    dc.DrawLabel(GetLabel(), area, wxALIGN_CENTER);
    if (HasFocus()) wxRendererNative::Get().DrawFocusRect(this, dc, wxRect(area).Deflate(4));
}

void CVexaPngButton::SetHover(bool hover) {
    if (hover == m_Hover) return;
    m_Hover = hover;
    Refresh();
}

void CVexaPngButton::OnMouse(wxMouseEvent& event) {
    const wxEventType type = event.GetEventType();
    // On leave, hover stays only while the mouse is captured and the pointer is still inside, so a
    // held press keeps its pushed look until the pointer really goes out.
    if (type == wxEVT_ENTER_WINDOW)
        SetHover(true);
    else if (type == wxEVT_LEAVE_WINDOW)
        SetHover(HasCapture() && wxRect(GetClientSize()).Contains(event.GetPosition()));
    else if (type == wxEVT_MOTION)
        SetHover(wxRect(GetClientSize()).Contains(event.GetPosition()));
    else if (type == wxEVT_LEFT_DOWN || type == wxEVT_LEFT_DCLICK) {
        // Capturing the mouse keeps events coming while the button is held and the pointer is
        // outside, so moving off and back on switches between the hot and pushed images.
        if (!HasCapture()) CaptureMouse();
        m_Pushed = true;
        SetHover(true);
        Refresh();
    } else if (type == wxEVT_LEFT_UP) {
        if (HasCapture()) ReleaseMouse();
        // Clicks only when the press began on this control and the release lands inside it:
        // pressing, dragging off and releasing outside does nothing.
        const bool clicked = m_Pushed && wxRect(GetClientSize()).Contains(event.GetPosition());
        m_Pushed = false;
        Refresh();
        if (clicked) Click();
    }
    // The event is skipped so that other handlers and default processing still see the mouse
    // event.
    event.Skip();
}

void CVexaPngButton::OnKey(wxKeyEvent& event) {
    const int key = event.GetKeyCode();
    // Space, Enter and keypad Enter click at once on key-down, without showing the pushed image.
    // Other keys go on, for example to navigation.
    if (key == WXK_SPACE || key == WXK_RETURN || key == WXK_NUMPAD_ENTER) {
        Click();
        return;
    }
    event.Skip();
}

void CVexaPngButton::Click() {
    wxCommandEvent click(wxEVT_BUTTON, GetId());
    click.SetEventObject(this);
    // A command event travels up to the parents, where the pages bind wxEVT_BUTTON by id.
    ProcessWindowEvent(click);
}
