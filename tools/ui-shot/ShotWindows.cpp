#include "ShotWindows.h"

#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include <array>

#include "ControlsGallery.h"
#include "ui/main/MainFrame.h"

namespace {

wxTopLevelWindow* CreateMainFrame(const wxString& label) {
    auto* frame = new CMainFrame();  // owned by wx as a top-level window
    if (!label.empty()) {
        wxPanel* client = frame->GetClientPanel();
        auto* sizer = new wxBoxSizer(wxVERTICAL);
        sizer->Add(new wxStaticText(client, wxID_ANY, label), 0, wxALL, 12);
        client->SetSizer(sizer);
    }
    return frame;
}

constexpr std::array kWindows{
    ShotWindow{"main-frame", CreateMainFrame},
    ShotWindow{"controls-gallery", CreateControlsGallery},
};

}  // namespace

std::span<const ShotWindow> ShotWindows() { return kWindows; }
