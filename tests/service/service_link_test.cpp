// Two processes against the test server: this program's task manager (headless host) and the
// service program. The service takes the tasks over, runs them, and hands them back; the
// program forwards every task operation and mirrors states and log entries.
#include <gtest/gtest.h>

#include <linux/sockios.h>
#include <signal.h>
#include <spawn.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "ServiceProgram.h"
#include "core/program/LogQueue.h"
#include "core/program/ProgramGlobals.h"
#include "core/program/TaskTable.h"
#include "core/store/TaskStore.h"
#include "core/text/TextHelpers.h"
#include "engine/MySqlTestPeer.h"
#include "execution/ExecutionFixture.h"
#include "execution/link/ServiceChannels.h"
#include "execution/link/ServiceLink.h"
#include "execution/manager/TaskManager.h"
#include "platform/LockFile.h"
#include "platform/PathText.h"
#include "platform/TextCodec.h"
#include "stores/DataFolder.h"
#include "stores/StorePaths.h"

extern char** environ;

namespace {

using namespace tw::test;

std::string LinkServiceProgram() {
    if (const char* program = std::getenv("TW_SERVICE_PROGRAM"); program && *program) return program;
    return BuiltServiceProgram();
}

class ServiceLinkTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Both processes find the same data folder and runtime folder through the
        // environment, as two programs of one user do.
        const auto home = temp_.path() / "home";
        const auto run = temp_.path() / "run";
        std::filesystem::create_directories(home);
        std::filesystem::create_directories(temp_.path() / "shared");
        std::filesystem::create_directories(run);
        std::filesystem::permissions(run, std::filesystem::perms::owner_all);
        ::setenv("HOME", home.c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", (home / ".config").c_str(), 1);
        ::setenv("TW_SHARED_ROOT", (temp_.path() / "shared").c_str(), 1);
        ::setenv("XDG_RUNTIME_DIR", run.c_str(), 1);
        g_DataFolder = tw::DataRootBelow(tw::PathToWide(home / "Documents"));
        for (const wchar_t* sub : {L"Logs", L"History", L"Temp"})
            std::filesystem::create_directories(tw::WideToPath(g_DataFolder + sub));
        tw::ReplaceOptions(TOptions{});
        {
            const std::lock_guard lock(g_TaskLogSetsLock);
            g_TaskLogSets.clear();
        }
        InitTaskTable();
        TakePostedEntries();
    }

    void TearDown() override {
        g_TaskManager.StopAllTasks();
        g_TaskManager.Stop(1);
        StopService();
        DestroyTaskTable();
    }

    void StartService() {
        const std::string program = LinkServiceProgram();
        ASSERT_FALSE(program.empty());
        char* argv[] = {const_cast<char*>(program.c_str()), nullptr};
        ASSERT_EQ(::posix_spawn(&service_, program.c_str(), nullptr, nullptr, argv, environ), 0);
    }

    // SIGTERM, as systemd stops it, and waits for it to end; true when it ended cleanly.
    bool StopService() {
        if (service_ <= 0) return true;
        ::kill(service_, SIGTERM);
        int status = 0;
        while (::waitpid(service_, &status, 0) < 0 && errno == EINTR) {
        }
        service_ = 0;
        return WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }

    // Adds a task of this program with its log folder; the id it got.
    int AddTask(TTask task) {
        CTaskListItem item;
        EXPECT_NE(g_TaskManager.AddTask(item, task), nullptr);
        EXPECT_EQ(CreateTaskLogFolder(task.ID), 0);
        return task.ID;
    }

    static TTask SqlTask(const MariaDbPeer& peer, const ScratchDatabase& db, const std::wstring& name,
                         const std::wstring& statement) {
        TTask task;
        task.Name = name;
        task.Type = 6;
        task.SourceServer = PeerConnection(peer);
        task.SourceServer.DatabaseName = db.wname();
        task.SQLStatements = {statement};
        return task;
    }

    // A daily task whose next run lies a year ahead: its thread waits.
    static TTask WaitingTask(const MariaDbPeer& peer, const ScratchDatabase& db) {
        TTask task = SqlTask(peer, db, L"waits", L"SELECT 1");
        task.UseScheduler = 1;
        task.SchedulerData.SchedulerType = 2;
        task.SchedulerData.DailyType = 0;
        task.SchedulerData.DailyDays = 1;
        task.SchedulerData.BeginDate = CurrentLocalTime64() + 365 * 86400;
        task.SchedulerData.DailyHMS = task.SchedulerData.BeginDate;
        return task;
    }

