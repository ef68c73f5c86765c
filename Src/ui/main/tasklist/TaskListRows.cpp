/*
 * Turns a task list item into what its row shows and into the facts the list's rules work on.
 * RowFactsOf takes one snapshot of an item and its task; from those facts RowTextsOf and the
 * per-column helpers make the cell texts, TTaskCounters keeps the list's totals, TShownColumns
 * gathers which texts the columns hold, and PassesCategoryFilter decides which rows a category
 * keeps. TaskCommandEnabled judges the commands from a selection of such facts and the counters.
 * The state codes run through all of it alike: 0 waiting, 1 stopped, 2 running. The questions, the
 * empty-list hint and the column-width sharing are plain helpers for the panel.
 */
#include "ui/main/tasklist/TaskListRows.h"
#include "ui/controls/texts/TaskTypeTexts.h"

#include <algorithm>
#include <array>

#include "core/program/TaskTable.h"
#include "core/records/TaskRecord.h"
#include "core/records/TaskType.h"
#include "core/text/TextHelpers.h"

namespace tw {

namespace {

// NextRunText and TShownColumns::Add both compare against this same value, so the text
// "Termination" and the column flag stay in step.
constexpr std::int64_t kNoFurtherRun = 999999999;

// Indexed by the scheduler type. Add and RecurrenceTexts store kind k as bit 1 + k and keep bit 7
// for "Error", so this table must hold six texts at most.
constexpr std::array<const wchar_t*, 6> kRecurrenceTexts{
    L"No Recurrences", L"Minutely", L"Daily", L"Weekly", L"Monthly", L"Yearly",
};

// Indexed by the category number, so the order must match PassesCategoryFilter, where 4, 5 and 6
// are the backup, recovery and script categories. CategoryTitle gives an empty title outside 0 to
// 7.
constexpr std::array<const wchar_t*, 8> kCategoryTitles{
    L"All Active Tasks", L"Waiting Tasks",  L"Stopped Tasks",    L"Running Tasks",
    L"Backup Tasks",     L"Recovery Tasks", L"SQL Script Tasks", L"Deleted Tasks",
};

// What the rules learn from the selected tasks, walked in selection order.
struct TSelectionFlags {
    bool AnyAutomatic = false;
    bool AnyStopped = false;
    bool AnyWaitingOrRunning = false;
    bool AnyWaitingOrStopped = false;
    std::optional<TaskType> FirstType;
};

// Each flag is an OR over the selection. The loop stops once all four are true, since no later
// task can change them. For example, an automatic stopped task followed by a waiting one sets
// every flag and breaks after the second task. FirstType comes from the first selected task only.
TSelectionFlags FlagsOf(const std::vector<TTaskRowFacts>& selected) {
    TSelectionFlags flags;
    if (!selected.empty()) flags.FirstType = selected.front().Type;
    for (const TTaskRowFacts& task : selected) {
        flags.AnyAutomatic = flags.AnyAutomatic || task.Automatic;
        flags.AnyStopped = flags.AnyStopped || task.State == 1;
        flags.AnyWaitingOrRunning = flags.AnyWaitingOrRunning || task.State == 0 || task.State == 2;
        flags.AnyWaitingOrStopped = flags.AnyWaitingOrStopped || task.State == 0 || task.State == 1;
        if (flags.AnyAutomatic && flags.AnyStopped && flags.AnyWaitingOrRunning && flags.AnyWaitingOrStopped) break;
    }
    return flags;
}

}  // namespace

// State, Progress and NextRunTime come from the item itself. Everything else is read from the
// item's task while the table lock is held, which lasts until return. The task's non-zero flags
// become bools.
TTaskRowFacts RowFactsOf(const CTaskListItem& item) {
    TTaskRowFacts facts;
    facts.State = item.State;
    facts.Progress = item.Progress;
    facts.NextRunTime = item.NextRunTime;
    const auto table = LockTaskTable();
    const TTask& task = item.Task;
    facts.Id = task.ID;
    facts.Name = task.Name;
    facts.Type = TaskTypeOf(task.Type);
    facts.LastRunTime = task.LastRunTime;
    facts.LastRunFailed = task.LastRunFailed != 0;
    facts.LastRunStopped = task.LastRunStopped != 0;
    facts.Automatic = task.UseScheduler != 0;
    facts.SchedulerType = task.SchedulerData.SchedulerType;
    facts.Enable = task.Enable;
    facts.Deleted = task.Deleted;
    return facts;
}

// Deleted outranks every state. For a manual stopped task: LastRunTime 0 gives "Never run", a run
// that failed gives "Failed", and any other run gives "Finished".
std::wstring TaskStateText(const TTaskRowFacts& facts) {
    if (facts.Deleted == 1) return L"Deleted";
    switch (facts.State) {
        case 0:
            return L"Waiting...";
        case 1:
            // An automatic task is stopped while its schedule is; a manual one is stopped only
            // by a run the user stopped, which must not read as one that finished, nor as a task
            // that never ran.
            if (facts.Automatic || facts.LastRunStopped) return L"Stopped";
            if (facts.LastRunTime <= 0) return L"Never run";
            return facts.LastRunFailed ? L"Failed" : L"Finished";
        case 2:
            return L"Running...";
        default:
            return L"Error";
    }
}

std::wstring TaskTypeText(std::optional<TaskType> type) { return type ? TaskTypeTexts(*type).ListText : L"Unknown"; }

// A manual task reads "Manually" whatever scheduler type it keeps. An automatic task with a kind
// outside 0 to 5 reads "Error".
std::wstring RecurrenceText(const TTaskRowFacts& facts) {
    if (!facts.Automatic) return L"Manually";
    const int kind = facts.SchedulerType;
    return kind >= 0 && kind < static_cast<int>(kRecurrenceTexts.size())
               ? kRecurrenceTexts[static_cast<std::size_t>(kind)]
               : L"Error";
}

// The checks run in a fixed order. A stopped or deleted task gets an empty text first, then the
// termination value, then a time of zero or less: "Base on starting time" when automatic, empty
// when manual. Only a positive time is formatted.
std::wstring NextRunText(const TTaskRowFacts& facts) {
    // A stopped task runs no more until it is started, whatever time its schedule last gave.
    if (facts.State == 1 || facts.Deleted == 1) return L"";
    if (facts.NextRunTime == kNoFurtherRun) return L"Termination";
    if (facts.NextRunTime <= 0) return facts.Automatic ? L"Base on starting time" : L"";
    std::wstring text;
    FormatDisplayTime(text, facts.NextRunTime);
    return text;
}

// Flags are only ever set here, never cleared. A text leaves the set only when a fresh
// TShownColumns is filled from the rows again.
void TShownColumns::Add(const TTaskRowFacts& facts) {
    // As NextRunText decides, without writing the time.
    if (facts.State != 1 && facts.Deleted != 1) {
        if (facts.NextRunTime == kNoFurtherRun)
            NextRunTermination = true;
        else if (facts.NextRunTime > 0)
            NextRunTime = true;
        else if (facts.Automatic)
            NextRunBase = true;
    }
    if (facts.LastRunTime > 0) LastRunTime = true;
    if (facts.State == 2 && facts.Deleted != 1) Progress = true;  // as RowTextsOf shows the bar
    // Bit 7 stands for every type without a text of its own ("Unknown"); bit 0 for a manual
    // task, 1 + the kind for a schedule, 7 for a kind without a name ("Error").
    Types |= 1u << (facts.Type ? StoredTaskType(*facts.Type) : 7);
    const int kind = facts.SchedulerType;
    // For example, an automatic task of kind 2 sets bit 3. RecurrenceTexts later rebuilds
    // SchedulerType 2 from that bit and gets "Daily".
    Recurrences |= 1u << (!facts.Automatic                                          ? 0
                          : kind >= 0 && kind < static_cast<int>(kRecurrenceTexts.size()) ? 1 + kind
                                                                                          : 7);
}

// One text per set bit, in bit order, so the texts come out in the same order for the same set.
std::vector<std::wstring> TShownColumns::TypeTexts() const {
    std::vector<std::wstring> texts;
    for (int bit = 0; bit < 8; ++bit)
        if (Types & (1u << bit)) texts.push_back(TaskTypeText(TaskTypeOf(bit)));
    return texts;
}

// Rebuilds minimal facts for each bit and asks RecurrenceText. Bit 0 becomes a manual task, and
// bit 7 becomes SchedulerType -1, which reads "Error".
std::vector<std::wstring> TShownColumns::RecurrenceTexts() const {
    std::vector<std::wstring> texts;
    for (int bit = 0; bit < 8; ++bit) {
        if (!(Recurrences & (1u << bit))) continue;
        TTaskRowFacts facts;
        facts.Automatic = bit != 0;
        facts.SchedulerType = bit == 7 ? -1 : bit - 1;
        texts.push_back(RecurrenceText(facts));
    }
    return texts;
}

std::wstring LastRunText(const TTaskRowFacts& facts) {
    std::wstring text;
    if (facts.LastRunTime <= 0) return text;
    FormatDisplayTime(text, facts.LastRunTime);
    return text;
}

// Image is -1 when the task has no type. ShowProgress uses the same test as Add's Progress flag.
// The mark appears only for a task that has run and is not running now, and a stopped run outranks
// a failed one.
TTaskRowTexts RowTextsOf(const TTaskRowFacts& facts) {
    TTaskRowTexts texts;
    texts.Name = facts.Name;
    texts.Image = facts.Type ? StoredTaskType(*facts.Type) : -1;
    texts.State = TaskStateText(facts);
    texts.ShowProgress = facts.State == 2 && facts.Deleted != 1;
    texts.Progress = facts.Progress;
    texts.NextRun = NextRunText(facts);
    texts.LastRun = LastRunText(facts);
    if (facts.LastRunTime > 0 && facts.State != 2) {
        if (facts.LastRunStopped)
            texts.LastRunMark = TLastRunMark::Stopped;
        else if (facts.LastRunFailed)
            texts.LastRunMark = TLastRunMark::Failed;
    }
    texts.Type = TaskTypeText(facts.Type);
    texts.Recurrence = RecurrenceText(facts);
    return texts;
}

// AutomaticStopped is counted before the deleted check, so it includes deleted tasks. The state
// totals skip them.
void TTaskCounters::Count(const TTaskRowFacts& facts) {
    if (facts.Automatic && facts.State == 1) ++AutomaticStopped;
    if (facts.Deleted == 1) return;
    switch (facts.State) {
        case 0:
            ++Waiting;
            break;
        case 1:
            ++Stopped;
            break;
        case 2:
            ++Running;
            break;
        default:
            break;
    }
}

// Subtracts exactly what Count would add for these facts. It must therefore get the same facts
// that were counted earlier, not newer ones.
void TTaskCounters::Uncount(const TTaskRowFacts& facts) {
    TTaskCounters added;
    added.Count(facts);
    Stopped -= added.Stopped;
    Running -= added.Running;
    Waiting -= added.Waiting;
    AutomaticStopped -= added.AutomaticStopped;
}

// One task gets the singular wording. Any other count is written as a number, so 0 would read "the
// 0 selected tasks".
std::wstring RemoveSelectedQuestion(int count) {
    if (count == 1)
        return L"Do you want to remove the selected task now?\n\nIf Yes, the task will be stopped.\n\n"
               L"You can find it in Deleted Tasks later.";
    return L"Do you want to remove the " + std::to_wstring(count) +
           L" selected tasks now?\n\nIf Yes, the tasks will be stopped.\n\nYou can find them in Deleted Tasks later.";
}

std::wstring RemoveCategoryQuestion(int count) {
    if (count == 1)
        return L"Do you want to remove the task in the current category now?\n\nIf Yes, the task will be "
               L"stopped.\n\nYou can find it in Deleted Tasks later.";
    return L"Do you want to remove all " + std::to_wstring(count) +
           L" tasks in the current category now?\n\nIf Yes, these tasks will be stopped.\n\nYou can find them in "
           L"Deleted Tasks later.";
}

std::wstring DeleteForGoodQuestion(int count) {
    if (count == 1)
        return L"Do you want to permanently delete the selected task?\n\nThe deleted task can not be restored.";
    return L"Do you want to permanently delete the " + std::to_wstring(count) +
           L" selected tasks?\n\nThe deleted tasks can not be restored.";
}

// A task whose Enable is not 1 passes no category, not even Deleted. A deleted task passes only
// Deleted, and an unknown category passes nothing.
bool PassesCategoryFilter(const TTaskRowFacts& facts, int category) {
    if (facts.Enable != 1) return false;
    if (category == kCategoryDeleted) return facts.Deleted == 1;
    if (facts.Deleted != 0) return false;
    switch (category) {
        case kCategoryAllActive:
            return true;
        case kCategoryWaiting:
            return facts.State == 0;
        case kCategoryStopped:
            return facts.State == 1;
        case kCategoryRunning:
            return facts.State == 2;
        case 4:
            return IsBackupTask(facts.Type);
        case 5:
            return IsRestoreTask(facts.Type);
        case 6:
            return IsScriptTask(facts.Type);
        default:
            return false;
    }
}

std::wstring CategoryTitle(int category) {
    return category >= 0 && category < static_cast<int>(kCategoryTitles.size())
               ? kCategoryTitles[static_cast<std::size_t>(category)]
               : L"";
}

// Returns false for an id without a rule and leaves `enabled` as it was. Most commands need the
// category not to be Deleted, while restore and delete-for-good need it to be Deleted.
bool TaskCommandEnabled(int id, const TTaskListSelection& selection, bool& enabled) {
    const TSelectionFlags flags = FlagsOf(selection.Selected);
    // The commands act on the selected rows: a cursor row without a selection is not enough.
    const bool current = selection.HasCurrentRow && !selection.Selected.empty();
    const bool one = selection.Selected.size() == 1;
    const bool notDeleted = selection.Category != kCategoryDeleted;
    const TTaskCounters& counts = selection.Counters;
    switch (id) {
        case 2475:
        case 2476:
            enabled = current;
            return true;
        case 2041:
        case 40118:
            enabled = selection.TableHasTasks;
            return true;
        case 40102:
        case 40119:
            enabled = true;
            return true;
        case 40103:
        case 40114:
            enabled = one && notDeleted;
            return true;
        case 40104:
        case 40107:
            enabled = current && notDeleted;
            return true;
        case 40105:
            enabled = selection.GridHasRows && notDeleted;
            return true;
        case 40111:
            enabled = one && WritesFiles(flags.FirstType) && notDeleted;
            return true;
        case 40122:
            // The stopped task and the automatic task may be different selected tasks; each flag
            // is tested on its own.
            enabled = current && flags.AnyStopped && flags.AnyAutomatic && notDeleted;
            return true;
        case 40123:
            enabled = current && flags.AnyWaitingOrRunning && notDeleted;
            return true;
        case 40124:
            enabled = current && flags.AnyWaitingOrStopped && notDeleted;
            return true;
        case 40126:
            // This rule uses the category counters, not the selection. AutomaticStopped also
            // counts deleted tasks.
            enabled = counts.Stopped > 0 && counts.AutomaticStopped > 0 && notDeleted;
            return true;
        case 40127:
            enabled = (counts.Running > 0 || counts.Waiting > 0) && notDeleted;
            return true;
        case 40128:
            enabled = (counts.Stopped > 0 || counts.Waiting > 0) && notDeleted;
            return true;
        case kRestoreDeletedTasksCommand:
        case kDeleteTasksForGoodCommand:
            enabled = current && !notDeleted;
            return true;
        default:
            return false;
    }
}

}  // namespace tw

