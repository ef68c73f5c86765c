/*
 * Keeps a list that owns the task items in the order they were added, and a hash index from task
 * id to list node. Every function changes the two together under the recursive table lock, so
 * every indexed id points at a live node. AddTaskListItem rejects ids that are out of range, below
 * the base or already taken; ClaimTaskId is the step that turns such an id into a fresh one and
 * advances g_NextTaskId. Because the lock is recursive, CopyTaskRecord can call GetTaskListItem
 * while it already holds it.
 */
#include "core/program/TaskTable.h"

#include <algorithm>

namespace {

// For example, with a base of 5, id 3 is refused even though it lies within 0..99,999,999.
bool IdAcceptable(int id) { return id >= tw::kMinTaskId && id <= tw::kMaxTaskId && id >= g_TaskIndexBase; }

}  // namespace

void InitTaskTable() {
    auto guard = tw::LockTaskTable();
    g_TaskIndex.clear();
    g_TaskList.clear();
    g_TaskIndexBase = 0;
    // After a reset any id in range is accepted until start-up sets the base.
    g_TaskIndexLast = 0;
}

CTaskListItem* AddTaskListItem(const CTaskListItem& item) {
    auto guard = tw::LockTaskTable();
    const int id = item.Task.ID;
    if (!IdAcceptable(id) || g_TaskIndex.count(id) != 0) return nullptr;
    auto node = g_TaskList.insert(g_TaskList.end(), item);
    g_TaskIndex.emplace(id, node);
    // Keeps the highest offset from the base: with base 10, id 25 gives 15. Removing a task never
    // lowers it.
    g_TaskIndexLast = std::max(g_TaskIndexLast, id - g_TaskIndexBase);
    return &*node;
}

CTaskListItem* GetTaskListItem(int id) {
    auto guard = tw::LockTaskTable();
    const auto found = g_TaskIndex.find(id);
    // The pointer outlives this guard; callers hold the table lock themselves while they use it.
    return found == g_TaskIndex.end() ? nullptr : &*found->second;
}

void RemoveTaskListItem(int id) {
    auto guard = tw::LockTaskTable();
    const auto found = g_TaskIndex.find(id);
    if (found == g_TaskIndex.end()) return;
    // The list iterator is copied out first because erasing the index entry invalidates found.
    const auto node = found->second;
    g_TaskIndex.erase(found);
    g_TaskList.erase(node);
}

void RemoveTaskListNode(CTaskListItem* node) {
    if (node == nullptr) return;
    auto guard = tw::LockTaskTable();
    const auto found = g_TaskIndex.find(node->Task.ID);
    if (found != g_TaskIndex.end() && &*found->second == node) {
        const auto listNode = found->second;
        g_TaskIndex.erase(found);
        g_TaskList.erase(listNode);
        return;
    }
    // A node whose record's id was changed after it was added: find it by address.
    for (auto it = g_TaskList.begin(); it != g_TaskList.end(); ++it) {
        if (&*it != node) continue;
        std::erase_if(g_TaskIndex, [&](const auto& slot) { return slot.second == it; });
        g_TaskList.erase(it);
        return;
    }
}

// Unlike InitTaskTable, this leaves g_TaskIndexBase and g_TaskIndexLast as they are.
void DestroyTaskTable() {
    auto guard = tw::LockTaskTable();
    g_TaskIndex.clear();
    g_TaskList.clear();
}

namespace tw {

int ClaimTaskId(TTask& task) {
    auto guard = LockTaskTable();
    if (!IdAcceptable(task.ID) || g_TaskIndex.count(task.ID) != 0) {
        // The search starts at the highest of the counter, the base and kMinTaskId: with counter
        // 7, base 3 and ids 7 and 8 taken, the task gets 9 and the counter becomes 10.
        int next = std::max(g_NextTaskId.load(), std::max(g_TaskIndexBase, kMinTaskId));
        while (g_TaskIndex.count(next) != 0) ++next;
        task.ID = next;
        g_NextTaskId = next + 1;
    } else if (task.ID >= g_NextTaskId.load()) {
        // For example, an accepted id of 12 with the counter at 5 moves the counter to 13.
        g_NextTaskId = task.ID + 1;
    }
    return task.ID;
}

bool CopyTaskRecord(int id, TTask& out) {
    auto guard = LockTaskTable();
    const auto* item = GetTaskListItem(id);
    if (item == nullptr) return false;
    out = item->Task;
    return true;
}

}  // namespace tw