    static CTaskListItem& Item(int id) { return *GetTaskListItem(id); }

    // Runs the task at once through the link and waits until the service reports the run
    // begun and ended (the mirrored states): a run now reaches only a task that is not
    // running any more.
    static bool RunAndWait(int id) {
        g_TaskManager.RunTaskNow(Item(id));
        return WaitUntil([&] { return Item(id).State == 2; }) && WaitUntil([&] { return Item(id).State == 1; });
    }

    static bool LogHas(int id, const std::wstring& text) {
        bool found = false;
        tw::WithTaskLogSet(Item(id).LogSetId, [&](TTaskLogSet& set) {
            for (const auto& entry : set.Entries) found = found || entry.LogInformation == text;
        });
        return found;
    }

    static std::string DumpLog(int id) {
        std::string out;
        tw::WithTaskLogSet(Item(id).LogSetId, [&](TTaskLogSet& set) {
            for (const auto& entry : set.Entries)
                out += std::to_string(entry.Date) + " " + std::to_string(entry.LogID) + " " +
                       tw::WideToUtf8(entry.LogInformation) + "\n";
        });
        return out;
    }

    static int RowsOf(const ScratchDatabase& db, const std::string& tag) {
        return std::stoi(db.Query("SELECT COUNT(*) FROM runs WHERE tag = '" + tag + "'"));
    }

    static bool ServiceOwns() { return tw::LockFile::IsHeldByAnyone(tw::LinkPath(tw::kRoleTaskManager)); }

    TempDir temp_;
    CHeadlessTaskHost host_;
    pid_t service_ = 0;
};

