// What a user can change in a window, as one text: the values of its edits, boxes, lists,
// trees, grids and pickers, in tab order. Two snapshots that differ mean the user changed
// something; a sheet asks before it drops that work.
#pragma once

#include <string>

class wxWindow;

std::wstring InputSnapshot(const wxWindow& root);
