// The windows ui-shot can render, by name: the main window and a dialog of every template.
#pragma once

#include <wx/string.h>

#include <functional>
#include <string>
#include <vector>

#include "core/records/TaskRecord.h"

class wxTopLevelWindow;

struct ShotWindow {
    std::string Name;
    // Creates the window, not shown; `label`, when not empty, goes into it as a line of text
    // (to see how a text of the table renders). A dialog takes its texts from the table and
    // ignores the label.
    std::function<wxTopLevelWindow*(const wxString& label)> Create;
};

const std::vector<ShotWindow>& ShotWindows();
// "wizard-<type>-<page index>" for any page of any type's wizard; nullptr for another name.
wxTopLevelWindow* CreateWizardShot(const std::string& name);

// The option, mail, compression or schedule dialog of that template id with sample values;
// nullptr for another id.
wxTopLevelWindow* CreateOptionDialogForShot(int id);
// A page of the task wizard, in a dialog of its own, with a sample task; nullptr for another id.
wxTopLevelWindow* CreateTaskPageForShot(int id);
// A task of the type as a user might have filled in every page of its wizard.
TTask SampleWizardTask(int type);
