// Every message box of the program goes through here, captioned with the product title. Tests
// answer the boxes through a hook instead of a modal window.
#pragma once

#include <wx/string.h>

#include <functional>

class wxWindow;

namespace tw::ui {

// Returns the answer as wxMessageBox does (wxOK, wxYES, wxNO, wxCANCEL).
using MessageAnswerHook = std::function<int(const wxString& text, const wxString& caption, long style)>;

// Replaces the modal box (an empty function puts it back).
void SetMessageAnswerHook(MessageAnswerHook hook);
// Whether a hook answers the boxes (dialogs of their own then go through it too).
bool HasMessageAnswerHook();

// style: the wxMessageBox buttons and icon (wxOK | wxICON_ERROR, wxYES_NO | wxICON_QUESTION, ...).
// Escape and the window's close button give the answer that changes nothing: Cancel where the
// box has it, else No, else OK.
int ShowMessage(const wxString& text, long style, wxWindow* parent = nullptr);

// The button that Escape and the close button press in a box of `style`.
int MessageEscapeId(long style);
// What a box of `style` answers when its window ended with `endId` (a button's id, or the
// wxID_CANCEL of a box ended from outside): never an answer the box does not offer, and never
// Yes or OK for an end the user did not choose by that button.
int MessageAnswerOf(int endId, long style);

// Routes the messages of the libraries below the user interface (tw::ShowMessageBox) here.
void RouteLibraryMessagesToWindows();

}  // namespace tw::ui
