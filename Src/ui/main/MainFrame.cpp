#include "ui/main/MainFrame.h"

#include <wx/panel.h>
#include <wx/sizer.h>

#include "ui/controls/UiStringTable.h"

namespace {

// Also the smallest size the frame can be made.
const wxSize kFrameSize(760, 560);

}  // namespace

CMainFrame::CMainFrame()
    : wxFrame(nullptr, wxID_ANY, wxString(g_UiStringTable.GetGroup(L"Common").GetText(40000)), wxDefaultPosition,
              kFrameSize) {
    SetMinSize(kFrameSize);
    // Owned by the frame, as every wx child window is.
    client_ = new wxPanel(this);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(client_, 1, wxEXPAND);
    SetSizer(sizer);
}
