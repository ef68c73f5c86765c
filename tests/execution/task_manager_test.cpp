// The task manager with its threads and the headless host, against the test server and the
// SMTP sink: tasks wait for their due time, run at once, stop, and end their threads.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "core/program/TaskTable.h"
#include "core/store/TaskStore.h"
#include "core/text/TextHelpers.h"
#include "engine/MySqlTestPeer.h"
#include "execution/ExecutionFixture.h"
#include "execution/manager/TaskManager.h"
#include "execution/manager/TaskThread.h"
#include "execution/runners/TaskRunners.h"
#include "stores/ErrorReports.h"
#include "stores/StorePaths.h"
#include "stores/TaskFolderNames.h"

namespace {

using namespace tw::test;

constexpr std::int64_t kDay = 86400;

// Noon UTC of a fixed day: the daily kind's arithmetic is on the count itself.
constexpr std::int64_t kNoon = 1700000000 - 1700000000 % kDay + 12 * 3600;

TSchedulerData DailyAt(std::int64_t time) {
    TSchedulerData schedule;
    schedule.SchedulerType = 2;
    schedule.DailyType = 0;
    schedule.DailyDays = 1;
    schedule.BeginDate = time;
    schedule.DailyHMS = time;
    return schedule;
}

TEST(TaskWakeTest, DueWindowAndRunGuard) {
    TSchedulerData ended = DailyAt(kNoon);
    ended.EndType = 2;
    ended.EndDate = kNoon - 1000;
    TSchedulerData minutely;
    minutely.SchedulerType = 1;
    minutely.MinutelyMinutes = 60;
    minutely.BeginDate = kNoon;
    minutely.MinutelyHMS = kNoon - 2 * 3600 + 17 * 60;  // 10:17:00, laid at a start at 10:17:40
    const std::int64_t started = minutely.MinutelyHMS + 40;
    struct Case {
        const char* what;
        std::int64_t now, earliest;
        TSchedulerData schedule;
        std::int64_t next;
        bool due;
    };
    const Case cases[] = {
        {"on its second", kNoon, kNoon - 100, DailyAt(kNoon), kNoon, true},
        {"44 s late", kNoon + 44, kNoon - 100, DailyAt(kNoon), kNoon, true},
        {"45 s late: skipped", kNoon + 45, kNoon - 100, DailyAt(kNoon), kNoon + kDay, false},
        {"before it", kNoon - 10, kNoon - 100, DailyAt(kNoon), kNoon, false},
        {"within 46 s of the last run", kNoon + 10, kNoon + 10, DailyAt(kNoon), kNoon + kDay, false},
        {"minutely grid from its start", started, started + 1, minutely, minutely.MinutelyHMS + 3600, false},
        {"no further run", kNoon, kNoon - 100, ended, CTaskManager::kNoFurtherRun, false},
    };
    for (const auto& c : cases) {
        const tw::TaskWake wake = tw::ComputeTaskWake(c.now, c.earliest, c.schedule);
        EXPECT_EQ(wake.next, c.next) << c.what;
        EXPECT_EQ(wake.due, c.due) << c.what;
    }
}

// The headless host, which can be told to stop draining the log-event queue, as a window
// that hangs would.
class TestHost : public CHeadlessTaskHost {
public:
    void OnTaskLogEvents() override {
        if (drains) CHeadlessTaskHost::OnTaskLogEvents();
    }
    std::atomic<bool> drains{true};
};

class TaskManagerTest : public StoresTest {
protected:
    void SetUp() override {
        StoresTest::SetUp();
        TakePostedEntries();
        ASSERT_EQ(manager_.Start(&host_, 1), 1);
    }

    void TearDown() override {
        manager_.ClearAllTasks();
        manager_.Stop(1);
        ReplaceTaskRunnerForTests(TaskType::SqlScript, nullptr);
        StoresTest::TearDown();
    }

    CTaskListItem& Add(TTask task) {
        CTaskListItem scratch;
        CTaskListItem* item = manager_.AddTask(scratch, task);
        EXPECT_NE(item, nullptr);
        EXPECT_EQ(CreateTaskLogFolder(item->Task.ID), 0);
        return *item;
    }

