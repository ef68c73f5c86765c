// The error box of a failed connection: error icon, a beep, the text, and a button to the
// connection help page when the program's help pages are installed.
#pragma once

#include <wx/dialog.h>

#include <string>

class CMyErrorMsBox : public wxDialog {
public:
    CMyErrorMsBox(const std::wstring& message, wxWindow* parent);
};

// "Failed to connect to the MySQL server!", the number and the text, in the error box.
void ShowConnectionError(wxWindow* parent, int errorNo, const std::wstring& errorText);
// Any server failure in the error box.
void ShowErrorBox(wxWindow* parent, const std::wstring& message);

// Opens the connection help page in the user's browser; false when there is none.
bool OpenConnectHelpPage();
