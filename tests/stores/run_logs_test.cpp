/*
 * Tests the per-task run logs. Each test starts from a fixture that registers task 12 with log set
 * 40, creates the task's folder under Logs and creates an empty run index there. The tests then
 * drive run starts, appends, retention, reloads, export and index edits through the store
 * functions. They check both the files on disk and the shared g_TaskLogSets list that those calls
 * update. Any direct touch of that list in a test holds g_TaskLogSetsLock.
 */
#include "stores/RunLogs.h"

#include <thread>

#include "StoresFixture.h"
#include "core/text/TextHelpers.h"
#include "platform/TextCodec.h"
#include "stores/StorePaths.h"
#include "stores/TaskFolderNames.h"

namespace tw::test {
namespace {

// These IDs tie the task list item, the log set and every built entry together; the task ID also
// appears as the "12-" prefix of each run file name.
constexpr int kTaskId = 12;
constexpr int kSetId = 40;

class RunLogsTest : public StoresTest {
protected:
    // The task and its set must carry the same LogPath, and the set's IndexPath is logs.index
    // inside that folder. The index can only be created after the folder exists.
    void SetUp() override {
        StoresTest::SetUp();
        CTaskListItem item;
        item.Task.ID = kTaskId;
        item.Task.LogPath = TaskFolderNameForId(kTaskId) + L"\\";
        item.LogSetId = kSetId;
        ASSERT_NE(AddTaskListItem(item), nullptr);
        TTaskLogSet set;
        set.Id = kSetId;
        set.LogPath = item.Task.LogPath;
        set.IndexPath = set.LogPath + L"logs.index";
        {
            // The set list is shared with the store functions, so it is changed only while holding
            // its lock.
            const std::lock_guard lock(g_TaskLogSetsLock);
            g_TaskLogSets.push_back(set);
        }
        std::filesystem::create_directories(TaskFolder());
        ASSERT_EQ(CreateRunLogIndex(LogsPathOf(set.IndexPath)), 0);
    }

    // Where the task's run logs land on disk: the test data's Logs folder plus the encoded folder
    // name for task 12.
    std::filesystem::path TaskFolder() const { return Data("Logs") / WideToPath(TaskFolderNameForId(kTaskId)); }

    // Looks the set up again on every call, so a test sees what the last store call left rather
    // than an earlier copy.
    static TTaskLogSet Set() { return GetTaskLogSet(FindTaskLogSet(kSetId)); }

    // Builds an entry for log set 40; taskId lets a test make an entry of another task, and date
    // defaults to a fixed epoch second.
    static TLogEntry Line(const std::wstring& text, int type = 0, int taskId = kTaskId,
                          std::int64_t date = 1700000000) {
        TLogEntry entry;
        entry.LogID = kSetId;
        entry.CurrentTaskID = taskId;
        entry.LogType = type;
        entry.LogInformation = text;
        entry.Date = date;
        return entry;
    }

    // Loads a run log and keeps only the texts, in file order; a non-zero load result is recorded
    // as a failure of the calling test without stopping it.
    static std::vector<std::wstring> Texts(const std::wstring& relative) {
        std::vector<TLogEntry> entries;
        EXPECT_EQ(LoadRunLogEntries(entries, relative), 0);
        std::vector<std::wstring> texts;
        for (const auto& e : entries) texts.push_back(e.LogInformation);
        return texts;
    }