    static TTask ScriptTask(const MariaDbPeer& peer, const ScratchDatabase& db, std::vector<std::wstring> statements) {
        TTask task;
        task.Name = L"script";
        task.Type = 6;
        task.SourceServer = PeerConnection(peer);
        task.SourceServer.DatabaseName = db.wname();
        task.SQLStatements = std::move(statements);
        return task;
    }

    static bool HasThread(const CTaskListItem& item) {
        const auto table = tw::LockTaskTable();
        return item.Thread != nullptr || item.ThreadParam != nullptr || item.ThreadId != 0;
    }

    static std::int64_t LastRun(const CTaskListItem& item) {
        const auto table = tw::LockTaskTable();
        return item.Task.LastRunTime;
    }

    // Waits until the current run log holds `text`.
    static bool RunLogHas(const CTaskListItem& item, const std::wstring& text) {
        return WaitUntil([&] { return HasText(CurrentRunLog(item.LogSetId), text); });
    }

    TestHost host_;
    CTaskManager manager_;
};

TEST_F(TaskManagerTest, CopiesAreNumberedAndNamesMatchExactly) {
    TTask task;
    task.Name = L"Backup";
    CTaskListItem& source = Add(task);
    CTaskListItem scratch;
    const CTaskListItem* first = manager_.CopyTask(scratch, source.Task.ID);
    const CTaskListItem* second = manager_.CopyTask(scratch, source.Task.ID);
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->Task.Name, L"Copy of Backup");
    EXPECT_EQ(second->Task.Name, L"Copy of Backup(1)");
    EXPECT_NE(first->Task.ID, source.Task.ID);
    EXPECT_NE(second->Task.ID, first->Task.ID);
    EXPECT_EQ(manager_.FindTaskIdByName(L"Backup"), source.Task.ID);
    EXPECT_EQ(manager_.FindTaskIdByName(L"backup"), -1);
    EXPECT_EQ(manager_.CopyTask(scratch, 12345), nullptr);
}

TEST_F(TaskManagerTest, LogFolderIsMadeAfresh) {
    TTask task;
    task.Name = L"logs";
    CTaskListItem& item = Add(task);
    const std::wstring folder = tw::LogsFolder() + tw::TaskFolderNameForId(item.Task.ID) + L"/";
    std::ofstream(std::filesystem::path(folder) / "stale.log") << "x";
    const int oldSet = item.LogSetId;
    ASSERT_EQ(CreateTaskLogFolder(item.Task.ID), 0);
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(folder) / "stale.log"));
    EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(folder) / "logs.index"));
    EXPECT_NE(item.LogSetId, oldSet);
    EXPECT_GE(FindTaskLogSet(item.LogSetId), 0);
    EXPECT_EQ(item.Task.LogPath, tw::TaskFolderNameForId(item.Task.ID) + L"\\");
    EXPECT_EQ(CreateTaskLogFolder(54321), -1);
}

TEST_F(TaskManagerTest, ScheduledTaskRunsAtItsDueTimeAndWaitsAgain) {
    TW_REQUIRE_PEER(peer, FindMariaDb());
    ScratchDatabase db(peer);
    TTask task = ScriptTask(peer, db, {L"CREATE TABLE t (n INT)", L"INSERT INTO t VALUES (1)"});
    task.UseScheduler = 1;
    const std::int64_t due = CurrentLocalTime64() + 3;
    task.SchedulerData = DailyAt(due);
    CTaskListItem& item = Add(task);
    EXPECT_EQ(item.NextRunTime, due);
    EXPECT_TRUE(manager_.HasAutomaticTask());

    manager_.StartAutomaticTasks();
    EXPECT_TRUE(HasThread(item));
    ASSERT_TRUE(RunLogHas(item, L"Finished."));
    EXPECT_GE(LastRun(item), due);
    EXPECT_EQ(db.Query("SELECT COUNT(*) FROM t"), "1");
    const auto texts = TextsOf(CurrentRunLog(item.LogSetId));
    ASSERT_GE(texts.size(), 6u);
    EXPECT_EQ(texts.front(), L"Running...");
    EXPECT_EQ(texts[3], L"Executing the MySQL script: 2 statements...");
    EXPECT_EQ(texts[4], L"Successfully executed: 2 statement(s).");
    EXPECT_EQ(texts.back(), L"Finished.");
    EXPECT_EQ(host_.RunStartCount(), 1u);

    // Back to waiting for tomorrow's run, the thread still there.
    EXPECT_TRUE(WaitUntil([&] { return item.State == 0 && item.NextRunTime == due + kDay; }));
    EXPECT_TRUE(HasThread(item));
    EXPECT_EQ(manager_.StopTask(item), 1);
    EXPECT_EQ(item.State, 1);
    EXPECT_FALSE(HasThread(item));
    EXPECT_EQ(manager_.StopTask(item), 0);
}

