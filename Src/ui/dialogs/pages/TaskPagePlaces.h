// Controls of the pages' own kinds (the tree, the date pickers) fill the empty area the
// template keeps under the same id. The area stays the window the page's rules enable and
// show, and its children follow it.
#pragma once

#include <wx/window.h>

// The area of that id: the parent for the control that fills it (the page when there is none).
wxWindow* AreaOf(wxWindow* page, int areaId);
// The control, a child of its area, takes the whole area.
void FillArea(wxWindow* control);
// The area's row of the page's grid keeps the height of what fills it: a page taller than its
// controls (in the wizard every page is as tall as the tallest) gives the extra height to the
// rows that can use it, not to a one-line control.
void KeepAreaHeight(wxWindow* area);