    // Counts only .log files, so the logs.index kept in the same folder is left out.
    static int LogFileCount(const std::filesystem::path& folder) {
        int n = 0;
        for (const auto& entry : std::filesystem::directory_iterator(folder)) n += entry.path().extension() == ".log";
        return n;
    }
};

// One StartRunLog records the new file in the set, in the index entry at position 0 (the only run)
// and in the task record, and the file starts with no entries. A set ID with no registered set
// returns -1.
TEST_F(RunLogsTest, StartNamesTheFileAfterTaskAndLocalTimeAndListsIt) {
    ASSERT_EQ(StartRunLog(kSetId, kTaskId), 0);
    const TTaskLogSet set = Set();
    // Run files are named after the task ID, so task 12 gives names beginning with the folder, a
    // backslash and "12-".
    const std::wstring prefix = TaskFolderNameForId(kTaskId) + L"\\12-";
    EXPECT_EQ(set.LogFileName.rfind(prefix, 0), 0u) << set.LogFileName;
    EXPECT_NE(set.OldestRunTime, 0);
    EXPECT_EQ(GetTaskRunLogCount(kTaskId), 1);
    TLogIndexEntry newest;
    ASSERT_EQ(ReadRunLogIndexEntry(kTaskId, newest, 0), 0);
    EXPECT_EQ(newest.Tail_Path, set.LogFileName);
    // The index keeps the run time as decimal text, which must match the set's OldestRunTime while
    // there is a single run.
    EXPECT_EQ(std::to_wstring(set.OldestRunTime), newest.Run_Time);
    EXPECT_EQ(GetRunLogEntryCount(set.LogFileName), 0);
    TTask task;
    ASSERT_TRUE(CopyTaskRecord(kTaskId, task));
    EXPECT_EQ(task.LogFileName, set.LogFileName);
    EXPECT_EQ(StartRunLog(kSetId + 1, kTaskId), -1);
}

// With retention by run count (DeleteLogMethod 2), starting keep+1 runs must leave exactly keep
// files and keep index entries. The first-started run is the one dropped and the last is kept. The
// case of 30 covers many runs in quick succession; the case of 1 covers the smallest limit.
TEST_F(RunLogsTest, KeepNewestRunLogs) {
    for (const int keep : {30, 1}) {
        SetUp();  // a fresh data folder and task for each case
        TOptions options;
        options.DeleteLogMethod = 2;
        options.DeleteLogNumberByTimes = keep;
        ReplaceOptions(options);
        std::vector<std::wstring> started;
        // Runs in the same second get distinct files, so every run keeps its own log.
        for (int run = 0; run < keep + 1; ++run) {
            // BeginRunLog is expected to return 1 for each run started here, unlike StartRunLog's
            // 0.
            ASSERT_EQ(BeginRunLog(kSetId, kTaskId), 1);
            started.push_back(Set().LogFileName);
        }
        EXPECT_EQ(GetTaskRunLogCount(kTaskId), keep);
        EXPECT_EQ(LogFileCount(TaskFolder()), keep);
        EXPECT_FALSE(std::filesystem::exists(WideToPath(LogsPathOf(started.front()))));
        EXPECT_TRUE(std::filesystem::exists(WideToPath(LogsPathOf(started.back()))));
        TLogIndexEntry oldest;
        ASSERT_EQ(ReadOldestRunLogIndexEntry(Set(), oldest), 0);
        // After one run is dropped, the oldest left is the second one started; for a limit of 1 it
        // is also the newest.
        EXPECT_EQ(oldest.Tail_Path, started[1]);
        TearDown();
    }
}

// Appends go to the set's current file, and numbering continues from the first batch's Log0 to
// Log4 with Log5 to Log7. An entry of task 99 is skipped without failing its batch. A batch
// holding an entry of another set ID (777) returns -1, and so does an empty batch, and neither
// changes the count.
TEST_F(RunLogsTest, AppendContinuesNumberingAndSkipsOtherTasks) {
    ASSERT_EQ(StartRunLog(kSetId, kTaskId), 0);
    ASSERT_EQ(AppendRunLogEntries({Line(L"0"), Line(L"1"), Line(L"2"), Line(L"3"), Line(L"4")}, kTaskId), 0);
    const std::wstring file = Set().LogFileName;
    ASSERT_EQ(GetRunLogEntryCount(file), 5);
    // The type-1 entry is still written; only the entry of another task is left out, which is why
    // the count goes from 5 to 8.
    ASSERT_EQ(AppendRunLogEntries({Line(L"5"), Line(L"other", 0, 99), Line(L"6", 1), Line(L"7")}, kTaskId), 0);
    EXPECT_EQ(GetRunLogEntryCount(file), 8);
    const std::wstring xml = StoreXml(LogsPathOf(file), L"Log_File");
    for (const wchar_t* tag : {L"<Log5>", L"<Log6>", L"<Log7>"}) EXPECT_NE(xml.find(tag), std::wstring::npos) << tag;
    EXPECT_EQ(xml.find(L"other"), std::wstring::npos);
    EXPECT_EQ(Texts(file), (std::vector<std::wstring>{L"0", L"1", L"2", L"3", L"4", L"5", L"6", L"7"}));
    // The in-memory set mirrors the file's eight entries.
    EXPECT_EQ(Set().Entries.size(), 8u);

    TLogEntry stranger = Line(L"x");
    stranger.LogID = 777;
    EXPECT_EQ(AppendRunLogEntries({stranger}, kTaskId), -1);
    EXPECT_EQ(AppendRunLogEntries({}, kTaskId), -1);
    EXPECT_EQ(GetRunLogEntryCount(file), 8);
}

// When the current file has vanished, the next append makes a new file instead of failing. That
// new file becomes the second run in the index, at position 1.
TEST_F(RunLogsTest, ADeletedCurrentFileGetsANewOne) {
    ASSERT_EQ(StartRunLog(kSetId, kTaskId), 0);
    const std::wstring first = Set().LogFileName;
    std::filesystem::remove(WideToPath(LogsPathOf(first)));
    ASSERT_EQ(AppendRunLogEntries({Line(L"after")}, kTaskId), 0);
    const std::wstring second = Set().LogFileName;
    EXPECT_NE(second, first);
    EXPECT_EQ(Texts(second), std::vector<std::wstring>{L"after"});
    EXPECT_EQ(GetTaskRunLogCount(kTaskId), 2);
    TLogIndexEntry newest;
    ASSERT_EQ(ReadRunLogIndexEntry(kTaskId, newest, 1), 0);
    EXPECT_EQ(newest.Tail_Path, second);
}

// 5000000000 is past the 32-bit signed range, so the date must travel as a 64-bit value. Date and
// type come back from the file, while LogID and CurrentTaskID read back as 0.
TEST_F(RunLogsTest, TimesBeyond2038SurviveTheRoundTrip) {
    ASSERT_EQ(StartRunLog(kSetId, kTaskId), 0);
    const std::int64_t late = 5000000000LL;
    ASSERT_EQ(AppendRunLogEntries({Line(L"late", 1, kTaskId, late)}, kTaskId), 0);
    std::vector<TLogEntry> entries;
    ASSERT_EQ(LoadRunLogEntries(entries, Set().LogFileName), 0);
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].Date, late);
    EXPECT_EQ(entries[0].LogType, 1);
    EXPECT_EQ(entries[0].LogID, 0);
    EXPECT_EQ(entries[0].CurrentTaskID, 0);
}