TEST_F(TaskManagerTest, RunNowOnStoppedWaitingAndRunningTasks) {
    TW_REQUIRE_PEER(peer, FindMariaDb());
    ScratchDatabase db(peer);
    TOptions options;
    options.DeleteLogMethod = 2;  // keep the newest run log only
    options.DeleteLogNumberByTimes = 1;
    tw::ReplaceOptions(options);

    // Stopped, without a schedule: one run on a thread of its own, which then ends.
    CTaskListItem& manual = Add(ScriptTask(peer, db, {L"CREATE TABLE m (n INT)"}));
    EXPECT_EQ(manager_.StartTask(manual, 0), 0);
    EXPECT_EQ(manager_.RunTaskNow(manual), 1);
    ASSERT_TRUE(WaitUntil([&] { return manual.State == 1 && !HasThread(manual); }));
    EXPECT_TRUE(RunLogHas(manual, L"Finished."));
    EXPECT_EQ(db.Query("SHOW TABLES LIKE 'm'"), "m");

    // Waiting for a run far away: run now runs it and the task waits again.
    ASSERT_TRUE(RunStockClient(peer, "CREATE TABLE w (n INT);", db.name()));
    TTask waiting = ScriptTask(peer, db, {L"INSERT INTO w VALUES (1)"});
    waiting.UseScheduler = 1;
    waiting.SchedulerData = DailyAt(CurrentLocalTime64() + 6 * 3600);
    CTaskListItem& automatic = Add(waiting);
    ASSERT_EQ(manager_.StartTask(automatic, 0), 1);
    EXPECT_EQ(manager_.StartTask(automatic, 0), 0);
    ASSERT_TRUE(WaitUntil([&] { return automatic.State == 0; }));
    for (int run = 1; run <= 2; ++run) {
        ASSERT_EQ(manager_.RunTaskNow(automatic), 1);
        ASSERT_TRUE(WaitUntil([&] { return db.Query("SELECT COUNT(*) FROM w") == std::to_string(run); }));
        ASSERT_TRUE(WaitUntil([&] { return automatic.State == 0; }));
    }
    EXPECT_TRUE(HasThread(automatic));
    EXPECT_EQ(GetTaskRunLogCount(automatic.Task.ID), 1);  // the older run log went

    // Running: a second request changes nothing.
    CTaskListItem& slow = Add(ScriptTask(peer, db, {L"DO SLEEP(3600)"}));
    ASSERT_EQ(manager_.RunTaskNow(slow), 1);
    ASSERT_TRUE(RunLogHas(slow, L"Executing the MySQL script: 1 statements..."));
    EXPECT_EQ(slow.State, 2);
    EXPECT_EQ(manager_.RunTaskNow(slow), 0);
    // Purging a running task stops it first.
    const int slowId = slow.Task.ID;
    EXPECT_EQ(manager_.PurgeTask(slowId), 1);
    EXPECT_EQ(GetTaskListItem(slowId), nullptr);
}

