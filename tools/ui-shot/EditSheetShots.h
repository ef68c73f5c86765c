// The task editor as a user meets it: a restore from files with its recovery row and the
// change notice shown, and a backup to files on its row of databases.
#pragma once

#include <vector>

#include "ShotWindows.h"

std::vector<ShotWindow> EditSheetShotWindows();
// The editor of that type on its first row with a sample task.
wxTopLevelWindow* CreateEditSheetForShot(int type);
