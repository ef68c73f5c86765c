#include "ui/controls/texts/TaskTypeTexts.h"

#include <array>

namespace {

constexpr std::array<TTaskTypeTexts, kTaskTypeCount> kTypeTexts{{
    {TaskType::BackupToFiles, 40190, L"Back up to SQL files"},
    {TaskType::BackupToServer, 40191, L"Back up to the other server"},
    {TaskType::BackupToDatabase, 40192, L"Back up to the other database"},
    {TaskType::RestoreFromFiles, 40193, L"Restore from the backup files"},
    {TaskType::RestoreFromServer, 40194, L"Restore from the other server"},
    {TaskType::RestoreFromDatabase, 40195, L"Restore from the other database"},
    {TaskType::SqlScript, 40196, L"Execute SQL script"},
}};

// Every type has its row, at the place of its number (a row left out leaves the place of the
// last type empty, with no text).
constexpr bool EveryTypeHasItsRow() {
    for (std::size_t i = 0; i < kTypeTexts.size(); ++i)
        if (kTypeTexts[i].Type != kTaskTypes[i] || kTypeTexts[i].ListText == nullptr) return false;
    return true;
}
static_assert(EveryTypeHasItsRow(), "a task type lacks its row of texts");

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

const TTaskTypeTexts& TaskTypeTexts(TaskType type) { return kTypeTexts[static_cast<std::size_t>(StoredTaskType(type))]; }

std::optional<TaskType> TaskTypeOfCommand(int commandId) {
    for (const TTaskTypeTexts& texts : kTypeTexts)
        if (texts.CommandId == commandId) return texts.Type;
    return std::nullopt;
}
