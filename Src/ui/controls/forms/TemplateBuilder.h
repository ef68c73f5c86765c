// Builds the controls of a dialog template into a window and lays them out with sizers on the
// template's grid: no pixel positions, and every control gets at least its best size.
#pragma once

#include "res/form/DialogTemplate.h"

class CWxFormView;
class wxWindow;

// The window id of a template id: OK and Cancel become the toolkit's, a label without a name
// gets a fresh one, every other id stays (the templates keep clear of the toolkit's range).
int WindowIdOf(int templateId);

// Where the controls of a top-level window go. In a scrolled body above the button row (see
// CDialogBody), so that the dialog fits the screen whatever the text size; or straight into the
// window, for one that fits its content to the screen itself or replaces the template's layout.
enum class TDialogBody { Scrolled, Plain };

// Creates the controls in tab order, registers each with `view`, and gives `parent` its sizer.
// OK and Cancel go into a button row under the grid, as children of `parent`; the other
// controls are children of the body when `parent` is a top-level window that has one.
void BuildDialogTemplate(wxWindow* parent, const TDialogTemplate& dialog, CWxFormView& view,
                         TDialogBody body = TDialogBody::Scrolled);
