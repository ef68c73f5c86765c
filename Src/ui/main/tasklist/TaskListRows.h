// What the task list shows, apart from its window: a task's row texts and the counters its row
// adds to, which tasks a category admits, and the enable rules of the task commands as a pure
// function of a snapshot of the list and its selection.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/records/TaskType.h"

class CTaskListItem;

namespace tw {

inline constexpr int kCategoryAllActive = 0;
inline constexpr int kCategoryWaiting = 1;
inline constexpr int kCategoryStopped = 2;
inline constexpr int kCategoryRunning = 3;
inline constexpr int kCategoryDeleted = 7;

// The fields of a task item that the list reads, taken at one moment.
struct TTaskRowFacts {
    int Id = -1;
    std::wstring Name;
    std::optional<TaskType> Type;  // none for a number of no kind
    int State = 1;  // 0 waiting, 1 stopped, 2 running
    int Progress = 0;
    std::int64_t NextRunTime = 0;
    std::int64_t LastRunTime = 0;
    bool Automatic = false;
    int SchedulerType = 0;
    int Enable = 1;
    int Deleted = 0;
    // The task is marked failed (its last run that ended failed), or the run whose entries
    // its log set holds logged an error.
    bool LastRunFailed = false;
    // The last run that ended was stopped: it made nothing, whatever came before it.
    bool LastRunStopped = false;

    bool operator==(const TTaskRowFacts&) const = default;
};

// Reads the item: State, Progress and NextRunTime as they are, the task under the table lock.
TTaskRowFacts RowFactsOf(const CTaskListItem& item);

// The picture beside the last run's time.
enum class TLastRunMark { None, Failed, Stopped };

// The seven cells of a row.
struct TTaskRowTexts {
    std::wstring Name;
    int Image = -1;  // the picture of the task's type
    std::wstring State;
    // A bar only while the task runs: a finished task's count means nothing.
    bool ShowProgress = false;
    int Progress = 0;
    std::wstring NextRun;
    std::wstring LastRun;
    TLastRunMark LastRunMark = TLastRunMark::None;
    std::wstring Type;
    std::wstring Recurrence;
};

TTaskRowTexts RowTextsOf(const TTaskRowFacts& facts);
std::wstring TaskStateText(const TTaskRowFacts& facts);
std::wstring TaskTypeText(std::optional<TaskType> type);
std::wstring RecurrenceText(const TTaskRowFacts& facts);
std::wstring NextRunText(const TTaskRowFacts& facts);
std::wstring LastRunText(const TTaskRowFacts& facts);

// The four counters over the rows the grid shows.
struct TTaskCounters {
    int Stopped = 0;
    int Running = 0;
    int Waiting = 0;
    int AutomaticStopped = 0;

    // What a row of this task adds.
    void Count(const TTaskRowFacts& facts);
    // The reverse of Count for the same facts (the facts the row was counted with).
    void Uncount(const TTaskRowFacts& facts);
    bool operator==(const TTaskCounters&) const = default;
};

// What the columns that are often empty show over the rows: a column that shows no time or bar
// keeps no room for one.
struct TShownColumns {
    bool Progress = false;            // a bar
    bool NextRunTime = false;         // a time
    bool NextRunBase = false;         // "Base on starting time"
    bool NextRunTermination = false;  // "Termination"
    bool LastRunTime = false;
    // The type and recurrence texts shown, each as a bit of the text's own (TextBit).
    std::uint32_t Types = 0;
    std::uint32_t Recurrences = 0;

    void Add(const TTaskRowFacts& facts);
    // The type and recurrence texts of the bits set, in no particular order.
    std::vector<std::wstring> TypeTexts() const;
    std::vector<std::wstring> RecurrenceTexts() const;
    bool operator==(const TShownColumns&) const = default;
};

// The widths of the list's columns in `client` pixels: each column wants a width (its longest
// text) and needs at least another (its title); `stretch` takes what is left, at least its own
// least. When the wanted widths do not fit, every other column gives up the same share of what
// it wants above its least; only when even the least widths do not fit does the sum pass the
// client (and the list scrolls).
std::vector<int> SharedColumnWidths(const std::vector<int>& wanted, const std::vector<int>& least, int stretch,
                                    int client);

// What the empty list says in place of rows: the first step while no task exists (none shows
// in the list of deleted tasks), else that the category holds none. Empty while rows show.
std::wstring EmptyListHint(bool gridHasRows, bool tableHasTasks, int category);

// The questions before tasks are removed or deleted for good, counting the tasks they name.
std::wstring RemoveSelectedQuestion(int count);
std::wstring RemoveCategoryQuestion(int count);
std::wstring DeleteForGoodQuestion(int count);

bool PassesCategoryFilter(const TTaskRowFacts& facts, int category);
// The title of the category in the panel's label; empty for a number that is no category.
std::wstring CategoryTitle(int category);

// What the enable rules look at.
struct TTaskListSelection {
    std::vector<TTaskRowFacts> Selected;  // in selection order
    bool HasCurrentRow = false;
    bool TableHasTasks = false;
    bool GridHasRows = false;
    TTaskCounters Counters;
    int Category = 0;
};

// The rules of the task commands (40102-40198) and of the panel's buttons (2041, 2475, 2476).
// False when the id has no rule here; `enabled` is then untouched.
bool TaskCommandEnabled(int id, const TTaskListSelection& selection, bool& enabled);

}  // namespace tw
