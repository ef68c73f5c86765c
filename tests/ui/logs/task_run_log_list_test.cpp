/*
 * Tests for CTaskRunLogList, which loads one task's run logs, tracks the run that is shown and
 * deletes or exports runs. The fixture adds three run logs one day (86400 s) apart, each ending in
 * an error line. It also sets the nightly log set's oldest run time to the first run, so the tests
 * can see that time move as runs are deleted. Each test builds a list for kNightly and checks it
 * against the index, the log files and the log set, which deletions must keep in step.
 */
#include "ui/main/logs/TaskRunLogList.h"

#include <cstdlib>
#include <ctime>

#include "core/program/TaskTable.h"
#include "stores/LogsFixture.h"

namespace tw::test {
namespace {

// Adds three runs in its SetUp and keeps their file tails so tests can check which files remain.
class TaskRunLogListTest : public LogsTest {
protected:
    void SetUp() override {
        LogsTest::SetUp();
        // Runs fall at kNovember9, +1 day and +2 days; a text starting with "!" becomes an error
        // entry, as the LogType check below shows.
        for (int i = 0; i < 3; ++i) tails_.push_back(AddRunLog(kNovember9 + i * 86400, {L"start", L"!failed"}));
        // Pins the oldest run time to the first run, so deleting run 0 must move it and deleting
        // the last run must not.
        WithTaskLogSet(kNightlySet, [](TTaskLogSet& set) { set.OldestRunTime = kNovember9; });
    }

    // Looks up a run by its position at SetUp, oldest first, and resolves its tail through
    // LogsPathOf before asking the file system.
    bool Exists(int run) const { return std::filesystem::exists(WideToPath(LogsPathOf(tails_[run]))); }

    // Tails returned by AddRunLog, in the order the runs were added.
    std::vector<std::wstring> tails_;
};

TEST_F(TaskRunLogListTest, OpensOnTheNewestRunWithItsEntries) {
    CTaskRunLogList list(kNightly);
    ASSERT_EQ(list.Count(), 3);
    // The list opens on the newest run, index Count() - 1 = 2.
    EXPECT_EQ(list.Shown(), 2);
    EXPECT_EQ(list.RunTime(2), kNovember9 + 2 * 86400);
    ASSERT_EQ(list.Entries().size(), 2u);
    EXPECT_EQ(list.Entries()[1].LogType, 1);
    // Show returns false for the run already shown and for an index past the end; it is true only
    // when the shown run changes.
    EXPECT_FALSE(list.Show(2));
    EXPECT_FALSE(list.Show(3));
    EXPECT_TRUE(list.Show(0));

    // A task id of -1 gives an empty list: nothing is shown (-1), there is no export name and
    // there is nothing to delete.
    CTaskRunLogList none(-1);
    EXPECT_EQ(none.Count(), 0);
    EXPECT_EQ(none.Shown(), -1);
    EXPECT_EQ(none.DefaultExportName(), L"");
    EXPECT_FALSE(none.DeleteShown());
}

// The task's last run, stopped by the user, is the one marked: older runs are not, nor is the
// stop while the task runs again, nor a list whose last run log went.
TEST_F(TaskRunLogListTest, OnlyTheLastRunIsMarkedStoppedAndOnlyWhenItWas) {
    // Changes the task under the task-table lock, as the list reads these fields when it is built.
    const auto set = [](std::int64_t lastRun, int stopped, int state) {
        const auto table = LockTaskTable();
        CTaskListItem* item = GetTaskListItem(kNightly);
        item->Task.LastRunTime = lastRun;
        item->Task.LastRunStopped = stopped;
        item->State = state;
    };
    const std::int64_t third = kNovember9 + 2 * 86400;
    const struct {
        const char* what;
        std::int64_t lastRun;
        int stopped;
        int state;
        std::vector<bool> marked;
    } cases[] = {
        {"the last run was stopped", third, 1, 1, {false, false, true}},
        {"its log began a second after its start", third - 1, 1, 1, {false, false, true}},
        {"the last run ended well", third, 0, 1, {false, false, false}},
        {"a run goes on now", third, 1, 2, {false, false, false}},
        {"the stopped run's log is gone", third + 86400, 1, 1, {false, false, false}},
    };
    // Each case builds a fresh list, so the marking is decided when the list is built from the
    // task's current fields.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        set(c.lastRun, c.stopped, c.state);
        // With third - 1 the last run time is one second before the newest log's time and the run
        // is still marked; with third + 86400 no log matches, so none is.
        const CTaskRunLogList list(kNightly);
        ASSERT_EQ(list.Count(), 3);
        for (int run = 0; run < 3; ++run) EXPECT_EQ(list.StoppedRun(run), c.marked[run]) << run;
        // An index past the end is never marked.
        EXPECT_FALSE(list.StoppedRun(3));
    }
}

// Each run is marked by how its log ends: a stop (whatever note follows it), an error, or none.
TEST_F(TaskRunLogListTest, EachRunIsMarkedByItsOutcome) {
    // The extra runs start a day after the fixture's newest, at +0 to +5 s, so they take indices 3
    // to 8.
    const std::int64_t fourth = kNovember9 + 3 * 86400;
    const struct {
        const char* what;
        std::vector<std::wstring> texts;
        TRunOutcome outcome;
        const wchar_t* mark;
    } cases[] = {
        {"finished", {L"Running...", L"Finished."}, TRunOutcome::Finished, L""},
        {"failed", {L"Running...", L"!Failed to back up: the connection was lost.", L"Deleted 0 files."},
         TRunOutcome::Failed, L"  Failed"},
        {"stopped, with a note after", {L"Running...", L"Stopped by the user.", L"The databases are partly restored."},
         TRunOutcome::Stopped, L"  Stopped"},
        {"stopped, as an earlier version wrote it", {L"Running...", L"User cancel."}, TRunOutcome::Stopped,
         L"  Stopped"},
        {"still running", {L"Running..."}, TRunOutcome::Open, L""},
        {"an empty log", {}, TRunOutcome::Open, L""},
    };
    // Each case's texts form one run log, in case order.
    for (std::size_t i = 0; i < std::size(cases); ++i) AddRunLog(fourth + static_cast<std::int64_t>(i), cases[i].texts);
    const CTaskRunLogList list(kNightly);
    ASSERT_EQ(list.Count(), 3 + static_cast<int>(std::size(cases)));
    EXPECT_EQ(list.Outcome(0), TRunOutcome::Failed) << "the fixture's runs end with an error";
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].what);
        const int run = 3 + static_cast<int>(i);
        EXPECT_EQ(list.Outcome(run), cases[i].outcome);
        // The item text is the run text plus the mark: two spaces and the outcome word for a stop
        // or failure, nothing for a finished or open run.
        EXPECT_EQ(list.ItemText(run), list.RunText(run) + cases[i].mark);
    }
}

