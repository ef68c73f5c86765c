// The login asked before the main window is made.
#pragma once

class wxWindow;

// True at once when the options set no login; else the login window is shown until the user
// gives the options' user name and password (each wrong try is told) or gives up (false). A
// clear password from an older options file is stored hashed once it opened the login.
bool CheckLogin(wxWindow* owner);

// The message of a wrong try, on the owner.
void TellWrongLogin(wxWindow* owner);