TEST_F(TaskManagerTest, StopDuringSlowStatementCancelsTheRun) {
    TW_REQUIRE_PEER(peer, FindMariaDb());
    ScratchDatabase db(peer);
    CTaskListItem& item = Add(ScriptTask(peer, db, {L"SELECT SLEEP(3600)", L"CREATE TABLE after_sleep (n INT)"}));
    ASSERT_EQ(manager_.RunTaskNow(item), 1);
    ASSERT_TRUE(RunLogHas(item, L"Executing the MySQL script: 2 statements..."));
    EXPECT_EQ(manager_.StopTask(item), 1);
    EXPECT_EQ(item.State, 1);
    EXPECT_EQ(item.Progress, 0);
    EXPECT_FALSE(HasThread(item));
    // The stop reached the query: the cancel is written long before the sleep would end.
    ASSERT_TRUE(RunLogHas(item, L"Stopped by the user."));
    EXPECT_FALSE(HasText(CurrentRunLog(item.LogSetId), L"Finished."));
    EXPECT_EQ(db.Query("SHOW TABLES LIKE 'after_sleep'"), "");
}

TEST_F(TaskManagerTest, ScheduleWithoutFurtherRunEndsTheThreadStopped) {
    TTask task;
    task.Name = L"over";
    task.Type = 6;
    task.UseScheduler = 1;
    task.SchedulerData = DailyAt(CurrentLocalTime64() - 10 * kDay);
    task.SchedulerData.EndType = 2;
    task.SchedulerData.EndDate = CurrentLocalTime64() - kDay;
    CTaskListItem& item = Add(task);
    EXPECT_EQ(item.NextRunTime, CTaskManager::kNoFurtherRun);
    ASSERT_EQ(manager_.StartTask(item, 0), 1);
    ASSERT_TRUE(WaitUntil([&] { return item.State == 1 && !HasThread(item); }));
    EXPECT_EQ(item.NextRunTime, CTaskManager::kNoFurtherRun);
    // The thread is gone, so the task can be started again.
    EXPECT_EQ(manager_.StartTask(item, 0), 1);
    EXPECT_TRUE(WaitUntil([&] { return item.State == 1 && !HasThread(item); }));
}

TEST_F(TaskManagerTest, MinutelyTaskLaysItsGridWhenItsThreadStarts) {
    TTask task;
    task.Name = L"minutely";
    task.Type = 6;
    task.UseScheduler = 1;
    task.SchedulerData.SchedulerType = 1;
    task.SchedulerData.MinutelyMinutes = 60;
    task.SchedulerData.MinutelyHMS = 12345;  // forgotten: the grid is laid anew
    task.SchedulerData.BeginDate = CurrentLocalTime64();
    CTaskListItem& item = Add(task);
    EXPECT_EQ(item.NextRunTime, 0);
    const std::int64_t before = CurrentLocalTime64();
    ASSERT_EQ(manager_.StartTask(item, 0), 1);
    ASSERT_TRUE(WaitUntil([&] { return item.NextRunTime != 0; }));
    std::int64_t grid = 0;
    {
        const auto table = tw::LockTaskTable();
        grid = item.Task.SchedulerData.MinutelyHMS;
    }
    EXPECT_EQ(grid % 60, 0);
    EXPECT_LE(grid, CurrentLocalTime64());
    EXPECT_GT(grid, before - 60);
    EXPECT_EQ(item.NextRunTime, grid + 3600);
}

// The mails of the SMTP sink whose text holds `marker`.
std::vector<std::string> MailsWith(const std::string& marker) {
    std::vector<std::string> mails;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(PeerEnv("TW_SMTP_MAILDIR"), error)) {
        if (entry.path().extension() != ".eml") continue;
        std::string text = ReadFileBytes(entry.path());
        if (text.find(marker) != std::string::npos) mails.push_back(std::move(text));
    }
    return mails;
}