// The first file below `folder` whose name ends with `suffix`; empty when none.
std::filesystem::path FindFile(const std::filesystem::path& folder, const std::string& suffix) {
    std::error_code ec;
    for (std::filesystem::recursive_directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
        if (it->is_regular_file(ec) && it->path().filename().string().ends_with(suffix)) return it->path();
    return {};
}

// The service program as built (its folder as the build left it, nothing added by a test) runs
// due backups into a ZIP, a tar.gz and a self-extracting archive; the stock tools read them.
TEST_F(ServiceLinkTest, TheBuiltServiceMakesEveryArchiveForm) {
    TW_REQUIRE_PEER(peer, FindMariaDb());
    ScratchDatabase db(peer);
    db.Query("CREATE TABLE t (id INT PRIMARY KEY, v VARCHAR(20)); INSERT INTO t VALUES (1, 'one'), (2, 'two')");
    struct Form {
        const char* name;
        int format;
        int selfExtracting;
        const char* suffix;
    };
    const Form forms[] = {{"zip", 0, 0, ".zip"}, {"tgz", 1, 0, ".tar.gz"}, {"sfx", 0, 1, ".exe"}};
    const std::int64_t now = CurrentLocalTime64();
    for (const Form& form : forms) {
        TTask task;
        task.Name = tw::Utf8ToWide(form.name);
        task.Type = 0;
        task.SourceServer = PeerConnection(peer);
        TDatabaseItem database;
        database.Name = db.wname();
        task.BackupOptions.arrDatabase.push_back(database);
        task.BackupOptions.BackupNewDatabases = 0;
        task.BackupFilesOptions.DataToNewPath = tw::PathToWide(temp_.path() / "out" / form.name);
        task.BackupFilesOptions.UseCompress = 1;
        task.BackupFilesOptions.Compress.CompressFormat = form.format;
        task.BackupFilesOptions.Compress.SelfExtracting = form.selfExtracting;
        // Daily, due a few seconds ago: the service runs it at its first wake.
        task.UseScheduler = 1;
        task.SchedulerData.SchedulerType = 2;
        task.SchedulerData.DailyType = 0;
        task.SchedulerData.DailyDays = 1;
        task.SchedulerData.BeginDate = now - 10;
        task.SchedulerData.DailyHMS = now - 10;
        AddTask(task);
    }
    ASSERT_EQ(SaveTaskList(tw::TaskListFilePath(), g_DataFolder), 0);
    StartService();

    const auto opens = [&](const Form& form, std::string& out) {
        const auto archive = FindFile(temp_.path() / "out" / form.name, form.suffix);
        if (archive.empty()) return false;
        if (form.format == 1) return RunCommand({"tar", "-tzf", archive.string()}, &out) == 0;
        return RunCommand({"unzip", "-t", archive.string()}, &out) == 0;
    };
    for (const Form& form : forms) {
        std::string out;
        EXPECT_TRUE(WaitUntil([&] { return opens(form, out); })) << form.name << ": " << out;
        EXPECT_NE(out.find(".sql"), std::string::npos) << form.name << ": " << out;
    }
    // The self-extracting archive unpacks itself.
    const auto sfx = FindFile(temp_.path() / "out" / "sfx", ".exe");
    ASSERT_FALSE(sfx.empty());
    std::filesystem::permissions(sfx, std::filesystem::perms::owner_exec, std::filesystem::perm_options::add);
    const auto unpacked = temp_.path() / "unpacked";
    std::string out;
    EXPECT_EQ(RunCommand({sfx.string(), "-d", unpacked.string()}, &out), 0) << out;
    EXPECT_FALSE(FindFile(unpacked, ".sql").empty()) << out;
    EXPECT_TRUE(StopService());
}

TEST_F(ServiceLinkTest, ProgramFirstThenServiceTakesOverRunsAndHandsBack) {
    TW_REQUIRE_PEER(peer, FindMariaDb());
    ScratchDatabase db(peer);
    db.Query("CREATE TABLE runs (tag VARCHAR(10))");
    const int waiting = AddTask(WaitingTask(peer, db));
    const int manual = AddTask(SqlTask(peer, db, L"manual", L"INSERT INTO runs VALUES ('a')"));
    const int broken = AddTask(SqlTask(peer, db, L"broken", L"INSERT INTO tw_missing_table VALUES (1)"));
    ASSERT_EQ(SaveTaskList(tw::TaskListFilePath(), g_DataFolder), 0);
    const auto onFile = [](int id) {
        std::vector<TTask> tasks;
        EXPECT_EQ(LoadTaskList(tasks, tw::TaskListFilePath()), 0);
        for (const TTask& task : tasks)
            if (task.ID == id) return task;
        return TTask();
    };

    ASSERT_EQ(g_TaskManager.Start(&host_, 1), 1);
    g_TaskManager.StartAutomaticTasks();
    ASSERT_TRUE(WaitUntil([&] { return Item(waiting).State == 0; }));

    // A run here fails; the list is not saved after it (as when this program is killed), yet
    // the file knows the run and its failure.
    g_TaskManager.RunTaskNow(Item(broken));
    ASSERT_TRUE(WaitUntil([&] { return Item(broken).State == 1 && Item(broken).Task.LastRunFailed == 1; }));
    const std::int64_t firstRun = Item(broken).Task.LastRunTime;
    ASSERT_GT(firstRun, 0);
    EXPECT_EQ(onFile(broken).LastRunTime, firstRun);
    EXPECT_EQ(onFile(broken).LastRunFailed, 1);

    // The service asks for the tasks: this program stops its own and becomes the client.
    StartService();
    ASSERT_TRUE(WaitUntil([] { return g_TaskManager.RunsTasksLocally() == 0; }));
    ASSERT_TRUE(WaitUntil([] { return ServiceOwns(); }));
    // The service started the automatic task itself: its state comes over the link.
    ASSERT_TRUE(WaitUntil([&] { return Item(waiting).State == 0 && Item(waiting).NextRunTime > 0; }));
    // What the service reports of the failed task is what this program knew.
    EXPECT_EQ(Item(broken).Task.LastRunTime, firstRun);
    EXPECT_EQ(Item(broken).Task.LastRunFailed, 1);
    // It fails again under the service, which keeps that in the file too.
    ASSERT_TRUE(RunAndWait(broken));
    const std::int64_t secondRun = Item(broken).Task.LastRunTime;
    EXPECT_GE(secondRun, firstRun);
    EXPECT_EQ(Item(broken).Task.LastRunFailed, 1);
    EXPECT_TRUE(WaitUntil([&] { return onFile(broken).LastRunTime == secondRun; }));

    g_TaskManager.RunTaskNow(Item(manual));
    ASSERT_TRUE(WaitUntil([&] { return LogHas(manual, L"Finished."); }));
    EXPECT_EQ(RowsOf(db, "a"), 1);
    EXPECT_TRUE(LogHas(manual, L"Running..."));
    EXPECT_TRUE(WaitUntil([&] { return Item(manual).Task.LastRunTime > 0; }));
    // The service wrote the run log itself, in the folder both share.
    EXPECT_TRUE(WaitUntil([&] { return !CurrentRunLog(Item(manual).LogSetId).empty(); }));

    // The service stops: this program takes the tasks back and starts its automatic task.
    EXPECT_TRUE(StopService());
    ASSERT_TRUE(WaitUntil([] { return g_TaskManager.RunsTasksLocally() == 1; }));
    EXPECT_TRUE(WaitUntil([&] { return Item(waiting).ThreadId != 0 && Item(waiting).State == 0; }));
    EXPECT_EQ(Item(manual).State, 1);
    // The facts stay as they were after the hand-back, and a reload of the file gives them too.
    EXPECT_EQ(Item(broken).Task.LastRunTime, secondRun);
    EXPECT_EQ(Item(broken).Task.LastRunFailed, 1);
    EXPECT_EQ(Item(manual).Task.LastRunFailed, 0);
    EXPECT_EQ(onFile(broken).LastRunFailed, 1);
    EXPECT_EQ(onFile(manual).LastRunTime, Item(manual).Task.LastRunTime);
    EXPECT_EQ(onFile(manual).LastRunFailed, 0);

    // A restart of this program finds no signal left over: it stays the owner.
    g_TaskManager.StopAllTasks();
    g_TaskManager.Stop(1);
    for (const char* role : {tw::kRoleServiceStart, tw::kRoleServiceStop}) {
        tw::NamedSignal probe;
        ASSERT_TRUE(probe.Open(tw::LinkPath(role)));
        EXPECT_EQ(probe.TakeAll(), 0) << role;
    }
    ASSERT_EQ(g_TaskManager.Start(&host_, 1), 1);
    EXPECT_EQ(g_TaskManager.RunsTasksLocally(), 1);
}

TEST_F(ServiceLinkTest, ServiceFirstThenEveryOperationIsForwarded) {
    TW_REQUIRE_PEER(peer, FindMariaDb());
    ScratchDatabase db(peer);
    db.Query("CREATE TABLE runs (tag VARCHAR(10))");
    StartService();
    ASSERT_TRUE(WaitUntil([] { return ServiceOwns(); }));

    // The service owns the tasks: the manager starts as its client, connected at once.
    EXPECT_EQ(g_TaskManager.Start(&host_, 1), 0);
    EXPECT_EQ(g_TaskManager.RunsTasksLocally(), 0);

    // Added here, with its id given before it is sent.
    const int id = AddTask(SqlTask(peer, db, L"forwarded", L"INSERT INTO runs VALUES ('a')"));
    ASSERT_TRUE(RunAndWait(id));
    EXPECT_EQ(RowsOf(db, "a"), 1);
    EXPECT_TRUE(WaitUntil([&] { return LogHas(id, L"Finished."); }));

    // A task whose count of backups to keep is below 1 is refused there: its run never comes,
    // while a task added after it runs.
    TTask refused = SqlTask(peer, db, L"refused", L"INSERT INTO runs VALUES ('r')");
    refused.BackupFilesOptions.DeleteBackupFileByTimes = 1;
    refused.BackupFilesOptions.DeleteBuckupFileNumberByTimes = 0;
    const int refusedId = AddTask(refused);
    g_TaskManager.RunTaskNow(Item(refusedId));
    const int after = AddTask(SqlTask(peer, db, L"after", L"INSERT INTO runs VALUES ('s')"));
    ASSERT_TRUE(RunAndWait(after));
    EXPECT_EQ(RowsOf(db, "s"), 1);
    EXPECT_EQ(RowsOf(db, "r"), 0);

    // Changed here, run there with the new statement.
    TTask changed = Item(id).Task;
    changed.SQLStatements = {L"INSERT INTO runs VALUES ('b')"};
    g_TaskManager.ModifyTask(Item(id), changed);
    ASSERT_TRUE(RunAndWait(id));
    EXPECT_EQ(RowsOf(db, "b"), 1);

    // Deleted and restored: it runs again.
    g_TaskManager.DeleteTask(id);
    EXPECT_EQ(Item(id).Task.Deleted, 1);
    g_TaskManager.RestoreTask(id);
    EXPECT_EQ(Item(id).Task.Deleted, 0);
    ASSERT_TRUE(RunAndWait(id));
    EXPECT_EQ(RowsOf(db, "b"), 2);

    // A long run is stopped through the link: the service cancels it.
    // Named apart from what other tests run on the server meanwhile.
    const std::string sleep = "SELECT SLEEP(3600) AS tw_link_" + std::to_string(::getpid());
    TTask slow = changed;
    slow.SQLStatements = {tw::Utf8ToWide(sleep)};
    g_TaskManager.ModifyTask(Item(id), slow);
    g_TaskManager.RunTaskNow(Item(id));
    // Stopped once the statement runs on the server (a stop before the run only ends the
    // thread, with no cancel to write).
    const auto sleeping = [&] {
        return db.Query("SELECT COUNT(*) FROM information_schema.PROCESSLIST WHERE INFO = '" + sleep + "'") == "1";
    };
    ASSERT_TRUE(WaitUntil(sleeping)) << DumpLog(id);
    g_TaskManager.StopTask(Item(id));
    EXPECT_TRUE(WaitUntil([&] { return LogHas(id, L"Stopped by the user."); }));
    EXPECT_TRUE(WaitUntil([&] { return Item(id).State == 1; }));
    // The stop comes back over the link as the task's last run.
    EXPECT_TRUE(WaitUntil(
        [&] {
            const auto table = tw::LockTaskTable();
            return Item(id).Task.LastRunStopped == 1;
        }));

    // An automatic task started here waits there.
    const int waiting = AddTask(WaitingTask(peer, db));
    g_TaskManager.StartTask(Item(waiting), 0);
    EXPECT_TRUE(WaitUntil([&] { return Item(waiting).State == 0 && Item(waiting).NextRunTime > 0; }));

    // Purged here and there: later states leave the other task untouched.
    g_TaskManager.PurgeTask(id);
    EXPECT_EQ(GetTaskListItem(id), nullptr);
    EXPECT_EQ(Item(waiting).State, 0);
    EXPECT_TRUE(StopService());
}

// A client of the link made of two raw sockets of this process, as a stalling or hostile
// program would hold them.
struct RawLinkClient {
    tw::UniqueFd in = tw::ConnectLink(tw::LinkPath(tw::kRolePipeIn));
    tw::UniqueFd out = tw::ConnectLink(tw::LinkPath(tw::kRolePipeOut));

    // True when the service greeted this client with the task states: it is being served.
    bool Served() const {
        tw::SocketByteSource source(out.get(), -1, 20000);
        tw::ServiceMessage message;
        return tw::ReadServiceMessage(source, message) == tw::LinkRead::Complete &&
               message.Code == PIPE_MSG_TASK_STATUS;
    }
};

// True when the peer of the socket has read every byte sent on it so far.
bool AllTaken(int fd) {
    int queued = 0;
    return ::ioctl(fd, SIOCOUTQ, &queued) == 0 && queued == 0;
}

// Announces a task text of the largest length and then sends a byte now and then, never the
// whole: a command that would hold a reader for as long as the sender likes.
class StallingSender {
public:
    explicit StallingSender(int fd) : fd_(fd) {
        std::string start;
        tw::AppendInt32(start, PIPE_CMD_ADD_TASK);
        tw::AppendInt32(start, tw::kMaxLinkTextUnits);
        start += "ab";
        tw::WriteAll(fd_, start);
        thread_ = std::thread([this] {
            while (!done_) {
                ::send(fd_, "c", 1, MSG_NOSIGNAL | MSG_DONTWAIT);
                std::this_thread::sleep_for(std::chrono::milliseconds(200));
            }
        });
    }
    ~StallingSender() {
        done_ = true;
        thread_.join();
    }

private:
    int fd_;
    std::atomic<bool> done_{false};
    std::thread thread_;
};

TEST_F(ServiceLinkTest, AStallingClientHoldsNeitherOtherClientsNorTheStop) {
    StartService();
    ASSERT_TRUE(WaitUntil([] { return ServiceOwns(); }));

    RawLinkClient stalling;
    ASSERT_TRUE(stalling.in && stalling.out);
    ASSERT_TRUE(stalling.Served());
    {
        const StallingSender sender(stalling.in.get());
        RawLinkClient other;
        ASSERT_TRUE(other.in && other.out);
        EXPECT_TRUE(other.Served());
    }

    RawLinkClient last;
    ASSERT_TRUE(last.in && last.out);
    ASSERT_TRUE(last.Served());
    const StallingSender sender(last.in.get());
    // The service is amid the command once it has taken every byte sent so far.
    ASSERT_TRUE(WaitUntil([&] { return AllTaken(last.in.get()); }));
    ::kill(service_, SIGTERM);
    int status = 0;
    // The stalling client, which never ends its command, does not hold the stop.
    EXPECT_TRUE(WaitUntil([&] { return ::waitpid(service_, &status, WNOHANG) == service_; }));
    if (::waitpid(service_, &status, WNOHANG) == 0) {
        ::kill(service_, SIGKILL);
        ::waitpid(service_, &status, 0);
    }
    service_ = 0;
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

}  // namespace
