// The restore-side file windows as a user meets them: the analysis under way, the files page
// with files, the search, the password prompt and the recovery page.
#pragma once

#include <vector>

#include "ShotWindows.h"

std::vector<ShotWindow> RestoreShotWindows();
