// Where the texts of each task type come from, in one table: the id of its new-task command,
// whose texts in the ribbon's group of the UI texts are the type's caption, description and key
// tip, and the word the task list shows in its Type column. The command ids of the seven types
// follow one another from 40190; the ids right after them are the deleted tasks' commands, so a
// further type takes free ids of its own here, and the build refuses a table that reuses one or
// lacks the row of a type.
#pragma once

#include <optional>
#include <string>

#include "core/records/TaskType.h"

struct TTaskTypeTexts {
    TaskType Type;
    int CommandId;
    const wchar_t* ListText;
};

// The deleted tasks' commands, whose ribbon texts sit right after those of the types.
inline constexpr int kRestoreDeletedTasksCommand = 40197;
inline constexpr int kDeleteTasksForGoodCommand = 40198;

// The texts of a task type.
const TTaskTypeTexts& TaskTypeTexts(TaskType type);
// The type whose new-task command this is; none for another command.
std::optional<TaskType> TaskTypeOfCommand(int commandId);
