// What a user can change in a window, as one text: the values of its edits, boxes, lists,
// trees, grids and pickers, in tab order. Two snapshots that differ mean the user changed
// something; a sheet asks before it drops that work.
#pragma once

#include <string>

class wxWindow;

std::wstring InputSnapshot(const wxWindow& root);

// The name of a window that only shows what other fields hold (a list that names the saved
// connection the fields are): it is left out, since the fields tell the change themselves.
inline constexpr char kFollowsOtherInput[] = "follows-other-input";
