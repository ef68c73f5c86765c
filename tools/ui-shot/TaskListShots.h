// The task list over sample tasks: all active tasks with one running, and the deleted tasks.
#pragma once

#include <string>
#include <vector>

#include "ShotWindows.h"

class wxTopLevelWindow;

// A frame filled by the task list showing the category.
wxTopLevelWindow* CreateTaskListFrame(int category);
// The deleted tasks; all active tasks are the picture of template 160.
std::vector<ShotWindow> TaskListShotWindows();
