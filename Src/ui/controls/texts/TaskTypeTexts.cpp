#include "ui/controls/texts/TaskTypeTexts.h"

#include <array>

#include "core/TaskType.h"

namespace {

constexpr std::array<TTaskTypeTexts, kTaskTypeCount> kTypeTexts{{
    {40190, L"Back up to SQL files"},
    {40191, L"Back up to the other server"},
    {40192, L"Back up to the other database"},
    {40193, L"Restore from the backup files"},
    {40194, L"Restore from the other server"},
    {40195, L"Restore from the other database"},
    {40196, L"Execute SQL script"},
}};

// Every type has a command of its own, and none is a command of the deleted tasks.
constexpr bool CommandIdsAreFree() {
    for (std::size_t i = 0; i < kTypeTexts.size(); ++i) {
        const int id = kTypeTexts[i].CommandId;
        if (id == kRestoreDeletedTasksCommand || id == kDeleteTasksForGoodCommand) return false;
        for (std::size_t j = 0; j < i; ++j)
            if (kTypeTexts[j].CommandId == id) return false;
    }
    return true;
}
static_assert(CommandIdsAreFree(), "a task type's command id is taken");

}  // namespace

const TTaskTypeTexts* TaskTypeTexts(int type) {
    return IsTaskType(type) ? &kTypeTexts[static_cast<std::size_t>(type)] : nullptr;
}

int TaskTypeOfCommand(int commandId) {
    for (std::size_t type = 0; type < kTypeTexts.size(); ++type)
        if (kTypeTexts[type].CommandId == commandId) return static_cast<int>(type);
    return -1;
}
