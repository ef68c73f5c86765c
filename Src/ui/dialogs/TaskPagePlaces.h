// Controls of the pages' own kinds (the tree, the date pickers) fill the empty area the
// template keeps under the same id. The area stays the window the page's rules enable and
// show, and its children follow it.
#pragma once

#include <wx/window.h>

// The area of that id: the parent for the control that fills it (the page when there is none).
wxWindow* AreaOf(wxWindow* page, int areaId);
// The control, a child of its area, takes the whole area.
void FillArea(wxWindow* control);