// The hand-built file's Total claims 1000000 entries, and its entries are Log0, Log1 and then
// Log7. Export must write exactly three lines, ending at the last stored entry. Type 1 is labelled
// Error Info, type 0 General Info, and type 2 has no label. Each line is the bracketed time, tabs
// and the text, ending in CRLF, and the whole file is UTF-16LE.
TEST_F(RunLogsTest, ExportWritesUtf16LinesAndEndsAtTheLastEntry) {
    const std::wstring tail = TaskFolderNameForId(kTaskId) + L"\\manual.log";
    WriteStore(LogsPathOf(tail), L"Log_File", [](CEncryptedXmlDocument& doc) {
        doc.AddChildAndEnter(L"Count");
        doc.AddChild(L"Total", L"1000000");  // claims far more than it holds
        int n = 0;
        for (const wchar_t* type : {L"1", L"0", L"2"}) {
            doc.MoveToRoot(1);
            doc.AddChildAndEnter(L"Log" + std::to_wstring(n == 2 ? 7 : n));  // a gap before the last
            doc.AddChild(L"Time", L"1700000000");
            doc.AddChild(L"Type", type);
            doc.AddChild(L"Info", L"info\u4e2d" + std::to_wstring(n++));
        }
    });
    const std::filesystem::path out = temp_.path() / "log.txt";
    ASSERT_EQ(ExportRunLogToText(tail, PathToWide(out)), 0);
    const std::wstring text = Utf16LeToWide(ReadFileBytes(out));
    std::wstring when;
    // The expected time comes from the same display formatting, so the check holds in any local
    // time zone.
    FormatDisplayTime(when, 1700000000);
    EXPECT_EQ(text, L"[" + when + L"]\t\tError Info\t\tinfo\u4e2d0\r\n" + L"[" + when +
                        L"]\t\tGeneral Info\t\tinfo\u4e2d1\r\n" + L"[" + when + L"]\t\tinfo\u4e2d2\r\n");
    // A source file that doesn't exist makes export return -1.
    EXPECT_EQ(ExportRunLogToText(L"missing.log", PathToWide(out)), -1);
}

