/*
 * Finds a template's placeholder area among a page's direct children, and lets a control fill it
 * through a one-item vertical sizer.
 */
#include "ui/dialogs/TaskPagePlaces.h"

#include <wx/sizer.h>

wxWindow* AreaOf(wxWindow* page, int areaId) {
    for (wxWindow* child : page->GetChildren()) {
        if (child->GetId() == areaId) return child;
    }
    return page;
}

void FillArea(wxWindow* control) {
    wxWindow* area = control->GetParent();
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(control, 1, wxEXPAND);
    area->SetSizer(sizer);
    area->SetMinSize(control->GetBestSize());
}
