// The in-memory task table: every task as a CTaskListItem in the order of adding, and an
// index that finds an item by task id without walking the list.
//
// The index is a hash map rather than an array indexed by id: an id read from a file may be
// huge (an array would allocate gigabytes) or repeated (an array slot would lose a node).
// Items live in a std::list, so an item's address stays valid until it is removed.
//
// Locking: walks of g_TaskList, lookups, and every read or write of an item's Task, Thread
// and ThreadParam hold g_TaskTableLock. State, Progress, StepCount, ThreadId and
// NextRunTime are atomics and need no lock.
#pragma once

#include <list>
#include <mutex>
#include <unordered_map>

#include "core/program/ProgramGlobals.h"
#include "core/records/TaskRecord.h"

extern std::recursive_mutex& g_TaskTableLock;
extern std::list<CTaskListItem>& g_TaskList;
extern std::unordered_map<int, std::list<CTaskListItem>::iterator>& g_TaskIndex;
// Lowest task id the table accepts; start-up sets it from g_NextTaskId before the first add.
extern int g_TaskIndexBase;
// Highest id in use minus the base.
extern int g_TaskIndexLast;

void InitTaskTable();
// Appends a copy of the item and indexes it by its task id. Returns the new item, or nullptr
// (nothing added) when the id is outside tw::kMinTaskId..tw::kMaxTaskId, below the base, or
// already in the table: callers give such tasks a fresh id first (tw::ClaimTaskId).
CTaskListItem* AddTaskListItem(const CTaskListItem& item);
// The item of that id, or nullptr when no task has it.
CTaskListItem* GetTaskListItem(int id);
// Unlinks and destroys the item of that id; an id not in the table is ignored.
void RemoveTaskListItem(int id);
// The same for an item in hand (taken from g_TaskList while it is walked; take the next
// iterator before the call).
void RemoveTaskListNode(CTaskListItem* node);
void DestroyTaskTable();

namespace tw {

constexpr int kMinTaskId = 0;
// Far above any count of tasks a user makes, and far enough below INT_MAX that the next-id
// counter can never overflow.
constexpr int kMaxTaskId = 99'999'999;

using TaskTableGuard = std::unique_lock<std::recursive_mutex>;
inline TaskTableGuard LockTaskTable() { return TaskTableGuard(g_TaskTableLock); }

// Makes task.ID usable in the table and returns it: an id that is negative, out of range or
// already taken is replaced by g_NextTaskId, which then advances; an id at or above
// g_NextTaskId moves the counter past it.
int ClaimTaskId(TTask& task);

// A copy of the task record of that id; false when no task has it.
bool CopyTaskRecord(int id, TTask& out);

}  // namespace tw
