// The task list panel that fills the main window: the category's title and the list's
// buttons on one row, the task grid under them.
#pragma once

#include "res/form/DialogTemplate.h"

inline constexpr int kTaskListDialog = 160;

inline constexpr int kTaskListGridId = 40690;  // the grid's id in the UI texts
inline constexpr int kTaskListGridHolder = kIdHtmlPlaceholder;
inline constexpr int kTaskListSpareButton = 2474;
inline constexpr int kTaskListSaveAs = 2041;
inline constexpr int kTaskListLoadFrom = 2042;
inline constexpr int kTaskListRestore = 2476;
inline constexpr int kTaskListPurge = 2475;
inline constexpr int kTaskListCategoryLabel = 2477;
inline constexpr int kTaskListCategoryTitle = 2439;

const TDialogTemplate& TaskListTemplate();