// Options that send error mails to the SMTP sink under `subject`.
TOptions ErrorMailOptions(const std::string& subject) {
    TOptions options;
    options.UseSMTP = 1;
    options.EmailErrorReport = 1;
    options.SMTPOptions.Host = tw::Utf8ToWide(PeerEnv("TW_SMTP_HOST"));
    options.SMTPOptions.Port = std::stoi(PeerEnv("TW_SMTP_NOAUTH_PORT"));
    options.SMTPOptions.AuthenticationMethod = 0;
    options.EMail.Subject = tw::Utf8ToWide(subject);
    options.EMail.FromAddress = L"tarnwell@example.org";
    options.EMail.ToList = {{L"Admin", L"admin@example.org"}};
    return options;
}

#define REQUIRE_SMTP_SINK() TW_REQUIRE_PEERS_FOUND(!PeerEnv("TW_SMTP_NOAUTH_PORT").empty(), "SMTP sink")

TEST_F(TaskManagerTest, FailedRunMailsItsErrorsOnce) {
    TW_REQUIRE_PEER(peer, FindMariaDb());
    REQUIRE_SMTP_SINK();
    ScratchDatabase db(peer);
    const std::string subject = "tw-error-mail-" + std::to_string(::getpid()) + "-" + db.name();
    TOptions options = ErrorMailOptions(subject);
    tw::ReplaceOptions(options);

    // A "/" in the task's name must not break the attachment's file name.
    TTask task = ScriptTask(peer, db, {L"DO 1", L"INSERT INTO missing VALUES ('caf\u00e9')"});
    task.Name = L"night/ly";
    CTaskListItem& failing = Add(task);
    ASSERT_EQ(manager_.RunTaskNow(failing), 1);
    ASSERT_TRUE(WaitUntil([&] { return failing.State == 1 && !HasThread(failing); }));
    ASSERT_TRUE(RunLogHas(failing, L"Successfully sent the email."));
    const auto mails = MailsWith(subject);
    ASSERT_EQ(mails.size(), 1u);
    EXPECT_NE(mails[0].find("filename=\"Log of night_ly-"), std::string::npos);
    // The attached run log holds the whole run up to its error, written before the mail left.
    std::string described;
    RunCommand({"/usr/bin/python3", std::string(TW_SOURCE_DIR) + "/tests/servers/smtp_inspect.py",
                PeerEnv("TW_SMTP_MAILDIR"), subject},
               &described);
    const std::size_t part = described.rfind("{\"type\": ", described.find("\"filename\": \"Log of"));
    ASSERT_NE(part, std::string::npos) << described;
    const std::string attached = described.substr(part, described.find("\"raw\": ", part) - part);
    // UTF-8 text, as a mail client shows it: no NUL between the letters.
    EXPECT_NE(attached.find("\"type\": \"text/plain\""), std::string::npos) << attached;
    EXPECT_NE(attached.find("\"charset\": \"utf-8\""), std::string::npos) << attached;
    EXPECT_NE(attached.find("\"nul\": false"), std::string::npos) << attached;
    EXPECT_NE(attached.find("Running..."), std::string::npos) << attached;
    EXPECT_NE(attached.find("Error Info"), std::string::npos) << attached;
    EXPECT_NE(attached.find("(2nd)"), std::string::npos) << attached;
    EXPECT_NE(attached.find("caf\xC3\xA9"), std::string::npos) << attached;
    EXPECT_NE(mails[0].find("Task Name: night/ly"), std::string::npos);
    EXPECT_NE(mails[0].find("(2nd)"), std::string::npos);
    // The error went to the error reports file as well.
    std::vector<TLogEntry> reports;
    ASSERT_TRUE(
        WaitUntil([&] { return LoadErrorEntries(reports, tw::ErrorReportsFilePath()) == 0 && reports.size() == 1; }));
    EXPECT_NE(reports[0].LogInformation.find(L"(2nd)"), std::wstring::npos);

    // Without the attachment bit the mail carries no run log; a run without errors sends none.
    options.EmailErrorReport = 0;
    options.EMail.Subject = tw::Utf8ToWide(subject + "-bare");
    tw::ReplaceOptions(options);
    ASSERT_EQ(manager_.RunTaskNow(failing), 1);
    ASSERT_TRUE(WaitUntil([&] { return failing.State == 1 && !HasThread(failing); }));
    const auto bare = MailsWith(subject + "-bare");
    ASSERT_EQ(bare.size(), 1u);
    EXPECT_EQ(bare[0].find("Log of"), std::string::npos);

    CTaskListItem& clean = Add(ScriptTask(peer, db, {L"DO 1"}));
    ASSERT_EQ(manager_.RunTaskNow(clean), 1);
    ASSERT_TRUE(WaitUntil([&] { return clean.State == 1 && !HasThread(clean); }));
    EXPECT_EQ(MailsWith(subject).size(), 2u);
}