// Deleting the newest run shows the run before it and leaves the oldest run time unchanged.
TEST_F(TaskRunLogListTest, DeletingTheLastShowsTheNewLast) {
    CTaskRunLogList list(kNightly);
    list.Show(2);
    ASSERT_TRUE(list.DeleteShown());
    EXPECT_EQ(list.Shown(), 1);
    EXPECT_EQ(GetTaskRunLogCount(kNightly), 2);
    EXPECT_FALSE(Exists(2));
    EXPECT_EQ(NightlySet().OldestRunTime, kNovember9);
}

// Deleting run 0 keeps index 0 shown, which now holds the former run 1; the oldest time and index
// entry 0 move to that run.
TEST_F(TaskRunLogListTest, DeletingTheFirstKeepsIndexZeroAndMovesTheOldestTime) {
    CTaskRunLogList list(kNightly);
    list.Show(0);
    ASSERT_TRUE(list.DeleteShown());
    EXPECT_EQ(list.Shown(), 0);
    EXPECT_EQ(list.RunTime(0), kNovember9 + 86400);
    EXPECT_EQ(NightlySet().OldestRunTime, kNovember9 + 86400);
    EXPECT_FALSE(Exists(0));
    EXPECT_TRUE(Exists(1));
    TLogIndexEntry first;
    ASSERT_EQ(ReadRunLogIndexEntry(kNightly, first, 0), 0);
    EXPECT_EQ(first.Tail_Path, tails_[1]);

    // After the last two deletions nothing is shown, the entries are empty, the oldest time falls
    // back to 0 and a further delete fails.
    ASSERT_TRUE(list.DeleteShown());
    ASSERT_TRUE(list.DeleteShown());
    EXPECT_EQ(list.Shown(), -1);
    EXPECT_TRUE(list.Entries().empty());
    EXPECT_EQ(NightlySet().OldestRunTime, 0);
    EXPECT_FALSE(list.DeleteShown());
}

// DeleteAll removes every run file, sets the index total to 0 and empties the list; a reload finds
// nothing.
TEST_F(TaskRunLogListTest, DeleteAllRemovesEveryFileAndEmptiesTheIndex) {
    CTaskRunLogList list(kNightly);
    ASSERT_TRUE(list.DeleteAll());
    for (int run = 0; run < 3; ++run) EXPECT_FALSE(Exists(run)) << run;
    EXPECT_EQ(ReadCountValue(L"Index", L"Total", LogsPathOf(NightlySet().IndexPath)), 0);
    EXPECT_EQ(list.Count(), 0);
    EXPECT_EQ(list.Shown(), -1);
    EXPECT_EQ(NightlySet().OldestRunTime, 0);
    list.Reload();
    EXPECT_EQ(list.Count(), 0);
}

// The export name holds the task name and the run time, with a slash in the name turned into "_".
TEST_F(TaskRunLogListTest, DefaultExportNameIsASafeFileName) {
    // The run time is formatted in the process's time zone, so TZ is pinned to UTC and restored
    // afterwards. The value is copied because setenv may overwrite the string getenv returned.
    const char* old = std::getenv("TZ");
    const std::string saved = old != nullptr ? old : "";
    ::setenv("TZ", "UTC", 1);
    ::tzset();
    CTaskRunLogList list(kNightly);
    list.Show(0);
    EXPECT_EQ(list.DefaultExportName(), L"Log of Nightly-2013-11-09_08-05-03.txt");
    {
        const auto lock = LockTaskTable();
        GetTaskListItem(kNightly)->Task.Name = L"a/b";
    }
    EXPECT_EQ(list.DefaultExportName(), L"Log of a_b-2013-11-09_08-05-03.txt");
    if (old != nullptr)
        ::setenv("TZ", saved.c_str(), 1);
    else
        ::unsetenv("TZ");
    ::tzset();

    // ExportShown returns 0 when it has written the shown run to the given file.
    const auto out = temp_.path() / "out.txt";
    EXPECT_EQ(list.ExportShown(PathToWide(out)), 0);
    EXPECT_GT(std::filesystem::file_size(out), 0u);
}

}  // namespace
}  // namespace tw::test
