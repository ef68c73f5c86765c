/*
 * Takes a window's screen area as an image by one blit from the screen, and writes images as PNG.
 */
#include "WindowPicture.h"

#include <wx/bitmap.h>
#include <wx/dcmemory.h>
#include <wx/dcscreen.h>
#include <wx/window.h>

bool GrabWindowPicture(wxWindow* window, wxImage& picture) {
    const wxRect area = window->GetScreenRect();
    if (area.IsEmpty()) return false;
    wxBitmap bitmap(area.GetSize(), 24);
    {
        wxMemoryDC target(bitmap);
        wxScreenDC screen;
        if (!target.Blit(0, 0, area.GetWidth(), area.GetHeight(), &screen, area.GetX(), area.GetY())) return false;
    }
    picture = bitmap.ConvertToImage();
    return picture.IsOk();
}

bool SaveWindowPicture(const wxImage& picture, const wxString& path) {
    // The PNG handler is added on the first save only.
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG)) wxImage::AddHandler(new wxPNGHandler);
    return picture.SaveFile(path, wxBITMAP_TYPE_PNG);
}