int ThrowingRunner(std::wstring&, CTaskManager&, CTaskListItem&) { throw std::runtime_error("broken runner"); }

// A runner that throws fails its run like any other failure: the error line as the run's last
// word (no "Finished." after it), the error mail, and the state back to waiting (a scheduled task) or stopped (a
// run-once run).
TEST_F(TaskManagerTest, RunnerThatThrowsFailsTheRun) {
    REQUIRE_SMTP_SINK();
    const std::string subject = "tw-thrown-" + std::to_string(::getpid());
    tw::ReplaceOptions(ErrorMailOptions(subject));
    ReplaceTaskRunnerForTests(TaskType::SqlScript, &ThrowingRunner);
    TTask task;
    task.Name = L"throws";
    task.Type = 6;
    CTaskListItem& once = Add(task);
    task.ID = -1;
    task.UseScheduler = 1;
    task.SchedulerData = DailyAt(CurrentLocalTime64() + 365 * kDay);
    CTaskListItem& scheduled = Add(task);
    ASSERT_EQ(manager_.StartTask(scheduled, 0), 1);
    ASSERT_TRUE(WaitUntil([&] { return scheduled.State == 0; }));

    struct Case {
        CTaskListItem* item;
        int endState;
        bool thread;
    };
    int runs = 0;
    for (const Case& c : {Case{&once, 1, false}, Case{&scheduled, 0, true}}) {
        SCOPED_TRACE(c.endState);
        ASSERT_EQ(manager_.RunTaskNow(*c.item), 1);
        ASSERT_TRUE(RunLogHas(*c.item, L"Successfully sent the email."));
        ASSERT_TRUE(WaitUntil([&] { return c.item->State == c.endState && HasThread(*c.item) == c.thread; }));
        const auto texts = TextsOf(CurrentRunLog(c.item->LogSetId));
        const auto error =
            std::find(texts.begin(), texts.end(), L"The run ended with an unexpected error: broken runner.");
        ASSERT_NE(error, texts.end());
        EXPECT_EQ(std::find(texts.begin(), texts.end(), L"Finished."), texts.end());
        EXPECT_TRUE(WaitUntil([&] { return MailsWith(subject).size() == static_cast<std::size_t>(runs + 1); }));
        ++runs;
    }
    EXPECT_NE(MailsWith(subject)[0].find("Task Name: throws"), std::string::npos);
}

std::atomic<int> g_ScriptedResult{0};

int ScriptedRunner(std::wstring&, CTaskManager&, CTaskListItem&) { return g_ScriptedResult.load(); }

