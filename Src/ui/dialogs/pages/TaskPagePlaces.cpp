/*
 * Fills an empty template area with a control of the page's own kind. The area is found by id
 * among the page's direct children, the control gets the whole area through a vertical sizer, and
 * the area's grid row is kept from growing.
 */
#include "ui/dialogs/pages/TaskPagePlaces.h"

#include <wx/gbsizer.h>
#include <wx/sizer.h>

wxWindow* AreaOf(wxWindow* page, int areaId) {
    for (wxWindow* child : page->GetChildren()) {
        if (child->GetId() == areaId) return child;
    }
    // When no child has that id, the control is placed on the page itself.
    return page;
}

void FillArea(wxWindow* control) {
    wxWindow* area = control->GetParent();
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(control, 1, wxEXPAND);
    area->SetSizer(sizer);
    // The minimum size keeps the area from shrinking below what the control needs.
    area->SetMinSize(control->GetBestSize());
}

void KeepAreaHeight(wxWindow* area) {
    auto* grid = dynamic_cast<wxGridBagSizer*>(area->GetContainingSizer());
    if (!grid) return;
    const int row = grid->GetItemPosition(area).GetRow();
    if (row >= 0 && grid->IsRowGrowable(static_cast<std::size_t>(row)))
        grid->RemoveGrowableRow(static_cast<std::size_t>(row));
}
