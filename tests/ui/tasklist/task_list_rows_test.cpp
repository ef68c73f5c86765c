// The task list's rows, categories and command rules, without a display.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "core/text/TextHelpers.h"
#include "ui/main/tasklist/TaskListRows.h"

namespace tw {
namespace {

// A row of id 1 and task type 0, with a scheduler type of 2; callers change what a case needs.
// Going by the cases below, state 0 reads as waiting, 1 as stopped, 2 as running, and any other
// value as an error.
TTaskRowFacts Task(int state, bool automatic = false, std::int64_t lastRun = 0) {
    TTaskRowFacts facts;
    facts.Id = 1;
    facts.Name = L"Nightly";
    facts.Type = TaskTypeOf(0);
    facts.State = state;
    facts.Automatic = automatic;
    facts.LastRunTime = lastRun;
    facts.SchedulerType = 2;
    return facts;
}

// Each helper takes its facts by value and returns a changed copy, so they nest:
// Stopped(Failed(Task(1))).
TTaskRowFacts Failed(TTaskRowFacts facts) {
    facts.LastRunFailed = true;
    return facts;
}

TTaskRowFacts Stopped(TTaskRowFacts facts) {
    facts.LastRunStopped = true;
    return facts;
}

TTaskRowFacts Deleted(TTaskRowFacts facts) {
    facts.Deleted = 1;
    return facts;
}

// Over the cases, the first counter grows for state 1, the second for a running task, the third
// for a waiting one, and the fourth for an automatic task in state 1, deleted or not. A deleted
// task adds to no other counter.
TEST(TaskListRows, StateTextAndTheCounterEachRowAddsTo) {
    struct Case {
        const char* Name;
        TTaskRowFacts Facts;
        std::wstring Text;
        TTaskCounters Counted;
    };
    // A failed run reads "Failed" only for a manual task; an automatic one still reads "Stopped",
    // and a stop outranks a failure.
    const Case cases[] = {
        {"deleted stopped automatic", Deleted(Task(1, true)), L"Deleted", {0, 0, 0, 1}},
        {"deleted running", Deleted(Task(2)), L"Deleted", {}},
        {"waiting", Task(0, true), L"Waiting...", {0, 0, 1, 0}},
        {"automatic stopped", Task(1, true, 100), L"Stopped", {1, 0, 0, 1}},
        {"automatic never run", Task(1, true, 0), L"Stopped", {1, 0, 0, 1}},
        {"manual never run", Task(1, false, 0), L"Never run", {1, 0, 0, 0}},
        {"manual that ran", Task(1, false, 100), L"Finished", {1, 0, 0, 0}},
        {"manual whose run failed", Failed(Task(1, false, 100)), L"Failed", {1, 0, 0, 0}},
        {"automatic whose run failed", Failed(Task(1, true, 100)), L"Stopped", {1, 0, 0, 1}},
        {"manual whose run was stopped", Stopped(Task(1, false, 100)), L"Stopped", {1, 0, 0, 0}},
        {"manual stopped after a failure", Stopped(Failed(Task(1, false, 100))), L"Stopped", {1, 0, 0, 0}},
        {"running", Task(2), L"Running...", {0, 1, 0, 0}},
        {"unknown state", Task(5), L"Error", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(TaskStateText(c.Facts), c.Text);
        TTaskCounters counters;
        counters.Count(c.Facts);
        EXPECT_EQ(counters, c.Counted);
        // Uncount must undo Count exactly, so a row removed after being counted leaves every
        // counter at zero.
        counters.Uncount(c.Facts);
        EXPECT_EQ(counters, TTaskCounters{});
    }
}

// Scheduler type 1 with no next run reads "Base on starting time" only while automatic. A next run
// of 999999999 reads "Termination" even for a manual task.
TEST(TaskListRows, NextRunLastRunTypeAndRecurrenceTexts) {
    TTaskRowFacts facts = Task(0, true);
    facts.SchedulerType = 1;
    EXPECT_EQ(NextRunText(facts), L"Base on starting time");
    facts.Automatic = false;
    EXPECT_EQ(NextRunText(facts), L"");
    facts.NextRunTime = 999999999;
    EXPECT_EQ(NextRunText(facts), L"Termination");
    facts.NextRunTime = 1765700000;
    facts.LastRunTime = 1765600000;
    std::wstring next, last;
    // The expected times are formatted by FormatDisplayTime itself, so the test does not depend on
    // the time zone or the time format.
    FormatDisplayTime(next, facts.NextRunTime);
    FormatDisplayTime(last, facts.LastRunTime);
    const TTaskRowTexts texts = RowTextsOf(facts);
    EXPECT_EQ(texts.NextRun, next);
    EXPECT_EQ(texts.LastRun, last);
    // Task type 0 gives image 0; type 9, outside 0 to 6, gives -1.
    EXPECT_EQ(texts.Image, 0);
    facts.LastRunTime = 0;
    EXPECT_EQ(RowTextsOf(facts).LastRun, L"");

    // Any type outside 0 to 6, -1 included, reads "Unknown".
    const std::map<int, std::wstring> types{
        {0, L"Back up to SQL files"},
        {1, L"Back up to the other server"},
        {2, L"Back up to the other database"},
        {3, L"Restore from the backup files"},
        {4, L"Restore from the other server"},
        {5, L"Restore from the other database"},
        {6, L"Execute SQL script"},
        {7, L"Unknown"},
        {-1, L"Unknown"},
    };
    for (const auto& [type, text] : types) EXPECT_EQ(TaskTypeText(TaskTypeOf(type)), text) << type;
    facts.Type = TaskTypeOf(9);
    EXPECT_EQ(RowTextsOf(facts).Image, -1);

    // Automatic is false at this point, so the recurrence reads "Manually" whatever SchedulerType
    // holds. Once automatic, types 0 to 5 are named and all others read "Error".
    EXPECT_EQ(RecurrenceText(facts), L"Manually");
    facts.Automatic = true;
    const std::map<int, std::wstring> kinds{{0, L"No Recurrences"}, {1, L"Minutely"}, {2, L"Daily"}, {3, L"Weekly"},
                                            {4, L"Monthly"},        {5, L"Yearly"},   {6, L"Error"}, {-1, L"Error"}};
    for (const auto& [kind, text] : kinds) {
        facts.SchedulerType = kind;
        EXPECT_EQ(RecurrenceText(facts), text) << kind;
    }
}

// Progress shows only in state 2, even when a waiting task still holds 100. The next run stays for
// running and waiting tasks and goes for stopped and deleted ones. A failure or stop mark shows
// only outside a run, and a stop outranks a failure. A last run time of 0 shows no time and no
// mark, even with a failure flag.
TEST(TaskListRows, ARowShowsTheLastResultAndNoStaleProgressOrNextRun) {
    constexpr std::int64_t kLast = 1765600000;
    constexpr std::int64_t kNext = 1765700000;
    std::wstring last;
    FormatDisplayTime(last, kLast);
    // Every case gets some progress and a next run, so each case tests which of them the row
    // drops.
    const auto with = [&](TTaskRowFacts facts, int progress) {
        facts.Progress = progress;
        facts.NextRunTime = kNext;
        return facts;
    };
    struct Case {
        const char* Name;
        TTaskRowFacts Facts;
        bool Progress;
        bool NextRun;
        std::wstring LastRun;
        TLastRunMark Mark;
    };
    constexpr TLastRunMark kNone = TLastRunMark::None;
    constexpr TLastRunMark kFailed = TLastRunMark::Failed;
    constexpr TLastRunMark kStopped = TLastRunMark::Stopped;
    const Case cases[] = {
        {"running", with(Task(2, true, kLast), 40), true, true, last, kNone},
        {"running again after a failure", with(Failed(Task(2, true, kLast)), 40), true, true, last, kNone},
        {"running again after a stop", with(Stopped(Task(2, false, kLast)), 40), true, true, last, kNone},
        {"waiting after a failure", with(Failed(Task(0, true, kLast)), 0), false, true, last, kFailed},
        {"waiting after a success", with(Task(0, true, kLast), 100), false, true, last, kNone},
        {"waiting after a stopped run", with(Stopped(Task(0, true, kLast)), 0), false, true, last, kStopped},
        {"stopped keeps no next run", with(Task(1, true, kLast), 0), false, false, last, kNone},
        {"finished script that failed", with(Failed(Task(1, false, kLast)), 0), false, false, last, kFailed},
        {"script stopped by the user", with(Stopped(Task(1, false, kLast)), 0), false, false, last, kStopped},
        {"a stop after a failure shows the stop", with(Stopped(Failed(Task(1, false, kLast))), 0), false, false,
         last, kStopped},
        {"never ran", with(Failed(Task(0, true, 0)), 0), false, true, L"", kNone},
        {"deleted", with(Deleted(Task(1, true, kLast)), 0), false, false, last, kNone},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        const TTaskRowTexts texts = RowTextsOf(c.Facts);
        EXPECT_EQ(texts.ShowProgress, c.Progress);
        // Only whether a next run shows is checked here; its text is checked in the test above.
        EXPECT_EQ(texts.NextRun.empty(), !c.NextRun);
        EXPECT_EQ(texts.LastRun, c.LastRun);
        EXPECT_EQ(texts.LastRunMark, c.Mark);
    }
}

// The often empty columns keep room only for what a row shows: a bar while a task runs, a
// next run while a task waits, a last run once a task ran.
TEST(TaskListRows, ShownColumnsFollowWhatTheRowsShow) {
    constexpr std::int64_t kTime = 1765700000;
    const auto with = [](TTaskRowFacts facts, std::int64_t next) {
        facts.NextRunTime = next;
        return facts;
    };
    struct Case {
        const char* Name;
        std::vector<TTaskRowFacts> Rows;
        TShownColumns Shown;
    };
    // The expected flags in a fixed order, since the cases name them by position.
    const auto shown = [](bool progress, bool time, bool base, bool termination, bool last) {
        TShownColumns columns;
        columns.Progress = progress;
        columns.NextRunTime = time;
        columns.NextRunBase = base;
        columns.NextRunTermination = termination;
        columns.LastRunTime = last;
        return columns;
    };
    // A waiting task with a next run of 0 turns on the base column and not the time column, and
    // 999999999 turns on the termination column. A stopped task with a next run turns on only the
    // last run column.
    const Case cases[] = {
        {"no rows", {}, shown(false, false, false, false, false)},
        {"stopped tasks that never ran", {Task(1), Task(1, true)}, shown(false, false, false, false, false)},
        {"a stopped task keeps no next run", {with(Task(1, true, kTime), kTime)}, shown(false, false, false, false, true)},
        {"a waiting task", {with(Task(0, true), kTime)}, shown(false, true, false, false, false)},
        {"a minutely task before its first wake", {with(Task(0, true), 0)}, shown(false, false, true, false, false)},
        {"a schedule that ended", {with(Task(0, true), 999999999)}, shown(false, false, false, true, false)},
        {"a run", {with(Task(2, false, kTime), 0)}, shown(true, false, false, false, true)},
        {"a deleted one shows nothing", {with(Deleted(Task(2, true)), kTime)}, shown(false, false, false, false, false)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        TShownColumns columns;
        for (const TTaskRowFacts& row : c.Rows) columns.Add(row);
        // Zeroed so that the comparison covers only the flags; the type and recurrence texts are
        // checked below.
        columns.Types = columns.Recurrences = 0;
        EXPECT_EQ(columns, c.Shown);
    }

    // The type and recurrence columns want the texts their rows show.
    TShownColumns texts;
    EXPECT_TRUE(texts.TypeTexts().empty());
    TTaskRowFacts script = Task(1);
    script.Type = TaskTypeOf(6);
    TTaskRowFacts odd = Task(1, true);
    odd.Type = TaskTypeOf(42);
    odd.SchedulerType = 9;
    // The two type-0 rows give one text between them, so duplicates collapse. Type 42 reads
    // "Unknown". The manual rows read "Manually", Task(0, true) with its scheduler type of 2 reads
    // "Daily", and the odd row with scheduler type 9 reads "Error".
    for (const TTaskRowFacts& row : {Task(1), Task(0, true), script, odd}) texts.Add(row);
    std::vector<std::wstring> types = texts.TypeTexts();
    // Sorted so that only which texts come back is checked, not their order.
    std::sort(types.begin(), types.end());
    EXPECT_EQ(types, (std::vector<std::wstring>{L"Back up to SQL files", L"Execute SQL script", L"Unknown"}));
    std::vector<std::wstring> kinds = texts.RecurrenceTexts();
    std::sort(kinds.begin(), kinds.end());
    EXPECT_EQ(kinds, (std::vector<std::wstring>{L"Daily", L"Error", L"Manually"}));
}

// The questions name how many tasks they act on, one task in the singular.
TEST(TaskListRows, RemoveQuestionsCountTheTasks) {
    // Above one, the question names the number and uses plurals; at one, it names no number and
    // uses the singular.
    EXPECT_EQ(RemoveSelectedQuestion(500),
              L"Do you want to remove the 500 selected tasks now?\n\nIf Yes, the tasks will be stopped.\n\nYou can "
              L"find them in Deleted Tasks later.");
    EXPECT_EQ(RemoveSelectedQuestion(1),
              L"Do you want to remove the selected task now?\n\nIf Yes, the task will be stopped.\n\nYou can find "
              L"it in Deleted Tasks later.");
    EXPECT_EQ(RemoveCategoryQuestion(12),
              L"Do you want to remove all 12 tasks in the current category now?\n\nIf Yes, these tasks will be "
              L"stopped.\n\nYou can find them in Deleted Tasks later.");
    EXPECT_NE(RemoveCategoryQuestion(1).find(L"remove the task in the current category now?"), std::wstring::npos);
    EXPECT_EQ(DeleteForGoodQuestion(3),
              L"Do you want to permanently delete the 3 selected tasks?\n\nThe deleted tasks can not be restored.");
    EXPECT_EQ(DeleteForGoodQuestion(1),
              L"Do you want to permanently delete the selected task?\n\nThe deleted task can not be restored.");
}

// Each category from -1 to 8 is tried. Category 0 admits every enabled task that is not deleted.
// Categories 1 to 3 go by state, 4 to 6 by kind of task, and 7 by deletion. A disabled task passes
// no category, not even category 7.
TEST(TaskListRows, CategoriesAdmitTheirTasksOnly) {
    // Columns: categories 0 to 7, then an unknown one.
    struct Case {
        const char* Name;
        TTaskRowFacts Facts;
        std::vector<int> Admitted;
    };
    TTaskRowFacts restore = Task(1);
    restore.Type = TaskTypeOf(4);
    TTaskRowFacts script = Task(0);
    script.Type = TaskTypeOf(6);
    TTaskRowFacts disabled = Task(1);
    disabled.Enable = 0;
    const Case cases[] = {
        {"stopped backup", Task(1), {0, 2, 4}},
        {"waiting script", script, {0, 1, 6}},
        {"running backup", Task(2), {0, 3, 4}},
        {"stopped restore", restore, {0, 2, 5}},
        {"deleted", Deleted(Task(1)), {7}},
        {"disabled", disabled, {}},
        {"disabled and deleted", Deleted(disabled), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        std::vector<int> admitted;
        for (int category = -1; category <= 8; ++category)
            if (PassesCategoryFilter(c.Facts, category)) admitted.push_back(category);
        EXPECT_EQ(admitted, c.Admitted);
    }
    EXPECT_EQ(CategoryTitle(1), L"Waiting Tasks");
    EXPECT_EQ(CategoryTitle(7), L"Deleted Tasks");
    EXPECT_EQ(CategoryTitle(8), L"");
}

// Collects the rule of every id from 40100 to 40199 that has one, plus three ids that must each
// have one. at() on an id without a rule throws, and GoogleTest reports that as a failure.
std::map<int, bool> Rules(const TTaskListSelection& selection) {
    std::map<int, bool> rules;
    for (int id = 40100; id <= 40199; ++id) {
        bool enabled = false;
        if (TaskCommandEnabled(id, selection, enabled)) rules[id] = enabled;
    }
    for (const int id : {2041, 2475, 2476}) {
        bool enabled = false;
        EXPECT_TRUE(TaskCommandEnabled(id, selection, enabled));
        rules[id] = enabled;
    }
    return rules;
}

// A current row exists exactly when something is selected, and the counters are counted from the
// selected rows, so they agree with them.
TTaskListSelection Selecting(std::vector<TTaskRowFacts> selected, int category = 0) {
    TTaskListSelection selection;
    selection.HasCurrentRow = !selected.empty();
    selection.Selected = std::move(selected);
    selection.TableHasTasks = true;
    selection.GridHasRows = true;
    selection.Category = category;
    for (const TTaskRowFacts& facts : selection.Selected) selection.Counters.Count(facts);
    return selection;
}

TEST(TaskListRules, AMixedSelectionEnablesStartStopAndRun) {
    // A stopped manual task and a running automatic one: start needs some stopped and some
    // automatic task, not the same one.
    const auto rules = Rules(Selecting({Task(1, false, 100), Task(2, true)}));
    EXPECT_TRUE(rules.at(40122));
    EXPECT_TRUE(rules.at(40123));
    EXPECT_TRUE(rules.at(40124));
    EXPECT_FALSE(rules.at(40103)) << "edit takes one task";
    EXPECT_FALSE(rules.at(40114));
    EXPECT_TRUE(rules.at(40104));
    EXPECT_TRUE(rules.at(40107));
    EXPECT_FALSE(rules.at(40197));
    // 40126 follows the counters: it is on only when a selected task is both stopped and
    // automatic, as in the stoppedAutomatic case below.
    EXPECT_FALSE(rules.at(40126)) << "no stopped automatic task in the category";
    EXPECT_TRUE(rules.at(40127));
    EXPECT_TRUE(rules.at(40128));

    // One stopped manual task turns 40122 and 40123 off; 40103 is on because exactly one task is
    // selected.
    const auto manualOnly = Rules(Selecting({Task(1, false)}));
    EXPECT_FALSE(manualOnly.at(40122));
    EXPECT_FALSE(manualOnly.at(40123));
    EXPECT_TRUE(manualOnly.at(40124));
    EXPECT_TRUE(manualOnly.at(40103));

    const auto running = Rules(Selecting({Task(2, true)}));
    EXPECT_FALSE(running.at(40122));
    EXPECT_FALSE(running.at(40124));
    EXPECT_TRUE(running.at(40123));

    const auto stoppedAutomatic = Rules(Selecting({Task(1, true)}));
    EXPECT_TRUE(stoppedAutomatic.at(40122));
    EXPECT_TRUE(stoppedAutomatic.at(40126));
}

TEST(TaskListRules, ACursorRowWithoutSelectionEnablesNoTaskCommand) {
    // Selecting({}) sets no current row, so the row is set here by hand: a cursor row alone turns
    // no command on that acts on selected tasks.
    TTaskListSelection cursorOnly = Selecting({});
    cursorOnly.HasCurrentRow = true;
    const auto rules = Rules(cursorOnly);
    for (const int id : {40103, 40104, 40107, 40111, 40114, 40122, 40123, 40124}) EXPECT_FALSE(rules.at(id)) << id;
    EXPECT_TRUE(rules.at(40102));
    EXPECT_TRUE(rules.at(40105));
    cursorOnly.Category = kCategoryDeleted;
    for (const int id : {40197, 40198, 2475, 2476}) EXPECT_FALSE(Rules(cursorOnly).at(id)) << id;
}

// 40111 needs exactly one task of type 0 outside the deleted category.
TEST(TaskListRules, HistoryOnlyForOneBackupToFilesTaskOutsideTheDeletedTasks) {
    TTaskRowFacts restore = Task(1);
    restore.Type = TaskTypeOf(3);
    EXPECT_TRUE(Rules(Selecting({Task(1)})).at(40111));
    EXPECT_FALSE(Rules(Selecting({restore})).at(40111));
    EXPECT_FALSE(Rules(Selecting({Task(1), Task(1)})).at(40111));
    EXPECT_FALSE(Rules(Selecting({Deleted(Task(1))}, kCategoryDeleted)).at(40111));
}

TEST(TaskListRules, TheDeletedTasksLeaveNewSaveLoadRestoreAndPurge) {
    // In the deleted category, only the ids in `expected` are on, and every other id that has a
    // rule is off.
    const auto rules = Rules(Selecting({Deleted(Task(1, true))}, kCategoryDeleted));
    for (const auto& [id, enabled] : rules) {
        const bool expected = id == 40102 || id == 40118 || id == 40119 || id == 40197 || id == 40198 || id == 2041 ||
                              id == 2475 || id == 2476;
        EXPECT_EQ(enabled, expected) << id;
    }
    // Nothing current: restore and purge wait for a row.
    TTaskListSelection none = Selecting({}, kCategoryDeleted);
    EXPECT_FALSE(Rules(none).at(40197));
    EXPECT_FALSE(Rules(none).at(2476));
    // With an empty table 40118 goes off while 40119 stays on.
    none.TableHasTasks = false;
    EXPECT_FALSE(Rules(none).at(40118));
    EXPECT_TRUE(Rules(none).at(40119));
    bool enabled = true;
    // 40132 has no rule, so the call returns false and leaves `enabled` at true.
    EXPECT_FALSE(TaskCommandEnabled(40132, none, enabled));
    EXPECT_TRUE(enabled) << "an id without a rule is left as it is";
}

}  // namespace
}  // namespace tw

namespace {

// The columns share the list's width: the name takes what is left; a narrow list takes the same
// share from every other column down to its title, and only below that does it scroll.
TEST(TaskListRows, ColumnsShareTheWidthDownToTheirTitles) {
    // Traced for column 0, which takes what is left: the others want 80 + 200 + 300 = 580, so a
    // client of 1000 leaves 420 for it. At 560, once column 0 is at its least width of 150, 170 is
    // left above the others' least widths, half of their 340 above the least, so each gets half:
    // 40 + 20, 100 + 50, 100 + 100.
    const std::vector<int> wanted{100, 80, 200, 300};
    const std::vector<int> least{150, 40, 100, 100};
    const struct {
        const char* what;
        int client;
        std::vector<int> widths;
    } cases[] = {
        {"room to spare: the name takes it", 1000, {420, 80, 200, 300}},
        {"just room", 730, {150, 80, 200, 300}},
        {"half of what is above the least", 150 + 240 + 170, {150, 60, 150, 200}},
        {"only the least widths", 390, {150, 40, 100, 100}},
        {"narrower still: the sum passes the client", 300, {150, 40, 100, 100}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<int> widths = tw::SharedColumnWidths(wanted, least, 0, c.client);
        EXPECT_EQ(widths, c.widths);
        int sum = 0;
        for (const int width : widths) sum += width;
        // Below 390, the sum of the least widths, the columns stay at those widths and no longer
        // fill the client.
        if (c.client >= 390) {
            EXPECT_EQ(sum, c.client);
        }
    }
    // A column that wants less than its title keeps what it wants.
    EXPECT_EQ(tw::SharedColumnWidths({10, 30, 500}, {10, 60, 100}, 0, 200), (std::vector<int>{10, 30, 160}));
}

}  // namespace
