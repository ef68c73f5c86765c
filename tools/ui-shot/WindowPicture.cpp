#include "WindowPicture.h"

#include <wx/bitmap.h>
#include <wx/dcmemory.h>
#include <wx/dcscreen.h>
#include <wx/image.h>
#include <wx/window.h>

bool SaveWindowPicture(wxWindow* window, const wxString& path) {
    const wxRect area = window->GetScreenRect();
    if (area.IsEmpty()) return false;
    wxBitmap picture(area.GetSize(), 24);
    {
        wxMemoryDC target(picture);
        wxScreenDC screen;
        if (!target.Blit(0, 0, area.GetWidth(), area.GetHeight(), &screen, area.GetX(), area.GetY())) return false;
    }
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG)) wxImage::AddHandler(new wxPNGHandler);
    return picture.ConvertToImage().SaveFile(path, wxBITMAP_TYPE_PNG);
}
