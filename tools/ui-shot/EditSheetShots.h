// The task editor as a user meets it: a restore from files with its recovery row and the
// change notice shown (the editor's template), and a backup to files on its row of databases.
#pragma once

#include <string>
#include <vector>

#include "ShotWindows.h"

std::vector<ShotWindow> EditSheetShotWindows();
wxTopLevelWindow* CreateEditSheetForShot();
// The editor of a task of any type at any row of its page list: "edit-sheet-<type>-<row>"
// (numbered from 0); nullptr for any other name.
wxTopLevelWindow* CreateEditSheetShot(const std::string& name);
