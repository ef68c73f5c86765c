// A frame for one control at a time, placed away from the corner where other windows of the
// shared display open, and the simulated input the control tests send to it.
#pragma once

#include <gtest/gtest.h>
#include <wx/dcmemory.h>
#include <wx/dcscreen.h>
#include <wx/frame.h>
#include <wx/image.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/uiaction.h>

#include <functional>

#include "GuiTest.h"

namespace tw::test {

class WidgetFrame {
public:
    WidgetFrame() : frame_(new wxFrame(nullptr, wxID_ANY, "widget test", wxPoint(620, 380), wxSize(560, 500))) {
        panel_ = new wxPanel(frame_);
        sizer_ = new wxBoxSizer(wxVERTICAL);
        panel_->SetSizer(sizer_);
    }
    ~WidgetFrame() { frame_->Destroy(); }
    WidgetFrame(const WidgetFrame&) = delete;
    WidgetFrame& operator=(const WidgetFrame&) = delete;

    wxPanel* Panel() const { return panel_; }
    wxFrame* Frame() const { return frame_; }
    template <class Control>
    Control* Add(Control* control, int proportion = 0) {
        sizer_->Add(control, proportion, wxEXPAND | wxALL, 8);
        return control;
    }
    // Shows the frame and waits until it is on the screen and drawn.
    bool Show() {
        panel_->Layout();
        frame_->Show();
        frame_->Raise();
        const bool shown = PumpUntil([this] { return frame_->IsShownOnScreen(); });
        Settle();
        return shown;
    }

private:
    wxFrame* frame_;
    wxPanel* panel_;
    wxBoxSizer* sizer_;
};

inline void ClickAt(const wxPoint& screen, int button = wxMOUSE_BTN_LEFT) {
    wxUIActionSimulator input;
    input.MouseMove(screen);
    PumpUntil([screen] { return wxGetMousePosition() == screen; });
    ClickAndSettle(button);
}

inline wxPoint CentreOnScreen(const wxWindow* window) {
    return window->ClientToScreen(wxPoint(window->GetClientSize().x / 2, window->GetClientSize().y / 2));
}

// How many pixels of the picture have exactly this colour.
inline int CountPixels(const wxImage& image, const wxColour& colour) {
    int count = 0;
    for (int y = 0; y < image.GetHeight(); ++y)
        for (int x = 0; x < image.GetWidth(); ++x)
            count += image.GetRed(x, y) == colour.Red() && image.GetGreen(x, y) == colour.Green() &&
                     image.GetBlue(x, y) == colour.Blue();
    return count;
}

// The same for the window's area on the screen.
inline int CountScreenPixels(const wxWindow* window, const wxColour& colour) {
    const wxRect area = window->GetScreenRect();
    wxBitmap picture(area.GetSize(), 24);
    {
        wxMemoryDC target(picture);
        wxScreenDC screen;
        target.Blit(0, 0, area.width, area.height, &screen, area.x, area.y);
    }
    return CountPixels(picture.ConvertToImage(), colour);
}

}  // namespace tw::test