namespace tw {

// Empty while the grid has rows. The Deleted category is tested before an empty table, so it
// always says "No deleted tasks."
std::wstring EmptyListHint(bool gridHasRows, bool tableHasTasks, int category) {
    if (gridHasRows) return {};
    if (category == kCategoryDeleted) return L"No deleted tasks.";
    if (!tableHasTasks)
        return L"No tasks yet. Click \"New Task\" to create the first one.";
    return L"No task in this category.";
}

// Gives back `wanted` unchanged when `stretch` is out of range or the two vectors differ in size.
// Example: wanted {100, x, 200}, least {50, 80, 100}, stretch 1, client 330. Room is 250 against
// 300 wanted, so spare is 100 of the 150 above the least. Column 0 gets 50 + 50·100/150 = 83 and
// column 2 gets 100 + 100·100/150 = 166. The stretch column takes max(80, 330 − 249) = 81.
std::vector<int> SharedColumnWidths(const std::vector<int>& wanted, const std::vector<int>& least, int stretch,
                                    int client) {
    std::vector<int> widths = wanted;
    if (stretch < 0 || static_cast<std::size_t>(stretch) >= widths.size() || least.size() != wanted.size())
        return widths;
    const auto at = [](int col) { return static_cast<std::size_t>(col); };
    long long wantedOthers = 0;
    long long leastOthers = 0;
    for (int col = 0; col < static_cast<int>(widths.size()); ++col) {
        if (col == stretch) continue;
        wantedOthers += wanted[at(col)];
        // A least above the wanted width does not raise that column's floor.
        leastOthers += std::min(least[at(col)], wanted[at(col)]);
    }
    const long long room = static_cast<long long>(client) - least[at(stretch)];
    if (room < wantedOthers && wantedOthers > leastOthers) {
        // Each column keeps its least and the same share of what it wants above it.
        const long long spare = std::max(room - leastOthers, 0LL);
        const long long above = wantedOthers - leastOthers;
        for (int col = 0; col < static_cast<int>(widths.size()); ++col) {
            if (col == stretch) continue;
            const long long floor = std::min(least[at(col)], wanted[at(col)]);
            widths[at(col)] = static_cast<int>(floor + (wanted[at(col)] - floor) * spare / above);
        }
    }
    long long others = 0;
    for (int col = 0; col < static_cast<int>(widths.size()); ++col)
        if (col != stretch) others += widths[at(col)];
    // The stretch column never drops below its own least, even if the widths then sum to more than
    // `client`.
    widths[at(stretch)] = static_cast<int>(std::max<long long>(least[at(stretch)], client - others));
    return widths;
}

}  // namespace tw
