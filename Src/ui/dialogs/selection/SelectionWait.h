// The database pages' reads of the source server, run in the connection wait dialog.
#pragma once

#include <wx/window.h>

#include "ui/dialogs/selection/SelectionWork.h"

// `refresh` lists the databases (RunSelectionRefresh), otherwise work.DatabaseName's objects
// are loaded (RunDatabaseLoad). wxID_OK, or wxID_CANCEL with the error or work.Cancelled in
// `work`.
int RunSelectionWait(wxWindow* parent, TSelectionWork& work, bool refresh);
