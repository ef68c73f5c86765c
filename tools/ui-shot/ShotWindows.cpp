#include "ShotWindows.h"

#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include "res/templates/DialogTemplates.h"
#include "res/templates/SampleTemplate.h"
#include "ui/controls/VexaCustomDialog.h"
#include "ui/main/MainFrame.h"
#include "ui/main/SampleDialog.h"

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

// A dialog that binds values shows them; every other template opens on the base alone.
wxTopLevelWindow* CreateTemplateDialog(const TDialogTemplate& dialog) {
    if (dialog.Id == kSampleDialog) return new CSampleDialog(TSampleRecord{}, nullptr);
    return new CVexaCustomDialog(dialog, nullptr);
}

std::vector<ShotWindow> AllWindows() {
    std::vector<ShotWindow> windows{{"main-frame", CreateMainFrame}};
    for (const TDialogTemplate* dialog : DialogTemplates()) {
        windows.push_back({"dialog-" + std::to_string(dialog->Id),
                           [dialog](const wxString&) { return CreateTemplateDialog(*dialog); }});
    }
    return windows;
}

}  // namespace

const std::vector<ShotWindow>& ShotWindows() {
    static const std::vector<ShotWindow> windows = AllWindows();
    return windows;
}
