/*
 * Tests the task-list store and the generic counted-entry files: saving the in-memory task table,
 * appending, loading, updating, flagging, recording run facts and deleting, plus deleting entries
 * by position or name and reading Count values. Store files are encrypted XML whose root holds a
 * Count element with Total, and sometimes Version or LastOrder, followed by the entries. The
 * fixture gives every test a fresh task table, a zero g_NextTaskId and a temporary folder.
 * WriteStore builds store files from XML text and StoreXml reads them back as text. The last test
 * checks that each refused operation returns -1 and leaves both the file bytes and the folder as
 * they were.
 */
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "TaskSamples.h"
#include "core/program/TaskTable.h"
#include "core/store/TaskListFile.h"
#include "core/store/TaskStore.h"
#include "core/xml/EncryptedXmlDocument.h"
#include "platform/PathText.h"
#include "platform/TextCodec.h"
#include "support/TestSupport.h"

namespace {

using tw::test::ReadFileBytes;
using tw::test::TempDir;

std::wstring W(const std::filesystem::path& p) { return tw::PathToWide(p); }

// Stores XML text as an encrypted store file.
void WriteStore(const std::filesystem::path& path, const std::string& xml) {
    // Writes the XML plain beside the target, loads it unencrypted, saves it encrypted, then
    // deletes the plain copy; FailuresLeaveTheFileUnchanged counts the folder's files and relies
    // on that deletion.
    const auto plain = path.string() + ".plain";
    tw::test::WriteFileBytes(plain, xml);
    CEncryptedXmlDocument doc;
    ASSERT_EQ(doc.Load(tw::Utf8ToWide(plain), L"", L""), 0) << xml;
    ASSERT_EQ(doc.Save(W(path), tw::StorePassword()), 0);
    std::filesystem::remove(plain);
}

std::wstring StoreXml(const std::filesystem::path& path) {
    CEncryptedXmlDocument doc;
    EXPECT_EQ(doc.Load(W(path), tw::StorePassword(), L""), 0);
    std::wstring xml;
    doc.GetXml(xml);
    return xml;
}

int Occurrences(const std::wstring& text, const std::wstring& what) {
    int n = 0;
    // Searching again from one past each match counts overlapping occurrences too.
    for (auto at = text.find(what); at != std::wstring::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

std::string Entries(const char* root, int count, const char* extraCount = "") {
    // Entries("Errors", 2) gives <Errors><Count><Total>2</Total></Count> followed by entries N 0
    // and N 1; extraCount is placed inside Count, after Total.
    std::string xml =
        std::string("<") + root + "><Count><Total>" + std::to_string(count) + "</Total>" + extraCount + "</Count>";
    for (int i = 0; i < count; ++i) xml += "<Entry><N>" + std::to_string(i) + "</N></Entry>";
    return xml + "</" + root + ">";
}

class TaskStore : public ::testing::Test {
protected:
    void SetUp() override {
        InitTaskTable();
        // The id counter is global, so it is reset before each test.
        g_NextTaskId = 0;
        file_ = dir_.path() / "tasks.tsk";
        path_ = W(file_);
        // folder_ ends in a slash and is passed wherever a store call takes a folder.
        folder_ = W(dir_.path()) + L"/";
    }
    void TearDown() override { DestroyTaskTable(); }

    // A minimal task in which only ID, Name and one statement differ from the defaults.
    static TTask Task(int id, const wchar_t* name) {
        TTask task;
        task.ID = id;
        task.Name = name;
        task.SQLStatements = {L"SELECT 1"};
        return task;
    }
    static void AddToTable(const TTask& task) {
        CTaskListItem item;
        item.Task = task;
        // The ASSERT only ends this helper, so a failed add still lets the caller continue.
        ASSERT_NE(AddTaskListItem(item), nullptr);
    }
    // The task list holding tasks 5 and 6, written from the table.
    void StandardList() {
        AddToTable(Task(5, L"five"));
        AddToTable(Task(6, L"six"));
        ASSERT_EQ(SaveTaskList(path_, folder_), 0);
    }
    // Checks LoadTaskList's return code against expected and returns the tasks produced either
    // way.
    std::vector<TTask> Load(int expected = 0) {
        std::vector<TTask> tasks;
        EXPECT_EQ(LoadTaskList(tasks, path_), expected);
        return tasks;
    }

    TempDir dir_;
    std::filesystem::path file_;
    std::wstring path_;
    std::wstring folder_;
};

TEST_F(TaskStore, SaveTaskListWritesTheTableAnew) {
    // On an empty table the file holds only Count, with Total 0 and Version 5.8, in CRLF lines
    // indented four spaces per level.
    ASSERT_EQ(SaveTaskList(path_, folder_), 0);
    EXPECT_EQ(StoreXml(file_),
              L"<?xml version=\"1.0\" encoding=\"utf-8\" ?>\r\n<TaskLists>\r\n    <Count>\r\n"
              L"        <Total>0</Total>\r\n        <Version>5.8</Version>\r\n    </Count>\r\n</TaskLists>\r\n");
    const TTask full = tw::test::FullTask(3);
    AddToTable(full);
    AddToTable(Task(1, L"one"));
    ASSERT_EQ(SaveTaskList(path_, folder_), 0);  // the folder exists: goes on and replaces the file
    const auto tasks = Load();
    ASSERT_EQ(tasks.size(), 2u);
    // Tasks come back in table order: the full task first, then task 1.
    EXPECT_EQ(tasks[0], tw::test::AsStored(full));
    EXPECT_EQ(tasks[1], Task(1, L"one"));
    EXPECT_EQ(ReadCountValue(L"TaskLists", L"Total", path_), 2);

    // A folder that cannot be made: its creation code, nothing written.
    tw::test::WriteFileBytes(dir_.path() / "plainfile", "x");
    // A regular file stands where a folder must be made, so the expected code is neither success
    // nor -1, and no folder appears.
    const int code =
        SaveTaskList(W(dir_.path() / "plainfile" / "sub" / "tasks.tsk"), W(dir_.path() / "plainfile" / "sub"));
    EXPECT_NE(code, 0);
    EXPECT_NE(code, -1);
    EXPECT_FALSE(std::filesystem::exists(dir_.path() / "plainfile" / "sub"));
}

TEST_F(TaskStore, AppendTaskAndTasks) {
    // On a missing file the table (which already holds the task) is written whole.
    AddToTable(Task(1, L"one"));
    // The table already holds task 1, so writing it whole gives one task, not two.
    ASSERT_EQ(AppendTask(Task(1, L"one"), folder_, path_), 0);
    EXPECT_EQ(Load().size(), 1u);

    // Each append adds an element and raises Total by one without a second Count or Version;
    // appending id 1 again adds a second Task1.
    for (int id : {2, 3, 1}) ASSERT_EQ(AppendTask(Task(id, L"again"), folder_, path_), 0);
    const std::wstring xml = StoreXml(file_);
    EXPECT_EQ(Occurrences(xml, L"<Total>4</Total>"), 1);
    EXPECT_EQ(Occurrences(xml, L"<Version>"), 1);
    EXPECT_EQ(Occurrences(xml, L"<Task1>"), 2) << "a repeated id is a second element";
    // An operation by name acts on the first of them.
    ASSERT_EQ(SetTasksDeletedFlag(L"1", path_, {1}), 0);
    auto tasks = Load();
    ASSERT_EQ(tasks.size(), 4u);
    EXPECT_EQ(tasks[0].Deleted, 1);
    EXPECT_EQ(tasks[3].Deleted, 0);
    // Loading keeps the first of two equal ids and hands the later one back as -1; flagging by id
    // changed only the first.
    EXPECT_EQ(tasks[3].ID, -1) << "the repeated id is handed back for a fresh one";

    ASSERT_EQ(AppendTasks({Task(8, L"eight"), Task(9, L"nine")}, folder_, path_), 0);
    EXPECT_EQ(ReadCountValue(L"TaskLists", L"Total", path_), 6);
    // Appending an empty list succeeds and leaves Total at 6.
    ASSERT_EQ(AppendTasks({}, folder_, path_), 0);
    EXPECT_EQ(ReadCountValue(L"TaskLists", L"Total", path_), 6);
    EXPECT_EQ(Load().size(), 6u);
}

TEST_F(TaskStore, LoadTaskList) {
    WriteStore(file_,
               "<TaskLists><Count><Total>4</Total></Count>"
               "<Task1><General><ID>7</ID><Name>named one, id seven</Name></General></Task1>"
               "<Task2><General><ID>-4</ID></General></Task2>"
               "<Task3><General><ID>2000000000</ID></General></Task3>"
               "<Task4><General><ID>7</ID></General></Task4></TaskLists>");
    auto tasks = Load();
    ASSERT_EQ(tasks.size(), 4u);
    EXPECT_EQ(tasks[0].ID, 7) << "the id is General/ID, not the element name";
    EXPECT_EQ(tasks[0].Name, L"named one, id seven");
    // A negative id, 2000000000 and a repeat of 7 are all loaded as -1.
    EXPECT_EQ(tasks[1].ID, -1);
    EXPECT_EQ(tasks[2].ID, -1);
    EXPECT_EQ(tasks[3].ID, -1);

    // A stored switch is the task's own; only what the store lacks takes a new task's default.
    WriteStore(file_,
               "<TaskLists><Count><Total>2</Total></Count>"
               "<Task1><Backup><BackupOptions><AdvancedSettings><AddSetAutoCommit>0</AddSetAutoCommit>"
               "<SingleTransaction>0</SingleTransaction><MultipleRowNumber>10</MultipleRowNumber>"
               "</AdvancedSettings></BackupOptions></Backup></Task1>"
               "<Task2><General><ID>3</ID></General></Task2></TaskLists>");
    tasks = Load();
    ASSERT_EQ(tasks.size(), 2u);
    // Switches the store sets to 0 stay 0. Task 2 lacks them, so it takes a new task's defaults of
    // 1 and 100.
    EXPECT_EQ(tasks[0].BackupOptions.AdvancedSettings.AddSetAutoCommit, 0);
    EXPECT_EQ(tasks[0].BackupOptions.AdvancedSettings.SingleTransaction, 0);
    EXPECT_EQ(tasks[0].BackupOptions.AdvancedSettings.MultipleRowNumber, 10);
    EXPECT_EQ(tasks[1].BackupOptions.AdvancedSettings.AddSetAutoCommit, 1);
    EXPECT_EQ(tasks[1].BackupOptions.AdvancedSettings.MultipleRowNumber, 100);

    WriteStore(file_, "<TaskLists><Count><Total>3</Total></Count><Task1/><Task2/></TaskLists>");
    // Total promises a Task3 that is absent; the call fails, yet the tasks before it are still
    // returned.
    EXPECT_EQ(Load(-1).size(), 2u) << "the tasks before the gap";
    WriteStore(file_, "<TaskLists><Count><Total>0</Total></Count><Task1/></TaskLists>");
    EXPECT_TRUE(Load().empty());
    // Another root without Count gives no tasks and a return of 0.
    WriteStore(file_, "<tasklists><Task1/></tasklists>");
    EXPECT_TRUE(Load().empty()) << "no Count: nothing to read";
}

// A count of backups to keep below 1 would delete every chain, the new one too: a loaded task
// takes a new task's count instead and keeps the rest of its settings; a huge count is harmless.
TEST_F(TaskStore, KeepCountsBelowOneAreRefusedWhenLoaded) {
    // Each pair is the stored keep count and the count expected after loading: counts below 1
    // become 7, the rest stay as they are.
    const int limits[][2] = {{0, 7}, {-1, 7}, {std::numeric_limits<int>::min(), 7},
                             {1, 1}, {5, 5},  {std::numeric_limits<int>::max(), std::numeric_limits<int>::max()}};
    std::vector<TTask> stored;
    for (const auto& limit : limits) {
        TTask task = Task(static_cast<int>(stored.size()) + 1, L"keeps");
        task.BackupFilesOptions.DeleteBackupFileByTimes = 1;
        task.BackupFilesOptions.DeleteBuckupFileNumberByTimes = limit[0];
        // TaskNumbersAccepted is expected to be true exactly for counts of 1 or more.
        EXPECT_EQ(tw::TaskNumbersAccepted(task), limit[0] >= 1) << limit[0];
        stored.push_back(task);
        AddToTable(task);
    }
    ASSERT_EQ(SaveTaskList(path_, folder_), 0);
    const auto tasks = Load();
    ASSERT_EQ(tasks.size(), stored.size());
    for (std::size_t i = 0; i < tasks.size(); ++i) {
        EXPECT_EQ(tasks[i].BackupFilesOptions.DeleteBuckupFileNumberByTimes, limits[i][1]) << limits[i][0];
        EXPECT_EQ(tasks[i].BackupFilesOptions.DeleteBackupFileByTimes, 1);
        EXPECT_EQ(tasks[i].Name, L"keeps");
    }
}

TEST_F(TaskStore, UpdateTaskAndFlags) {
    StandardList();
    TTask changed = tw::test::FullTask(6);
    // Only task 6's element is replaced; task 5 loads unchanged.
    ASSERT_EQ(UpdateTask(path_, changed), 0);
    auto tasks = Load();
    ASSERT_EQ(tasks.size(), 2u);
    EXPECT_EQ(tasks[0], Task(5, L"five"));
    EXPECT_EQ(tasks[1], tw::test::AsStored(changed));

    // A flag on an element without its section makes the section.
    WriteStore(file_,
               "<TaskLists><Count><Total>1</Total></Count><Task5><General><ID>5</ID></General></Task5></TaskLists>");
    // Task5 here has no Delete section, so flagging must add one, and flagging back to 0 must then
    // work on it.
    ASSERT_EQ(SetTasksDeletedFlag(L"1", path_, {5}), 0);
    EXPECT_EQ(Load()[0].Deleted, 1);
    ASSERT_EQ(SetTasksDeletedFlag(L"0", path_, {5}), 0);
    EXPECT_EQ(Load()[0].Deleted, 0);

    // On a file that does not load, the table is written whole.
    std::filesystem::remove(file_);
    ASSERT_EQ(UpdateTask(path_, changed), 0);
    EXPECT_EQ(Load().size(), 2u);
}

// A run's facts reach the file alone: the rest of the element stays as the file has it, a list
// written before the failure and stop marks existed reads "not failed, not stopped", and a time
// older than the one on file never replaces it.
TEST_F(TaskStore, RunFactsAreRecordedAloneAndOnlyForward) {
    WriteStore(file_,
               "<TaskLists><Count><Total>1</Total></Count><Task5><General><ID>5</ID><Name>on file</Name></General>"
               "<RunTime><UseScheduler>0</UseScheduler><LastRunTime>1000</LastRunTime></RunTime></Task5></TaskLists>");
    // This element has a LastRunTime but no failure or stop marks.
    EXPECT_EQ(Load()[0].LastRunFailed, 0) << "older lists read as not failed";
    EXPECT_EQ(Load()[0].LastRunStopped, 0) << "older lists read as not stopped";
    EXPECT_EQ(Load()[0].LastRunTime, 1000);

    TTask run = Task(5, L"in memory");
    const struct {
        const char* what;
        std::int64_t time;
        int failed;
        int stopped;
        std::int64_t storedTime;
        int storedFailed;
        int storedStopped;
    } steps[] = {
        {"a failed run", 2000, 1, 0, 2000, 1, 0},
        {"an older report changes nothing", 1500, 0, 1, 2000, 1, 0},
        {"the same run, now ended well", 2000, 0, 0, 2000, 0, 0},
        {"a later failure", 3000, 1, 0, 3000, 1, 0},
        {"a later run stopped by the user", 4000, 1, 1, 4000, 1, 1},
        {"the next run ends well", 5000, 0, 0, 5000, 0, 0},
    };
    // Each step reports a run and then checks the file. A time older than the stored one is
    // ignored entirely, so step two keeps 2000 and failed. An equal time overwrites the flags, so
    // step three clears the failure.
    for (const auto& step : steps) {
        SCOPED_TRACE(step.what);
        run.LastRunTime = step.time;
        run.LastRunFailed = step.failed;
        run.LastRunStopped = step.stopped;
        ASSERT_EQ(RecordTaskRunFacts(path_, run), 0);
        const TTask stored = Load()[0];
        EXPECT_EQ(stored.LastRunTime, step.storedTime);
        EXPECT_EQ(stored.LastRunFailed, step.storedFailed);
        EXPECT_EQ(stored.LastRunStopped, step.storedStopped);
        // Name and statements stay as the file has them, not the in-memory task's name and SELECT
        // 1.
        EXPECT_EQ(stored.Name, L"on file");
        EXPECT_TRUE(stored.SQLStatements.empty());
    }
    run.ID = 6;
    // An id with no element is refused and nothing is added.
    EXPECT_EQ(RecordTaskRunFacts(path_, run), -1) << "no such task on file";
    EXPECT_EQ(Load().size(), 1u);
}

TEST_F(TaskStore, DeleteOperations) {
    StandardList();
    ASSERT_EQ(DeleteTasks(path_, {5}), 0);
    auto tasks = Load();
    ASSERT_EQ(tasks.size(), 1u);
    EXPECT_EQ(tasks[0].ID, 6);

    const auto errors = dir_.path() / "errors.rpt";
    WriteStore(errors, Entries("Errors", 4));
    // Positions are zero-based and need not be sorted: {3, 1} removes entries N 1 and N 3 and
    // lowers Total from 4 to 2.
    ASSERT_EQ(DeleteEntriesByIndex(W(errors), L"Errors", {3, 1}), 0);
    std::wstring xml = StoreXml(errors);
    EXPECT_EQ(ReadCountValue(L"Errors", L"Total", W(errors)), 2);
    EXPECT_NE(xml.find(L"<N>0</N>"), std::wstring::npos);
    EXPECT_NE(xml.find(L"<N>2</N>"), std::wstring::npos);
    EXPECT_EQ(xml.find(L"<N>1</N>"), std::wstring::npos);
    EXPECT_EQ(xml.find(L"<N>3</N>"), std::wstring::npos);
    // Position 0 now means entry N 0, which leaves N 2 alone.
    ASSERT_EQ(DeleteEntryAt(W(errors), L"Errors", 0), 0);
    EXPECT_EQ(ReadCountValue(L"Errors", L"Total", W(errors)), 1);
    EXPECT_NE(StoreXml(errors).find(L"<N>2</N>"), std::wstring::npos);

    const auto connections = dir_.path() / "connections.dat";
    WriteStore(connections,
               "<Connections><Count><Total>2</Total><LastOrder>12</LastOrder></Count>"
               "<Conn1><Comment/></Conn1><Conn12><Comment/></Conn12></Connections>");
    // The element is found by prefix plus number, Conn12; Total drops to 1 while LastOrder keeps
    // 12.
    ASSERT_EQ(DeleteNamedEntry(L"Connections", L"Conn", 12, W(connections)), 0);
    EXPECT_EQ(ReadCountValue(L"Connections", L"Total", W(connections)), 1);
    EXPECT_EQ(ReadCountValue(L"Connections", L"LastOrder", W(connections)), 12);
    EXPECT_EQ(StoreXml(connections).find(L"Conn12"), std::wstring::npos);
}

TEST_F(TaskStore, ReadCountValue) {
    const auto file = dir_.path() / "index";
    // A missing file reads as 0, unlike a file without Count, which reads -1.
    EXPECT_EQ(ReadCountValue(L"Index", L"Total", W(file)), 0) << "missing file";
    WriteStore(file, "<Index><Other/></Index>");
    EXPECT_EQ(ReadCountValue(L"Index", L"Total", W(file)), -1) << "no Count";
    WriteStore(file, "<Index><Count><Total>abc</Total></Count></Index>");
    EXPECT_EQ(ReadCountValue(L"Index", L"Total", W(file)), 0) << "no digits";
    // Blanks around the digits are tolerated; an absent key and a different root both give 0.
    WriteStore(file, "<Index><Count><Total> 12 </Total></Count></Index>");
    EXPECT_EQ(ReadCountValue(L"Index", L"Total", W(file)), 12);
    EXPECT_EQ(ReadCountValue(L"Index", L"Absent", W(file)), 0);
    EXPECT_EQ(ReadCountValue(L"Errors", L"Total", W(file)), 0) << "another root";
}

// Every refusal leaves the file byte for byte as it was.
TEST_F(TaskStore, FailuresLeaveTheFileUnchanged) {
    const std::string taskList =
        "<TaskLists><Count><Total>2</Total><Version>5.8</Version></Count>"
        "<Task5><General><ID>5</ID></General><Delete><Deleted>0</Deleted></Delete></Task5>"
        "<Task6><General><ID>6</ID></General></Task6></TaskLists>";
    const std::string noCount = "<TaskLists><Task5/></TaskLists>";
    const std::string errors = Entries("Errors", 4);
    const std::string connections =
        "<Connections><Count><Total>1</Total><LastOrder>3</LastOrder></Count><Conn3/></Connections>";
    using Op = std::function<int(const std::wstring&)>;
    const struct Case {
        const char* what;
        std::string content;  // empty: no file; "PLAIN:" prefix: not encrypted
        Op op;
    } cases[] = {
        {"flag: one id of two missing", taskList,
         [](auto& p) {
             // Only task 5 exists, so the call is refused for both ids and task 5 stays unflagged,
             // as the byte comparison below shows.
             return SetTasksDeletedFlag(L"1", p, {5, 7});
         }},
        {"flag: missing file", "", [](auto& p) { return SetTasksDeletedFlag(L"1", p, {5}); }},
        {"flag: plain file", "PLAIN:" + taskList, [](auto& p) { return SetTasksDeletedFlag(L"1", p, {5}); }},
        {"update: id without element", taskList, [](auto& p) { return UpdateTask(p, Task(8, L"eight")); }},
        {"delete tasks: one id missing", taskList,
         [](auto& p) {
             return DeleteTasks(p, {5, 9});
         }},
        {"delete tasks: another root", errors, [](auto& p) { return DeleteTasks(p, {5}); }},
        {"delete tasks: no Count", noCount, [](auto& p) { return DeleteTasks(p, {5}); }},
        {"append: no Count", noCount, [](auto& p) { return AppendTask(Task(9, L"n"), L"/nonexistent/", p); }},
        {"append tasks: no Count", noCount, [](auto& p) { return AppendTasks({Task(9, L"n")}, L"/nonexistent/", p); }},
        {"load: another root", errors,
         [](auto& p) {
             std::vector<TTask> tasks;
             return LoadTaskList(tasks, p);
         }},
        {"load: missing file", "",
         [](auto& p) {
             std::vector<TTask> tasks;
             return LoadTaskList(tasks, p);
         }},
        {"named entry missing", connections, [](auto& p) { return DeleteNamedEntry(L"Connections", L"Conn", 4, p); }},
        {"named entry: missing file", "", [](auto& p) { return DeleteNamedEntry(L"Connections", L"Conn", 3, p); }},
        {"positions: one beyond the entries", errors,
         [](auto& p) {
             // Position 4 is past the last of four entries, so position 3 is not removed either.
             return DeleteEntriesByIndex(p, L"Errors", {3, 4});
         }},
        {"positions: negative", errors,
         [](auto& p) {
             // A negative position anywhere in the list refuses the whole call.
             return DeleteEntriesByIndex(p, L"Errors", {2, -1});
         }},
        {"position: negative", errors, [](auto& p) { return DeleteEntryAt(p, L"Errors", -1); }},
        {"position: too large", errors, [](auto& p) { return DeleteEntryAt(p, L"Errors", 2147483647); }},
        {"position: another root", errors, [](auto& p) { return DeleteEntryAt(p, L"BackupHistory", 0); }},
        {"position: missing file", "", [](auto& p) { return DeleteEntryAt(p, L"Errors", 0); }},
    };
    for (const auto& c : cases) {
        const auto file = dir_.path() / "store.dat";
        std::filesystem::remove(file);
        // Content marked PLAIN: is written raw, so the file exists but is not in the encrypted
        // form.
        if (c.content.rfind("PLAIN:", 0) == 0) {
            tw::test::WriteFileBytes(file, c.content.substr(6));
        } else if (!c.content.empty()) {
            WriteStore(file, c.content);
        }
        const bool existed = std::filesystem::exists(file);
        // The bytes are kept from before the call so they can be compared afterwards.
        const std::string before = existed ? ReadFileBytes(file) : std::string();
        EXPECT_EQ(c.op(W(file)), -1) << c.what;
        EXPECT_EQ(std::filesystem::exists(file), existed) << c.what;
        if (existed) {
            EXPECT_TRUE(ReadFileBytes(file) == before) << c.what;
        }
        // Only the store file itself may remain; a temporary or leftover file from the call would
        // raise the count.
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_.path()), {}), existed ? 1 : 0)
            << c.what << ": a stray file was left";
    }
}

}  // namespace