// Covers a task that has never run. Its count is 0, and a missing index reads as a total of 0.
// Position -1 returns 0 and resets the entry to empty, while position 0 and an unknown task both
// fail. Loading an empty name fails and still clears the vector. Reload returns 1 for the known
// task and leaves its set empty, and 0 for an unknown task.
TEST_F(RunLogsTest, ATaskWithoutRuns) {
    EXPECT_EQ(GetTaskRunLogCount(kTaskId), 0);
    EXPECT_EQ(ReadLogFileTotal(DataW("Logs/none.index"), L"Index"), 0);
    // Filled with values so the next checks can see the call reset it to empty.
    TLogIndexEntry entry{L"x", L"y"};
    EXPECT_EQ(ReadRunLogIndexEntry(kTaskId, entry, -1), 0);
    EXPECT_EQ(entry, TLogIndexEntry{});
    EXPECT_EQ(ReadRunLogIndexEntry(kTaskId, entry, 0), -1);
    EXPECT_EQ(ReadRunLogIndexEntry(kTaskId + 1, entry, -1), -1);
    std::vector<TLogEntry> entries{Line(L"stale")};
    EXPECT_NE(LoadRunLogEntries(entries, L""), 0);
    EXPECT_TRUE(entries.empty());
    EXPECT_EQ(ReloadTaskLogEntries(kTaskId), 1);
    EXPECT_EQ(Set().LogFileName, L"");
    EXPECT_TRUE(Set().Entries.empty());
    EXPECT_EQ(ReloadTaskLogEntries(kTaskId + 1), 0);
}

// Clearing the set's name and entries by hand leaves reload to work from the files alone. It must
// pick the later run's file and its two entries, not the first run's.
TEST_F(RunLogsTest, ReloadTakesTheNewestRunLog) {
    ASSERT_EQ(StartRunLog(kSetId, kTaskId), 0);
    ASSERT_EQ(AppendRunLogEntries({Line(L"old")}, kTaskId), 0);
    ASSERT_EQ(StartRunLog(kSetId, kTaskId), 0);
    const std::wstring newest = Set().LogFileName;
    ASSERT_EQ(AppendRunLogEntries({Line(L"new1"), Line(L"new2")}, kTaskId), 0);
    {
        const std::lock_guard lock(g_TaskLogSetsLock);
        g_TaskLogSets[0].Entries.clear();
        g_TaskLogSets[0].LogFileName.clear();
    }
    ASSERT_EQ(ReloadTaskLogEntries(kTaskId), 1);
    EXPECT_EQ(Set().LogFileName, newest);
    ASSERT_EQ(Set().Entries.size(), 2u);
    EXPECT_EQ(Set().Entries[1].LogInformation, L"new2");
}

// Four runs fill positions 0 to 3, and deleting 2 and 0 in one call, given out of order, leaves 1
// and 3. Positions 5 and -1 are refused and change nothing. Removing the oldest then drops
// position 1, so the run left is the one read at position 3.
TEST_F(RunLogsTest, IndexEditsKeepTheCountRight) {
    for (int run = 0; run < 4; ++run) ASSERT_EQ(StartRunLog(kSetId, kTaskId), 0);
    TLogIndexEntry third;
    ASSERT_EQ(ReadRunLogIndexEntry(kTaskId, third, 3), 0);
    ASSERT_EQ(DeleteRunLogIndexEntries(kTaskId, {2, 0}), 0);
    EXPECT_EQ(GetTaskRunLogCount(kTaskId), 2);
    EXPECT_NE(DeleteRunLogIndexEntry(kTaskId, 5), 0);
    EXPECT_NE(DeleteRunLogIndexEntry(kTaskId, -1), 0);
    EXPECT_EQ(GetTaskRunLogCount(kTaskId), 2);
    ASSERT_EQ(RemoveOldestRunLogIndexEntry(Set()), 0);
    TLogIndexEntry left;
    ASSERT_EQ(ReadOldestRunLogIndexEntry(Set(), left), 0);
    EXPECT_EQ(left, third);
    EXPECT_EQ(GetLogSetRunLogCount(Set()), 1);
}

