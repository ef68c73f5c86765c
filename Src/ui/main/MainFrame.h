// The program's main window. Its client area is empty for now; the task list fills it later.
#pragma once

#include <wx/frame.h>

class wxPanel;

class CMainFrame : public wxFrame {
public:
    CMainFrame();

    // The client area that the view fills.
    wxPanel* GetClientPanel() const { return client_; }

private:
    wxPanel* client_ = nullptr;
};
