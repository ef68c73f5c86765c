// The task editor as a user meets it: a restore from files with its recovery row and the
// change notice shown (the editor's template), and a backup to files on its row of databases.
#pragma once

#include <vector>

#include "ShotWindows.h"

std::vector<ShotWindow> EditSheetShotWindows();
wxTopLevelWindow* CreateEditSheetForShot();