// InitTaskLogSet gives the set the next free ID, clears the task's LogFileName here, and derives
// IndexPath from the task folder. It also creates that index on disk. With one index entry whose
// run time is 3000000000, above the 32-bit signed maximum, a second init returns 0 and takes that
// time as OldestRunTime.
TEST_F(RunLogsTest, InitCompletesASetFromTheTask) {
    TTask task;
    task.ID = 3;
    task.LogPath = TaskFolderNameForId(3) + L"\\";
    task.LogFileName = task.LogPath + L"gone.log";
    TTaskLogSet set;
    TLogIndexEntry scratch;
    const int nextId = g_NextLogSetId;
    EXPECT_EQ(InitTaskLogSet(set, scratch, task), -1);  // an empty index has no oldest run
    EXPECT_EQ(set.Id, nextId);
    EXPECT_EQ(task.LogFileName, L"");
    EXPECT_EQ(set.IndexPath, task.LogPath + L"logs.index");
    EXPECT_TRUE(std::filesystem::exists(Data("Logs") / WideToPath(TaskFolderNameForId(3)) / "logs.index"));

    AddRunLogIndexEntry(task.LogPath + L"a.log", L"3000000000", LogsPathOf(set.IndexPath));
    TTaskLogSet again;
    EXPECT_EQ(InitTaskLogSet(again, scratch, task), 0);
    EXPECT_EQ(again.OldestRunTime, 3000000000LL);
}

// Paths that climb out of the task folder with ".." must never be deleted, opened or exported.
// Retention still trims the index to one run, yet the outside file keeps its bytes. An append
// under such a current name starts a fresh log instead. An absolute path maps to an empty logs
// path, and exporting such a name fails.
TEST_F(RunLogsTest, StoredPathsNeverLeadOutOfTheLogsFolder) {
    const std::filesystem::path victim = temp_.path() / "victim.log";
    WriteFileBytes(victim, "keep me");
    // An index that names a file outside the task's folder, and retention that would delete it.
    AddRunLogIndexEntry(L"..\\..\\victim.log", L"1", LogsPathOf(Set().IndexPath));
    AddRunLogIndexEntry(L"..\\..\\victim.log", L"2", LogsPathOf(Set().IndexPath));
    TOptions options;
    options.DeleteLogMethod = 2;
    options.DeleteLogNumberByTimes = 1;
    ReplaceOptions(options);
    ASSERT_EQ(BeginRunLog(kSetId, kTaskId), 1);
    EXPECT_EQ(ReadFileBytes(victim), "keep me");
    EXPECT_EQ(GetTaskRunLogCount(kTaskId), 1);

    // A current run-log name that leads outside is never opened: the entries start a new log.
    {
        const std::lock_guard lock(g_TaskLogSetsLock);
        g_TaskLogSets[0].LogFileName = L"..\\..\\victim.log";
    }
    ASSERT_EQ(AppendRunLogEntries({Line(L"safe")}, kTaskId), 0);
    EXPECT_EQ(ReadFileBytes(victim), "keep me");
    EXPECT_EQ(Texts(Set().LogFileName), std::vector<std::wstring>{L"safe"});
    EXPECT_EQ(LogsPathOf(L"/etc/passwd"), L"");
    EXPECT_NE(ExportRunLogToText(L"..\\..\\victim.log", PathToWide(temp_.path() / "o.txt")), 0);
}

// A writer thread appends 150 two-entry batches while the main thread starts 15 more runs and
// reads the set. However the batches spread over the 16 runs, their entries must add up to 300, so
// no batch is lost when the current file changes.
TEST_F(RunLogsTest, ConcurrentAppendsAndRunStartsLoseNoEntry) {
    ASSERT_EQ(StartRunLog(kSetId, kTaskId), 0);
    constexpr int kBatches = 150;
    std::thread writer([] {
        for (int i = 0; i < kBatches; ++i) AppendRunLogEntries({Line(L"a" + std::to_wstring(i)), Line(L"b")}, kTaskId);
    });
    for (int run = 0; run < 15; ++run) {
        BeginRunLog(kSetId, kTaskId);
        GetTaskLogSet(FindTaskLogSet(kSetId));
    }
    writer.join();
    int written = 0;
    const int runs = GetTaskRunLogCount(kTaskId);
    // Sums the runs one by one through the index, since any run may hold some of the batches.
    for (int n = 0; n < runs; ++n) {
        TLogIndexEntry entry;
        ASSERT_EQ(ReadRunLogIndexEntry(kTaskId, entry, n), 0);
        written += GetRunLogEntryCount(entry.Tail_Path);
    }
    EXPECT_EQ(runs, 16);
    EXPECT_EQ(written, 2 * kBatches);
}

}  // namespace
}  // namespace tw::test
