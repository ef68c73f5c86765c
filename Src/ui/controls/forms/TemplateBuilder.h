// Builds the controls of a dialog template into a window and lays them out with sizers on the
// template's grid: no pixel positions, and every control gets at least its best size.
#pragma once

#include "res/form/DialogTemplate.h"

class CWxFormView;
class wxWindow;

// The window id of a template id: OK and Cancel become the toolkit's, a label without a name
// gets a fresh one, every other id stays (the templates keep clear of the toolkit's range).
int WindowIdOf(int templateId);

// Creates the controls as children of `parent`, in tab order, registers each with `view`,
// and gives `parent` its sizer. OK and Cancel go into a button row under the grid.
void BuildDialogTemplate(wxWindow* parent, const TDialogTemplate& dialog, CWxFormView& view);