// How each run ended is kept with the task, in the table and in the task-list file at once: a
// run stopped by the user (the runners' cancelled result) shows as stopped until a later run
// ends, and a failure before it stays for that later run to clear.
TEST_F(TaskManagerTest, HowEachRunEndedIsKeptWithTheTask) {
    ReplaceTaskRunnerForTests(TaskType::SqlScript, &ScriptedRunner);
    TTask task;
    task.Name = L"ends";
    task.Type = 6;
    CTaskListItem& item = Add(task);
    ASSERT_EQ(SaveTaskList(tw::TaskListFilePath(), g_DataFolder), 0);
    const auto onFile = [&] {
        std::vector<TTask> tasks;
        EXPECT_EQ(LoadTaskList(tasks, tw::TaskListFilePath()), 0);
        return tasks.empty() ? TTask() : tasks.front();
    };
    const struct {
        const char* what;
        int result;
        int failed;
        int stopped;
    } runs[] = {
        {"a failure", -1, 1, 0},
        {"a stop after it keeps the failure on record", 2, 1, 1},
        {"a run that ends well clears both", 0, 0, 0},
        {"a stop after a good run", 2, 0, 1},
        {"a failure after a stop", -1, 1, 0},
    };
    std::int64_t last = 0;
    for (const auto& run : runs) {
        SCOPED_TRACE(run.what);
        g_ScriptedResult = run.result;
        // Runs start a second apart at least: the file keeps a run's facts by its start.
        ASSERT_TRUE(WaitUntil([&] { return CurrentLocalTime64() > last; }));
        ASSERT_EQ(manager_.RunTaskNow(item), 1);
        ASSERT_TRUE(WaitUntil([&] { return LastRun(item) > last && !HasThread(item); }));
        last = LastRun(item);
        {
            const auto table = tw::LockTaskTable();
            EXPECT_EQ(item.Task.LastRunFailed, run.failed);
            EXPECT_EQ(item.Task.LastRunStopped, run.stopped);
        }
        const TTask stored = onFile();
        EXPECT_EQ(stored.LastRunTime, last);
        EXPECT_EQ(stored.LastRunFailed, run.failed);
        EXPECT_EQ(stored.LastRunStopped, run.stopped);
    }
}

// A host that takes longer to open a run's log than a stop waits for the task thread, as a
// window busy elsewhere does: it goes on only once the test lets it (after the stop gave the
// thread up), and then stays a while longer inside the call; it changes its own state after.
class SlowStartHost : public CHeadlessTaskHost {
public:
    void OnTaskRunStarted(int taskId, int logSetId) override {
        entered = true;
        while (!released) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        std::this_thread::sleep_for(std::chrono::milliseconds(1500));
        CHeadlessTaskHost::OnTaskRunStarted(taskId, logSetId);
        ++finished_;
    }
    std::atomic<bool> entered{false};
    std::atomic<bool> released{false};

private:
    int finished_ = 0;
};

// The window closes while a task thread it stopped, and had to abandon, is still inside a call
// to it: the full stop waits for that call, so the window may go at once after it; the thread
// runs on to its end and reaches nothing that was freed (AddressSanitizer watches).
TEST_F(TaskManagerTest, AnAbandonedTaskThreadNeverReachesTheHostAfterTheFullStop) {
    manager_.Stop(1);
    auto host = std::make_unique<SlowStartHost>();
    ASSERT_EQ(manager_.Start(host.get(), 1), 1);
    TTask task;
    task.Name = L"slow window";
    task.Type = 99;
    CTaskListItem& item = Add(task);
    ASSERT_EQ(manager_.RunTaskNow(item), 1);
    ASSERT_TRUE(WaitUntil([&] { return host->entered.load(); }));
    EXPECT_EQ(manager_.StopTask(item), 1);  // the stop's time-out passes: the thread is abandoned
    EXPECT_FALSE(HasThread(item));
    host->released = true;
    manager_.Stop(1);
    host.reset();
    // The abandoned thread finishes its run: the log writer wrote its entries while the stop
    // waited, or they stay queued once no writer is left.
    std::vector<TLogEntry> posted;
    EXPECT_TRUE(WaitUntil([&] {
        for (TLogEntry& entry : TakePostedEntries()) posted.push_back(std::move(entry));
        return HasText(posted, L"Finished.") || HasText(CurrentRunLog(item.LogSetId), L"Finished.");
    }));
    ASSERT_EQ(manager_.Start(&host_, 1), 1);  // as the fixture expects
}

// A host that stops draining its log events holds a task thread no longer than the bound.
TEST_F(TaskManagerTest, UndrainedLogQueueDoesNotHoldTheThread) {
    host_.drains = false;
    TTask task;
    task.Name = L"no work";
    task.Type = 99;
    CTaskListItem& item = Add(task);
    const auto start = std::chrono::steady_clock::now();
    ASSERT_EQ(manager_.RunTaskNow(item), 1);
    EXPECT_TRUE(WaitUntil([&] { return item.State == 1 && !HasThread(item); }));
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
    host_.drains = true;
}

}  // namespace
