// What the dialog and the page built on the binding engine share: the template built into
// the window, clicks of its buttons routed to the rules, and the UI texts applied on the event
// the window sends itself when it opens.
#pragma once

#include <wx/event.h>

#include "res/form/DialogTemplate.h"
#include "ui/controls/forms/TemplateBuilder.h"

class CVexaCustomImpl;
class CWxFormView;
class wxWindow;

// Sent by a window to itself when it opens (its id is WM_APPLY_UI_STRINGS); the handler gives
// the window the texts of its group before any value is written.
wxDECLARE_EVENT(EVT_APPLY_UI_STRINGS, wxCommandEvent);

// Builds the template into `window` and binds the clicks of check boxes and radio buttons and
// EVT_APPLY_UI_STRINGS to `impl`.
void WireVexaWindow(wxWindow* window, CVexaCustomImpl& impl, CWxFormView& view, const TDialogTemplate& dialog,
                    TDialogBody body = TDialogBody::Scrolled);

// Sends EVT_APPLY_UI_STRINGS to the window and waits until it was handled.
void SendApplyUiStrings(wxWindow* window);
