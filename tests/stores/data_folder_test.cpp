/*
 * Tests start-up preparation of the data folder and the close-time saves that go through the
 * scratch folder. PrepareDataFolders reads WorkFor.dat in the shared root to choose the user or
 * shared root, and makes the Logs, History and Temp folders. It empties Temp except for folders
 * whose .owner file another process holds locked, and deletes dot-prefixed leftovers of
 * interrupted atomic writes unless they are locked. Failures go through the message-box hook,
 * which the fixture records as caption|text, with |error added for the error icon. The ...ViaTemp
 * saves build their file in the scratch folder and then replace the data file.
 */
#include "stores/DataFolder.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <random>
#include <set>
#include <thread>

#include "StoresFixture.h"
#include "core/files/AtomicFile.h"
#include "core/store/TaskStore.h"
#include "platform/LockFile.h"
#include "platform/TextCodec.h"
#include "stores/ConnectionsFile.h"
#include "stores/ErrorReports.h"
#include "stores/MessageHook.h"
#include "stores/ScratchFolder.h"
#include "stores/StorePaths.h"

namespace tw::test {
namespace {

class DataFolderTest : public StoresTest {
protected:
    void SetUp() override {
        StoresTest::SetUp();
        user_ = PathToWide(temp_.path() / "home" / "Documents");
        shared_ = PathToWide(temp_.path() / "shared");
        messages_.clear();
        // Records every message so that tests can check both the number of messages shown and
        // their exact wording.
        SetMessageBoxHook([this](const std::wstring& caption, const std::wstring& text, MessageIcon icon) {
            messages_.push_back(caption + L"|" + text + (icon == MessageIcon::Error ? L"|error" : L""));
        });
    }
    void TearDown() override {
        // The hook captures this fixture; clearing it keeps later messages from reaching a
        // destroyed vector.
        SetMessageBoxHook({});
        StoresTest::TearDown();
    }

    // WorkFor.dat always sits in the shared data root, whichever root it selects.
    std::filesystem::path WorkForFile() const { return WideToPath(DataRootBelow(shared_)) / "WorkFor.dat"; }

    std::wstring user_, shared_;
    std::vector<std::wstring> messages_;
};

TEST_F(DataFolderTest, WorkForChoosesTheRoot) {
    struct Case {
        const char* name;
        std::optional<std::string> content;  // nullopt: no file
        bool allUsers;
    };
    // A leading number other than zero, with blanks allowed before it, selects the shared root:
    // "1", "2" and " 7" do; "x1", "0" and a missing file do not. UTF-16LE text with a byte-order
    // mark is read as well.
    const Case cases[] = {
        {"missing", std::nullopt, false},
        {"one", "1", true},
        {"two", "2", true},
        {"blank seven", " 7", true},
        {"x one", "x1", false},
        {"zero", "0", false},
        {"UTF-16LE with BOM", std::string("\xFF\xFE", 2) + WideToUtf16Le(L"1"), true},
    };
    for (const auto& c : cases) {
        // Each case gets its own pair of folders, so one case's WorkFor.dat cannot decide the next
        // case's root.
        shared_ = PathToWide(temp_.path() / "shared" / c.name);
        user_ = PathToWide(temp_.path() / "user" / c.name);
        if (c.content) {
            std::filesystem::create_directories(WorkForFile().parent_path());
            WriteFileBytes(WorkForFile(), *c.content);
        }
        ASSERT_TRUE(PrepareDataFolders(user_, shared_)) << c.name;
        EXPECT_EQ(g_DataFolder, DataRootBelow(c.allUsers ? shared_ : user_)) << c.name;
        // A missing file is created holding "0"; an existing file is left exactly as written.
        EXPECT_EQ(ReadFileBytes(WorkForFile()), c.content.value_or("0")) << c.name;
        for (const char* sub : {"Logs", "History", "Temp"})
            EXPECT_TRUE(std::filesystem::is_directory(WideToPath(g_DataFolder) / sub)) << c.name << sub;
        // The shared root is created even when the user root is chosen, since WorkFor.dat lives
        // there.
        EXPECT_TRUE(std::filesystem::is_directory(WideToPath(DataRootBelow(shared_)))) << c.name;
    }
    EXPECT_TRUE(messages_.empty());
}

TEST_F(DataFolderTest, StartEmptiesTempButSparesOtherRunningProcesses) {
    ASSERT_TRUE(PrepareDataFolders(user_, shared_));
    const std::filesystem::path temp = WideToPath(TempFolder());
    WriteFileBytes(temp / "left.txt", "x");
    std::filesystem::create_directories(temp / "sub" / "deeper");
    WriteFileBytes(temp / "sub" / "deeper" / "f", "x");
    std::filesystem::create_directories(temp / "p1");  // a process that ended without cleaning up
    WriteFileBytes(temp / "p1" / ".owner", "");
    std::filesystem::create_directories(temp / "p2");  // a running process (the service program, say)
    WriteFileBytes(temp / "p2" / "staging.zip", "x");
    // Holding the lock on p2/.owner marks p2 as a running process's folder, so it is spared. p1's
    // .owner exists but is unlocked, so p1 is removed with the rest.
    LockFile other;
    ASSERT_TRUE(other.TryLock(temp / "p2" / ".owner"));
    // A file in this process's own scratch folder; the start empties it but keeps the folder.
    WriteFileBytes(WideToPath(ScratchFolder()) / "mine", "x");

    ASSERT_TRUE(PrepareDataFolders(user_, shared_));
    std::set<std::string> left;
    for (const auto& entry : std::filesystem::directory_iterator(temp)) left.insert(entry.path().filename().string());
    // ScratchFolder ends in a separator, so parent_path() drops only that separator and filename()
    // is the scratch folder's own name under Temp.
    const std::string own = WideToPath(ScratchFolder()).parent_path().filename().string();
    EXPECT_EQ(left, (std::set<std::string>{own, "p2"}));
    EXPECT_TRUE(std::filesystem::exists(temp / "p2" / "staging.zip"));
    EXPECT_FALSE(std::filesystem::exists(WideToPath(ScratchFolder()) / "mine"));
}

// Saves killed with SIGKILL leave their temporary files; the next start removes them, but not
// the one a running save still holds.
TEST_F(DataFolderTest, StartRemovesTheFilesOfKilledSavesOnly) {
    ASSERT_TRUE(PrepareDataFolders(user_, shared_));
    const std::filesystem::path data = WideToPath(g_DataFolder);
    const std::filesystem::path file = data / kConnectionsFileName;
    // A 400 KiB body makes each write take long enough that some kills land in the middle of one.
    const std::string content(400 * 1024, 'c');
    std::mt19937 random(20261214);
    // Fifty rounds: a child rewrites connections.dat atomically in a loop and is killed after 2000
    // + random() % 20000 microseconds, that is 2 to 22 ms. Whatever temporary file it had open is
    // left behind.
    for (int kill = 0; kill < 50; ++kill) {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // The child never returns from this loop; SIGKILL is the only way out, so it never
            // runs the test's remaining code.
            for (;;) WriteFileAtomically(file, content);
        }
        std::this_thread::sleep_for(std::chrono::microseconds(2000 + random() % 20000));
        ::kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
    }
    // A dot-prefixed file held under a lock is how a save in progress looks to the start-up
    // cleanup, which must spare it.
    const std::filesystem::path held = data / ".options.dat.Ab12Cd";
    WriteFileBytes(held, "a save in progress");
    LockFile running;
    ASSERT_TRUE(running.TryLock(held));

    ASSERT_TRUE(PrepareDataFolders(user_, shared_));
    std::set<std::string> left;
    for (const auto& entry : std::filesystem::directory_iterator(data))
        if (entry.path().filename().string().starts_with(".")) left.insert(entry.path().filename().string());
    EXPECT_EQ(left, std::set<std::string>{held.filename().string()});
    // If every kill came before any write finished, the data file may not exist; if it does exist,
    // it must be whole, never a partial write.
    if (std::filesystem::exists(file)) {
        EXPECT_EQ(std::filesystem::file_size(file), content.size());
    }
}

// Temp is replaced by a symlink to an outside folder. The start must delete the link itself, leave
// the target's file untouched, and put a real directory in its place.
TEST_F(DataFolderTest, ALinkInPlaceOfTempIsRemovedNotFollowed) {
    ASSERT_TRUE(PrepareDataFolders(user_, shared_));
    const std::filesystem::path outside = temp_.path() / "outside";
    std::filesystem::create_directories(outside);
    WriteFileBytes(outside / "precious", "x");
    std::filesystem::remove_all(WideToPath(TempFolder()));
    std::filesystem::create_directory_symlink(outside, WideToPath(TempFolder()).parent_path());
    ASSERT_TRUE(PrepareDataFolders(user_, shared_));
    EXPECT_EQ(ReadFileBytes(outside / "precious"), "x");
    const auto temp = WideToPath(TempFolder()).parent_path();
    EXPECT_EQ(std::filesystem::symlink_status(temp).type(), std::filesystem::file_type::directory);
}

// The shared base is a regular file, so its data root cannot be made. The start returns false and
// shows exactly one error message naming the root.
TEST_F(DataFolderTest, AFolderThatCannotBeMadeIsShownAndEndsStart) {
    WriteFileBytes(temp_.path() / "blocker", "x");
    shared_ = PathToWide(temp_.path() / "blocker");
    EXPECT_FALSE(PrepareDataFolders(user_, shared_));
    ASSERT_EQ(messages_.size(), 1u);
    EXPECT_EQ(messages_[0],
              L"Tarnwell for MySQL|Failed to create the folder \"" + DataRootBelow(shared_) + L"\"!|error");
    // Creating a new nested path succeeds, and creating it again when it already exists also
    // succeeds without a further message.
    EXPECT_TRUE(CreateFolderOrFail(PathToWide(temp_.path() / "a" / "b")));
    EXPECT_TRUE(CreateFolderOrFail(PathToWide(temp_.path() / "a" / "b")));
    EXPECT_EQ(messages_.size(), 1u);
}

// Seeding copies shipped files from the program folder only where the data folder has none.
// options.dat keeps the user's content, tasks.tsk is seeded, and files the program folder lacks
// stay absent.
TEST_F(DataFolderTest, SeedingNeverOverwrites) {
    const std::filesystem::path program = temp_.path() / "program";
    std::filesystem::create_directories(program);
    WriteFileBytes(program / "options.dat", "shipped options");
    WriteFileBytes(program / "tasks.tsk", "shipped tasks");
    WriteFileBytes(Data("options.dat"), "user options");
    SeedDataFiles(PathToWide(program) + L"/");
    EXPECT_EQ(ReadFileBytes(Data("options.dat")), "user options");
    EXPECT_EQ(ReadFileBytes(Data("tasks.tsk")), "shipped tasks");
    EXPECT_FALSE(std::filesystem::exists(Data("connections.dat")));
    EXPECT_FALSE(std::filesystem::exists(Data("Logs/errors.rpt")));
}

TEST_F(DataFolderTest, CloseTimeSavesReplaceTheDataFiles) {
    CTaskListItem item;
    item.Task.ID = 4;
    item.Task.Name = L"saved";
    ASSERT_NE(AddTaskListItem(item), nullptr);
    {
        const std::lock_guard lock(g_ConnectionsLock);
        g_Connections.resize(2);
        g_Connections[1].Name = L"second";
        // Order 17 does not survive: the save renumbers by position, so this entry is stored and
        // read back with Order 1.
        g_Connections[1].Order = 17;
    }
    TLogEntry report;
    report.CurrentTaskID = 4;
    report.LogInformation = L"kept";
    {
        const std::lock_guard lock(g_ErrorReportsLock);
        g_ErrorReports = {report};
    }
    // An old errors.rpt with other reports: the save builds the file from the list alone.
    TLogEntry old = report;
    old.LogInformation = L"removed";
    ASSERT_EQ(AppendErrorEntries(g_DataFolder, ErrorReportsFilePath(), {old, old}), 0);

    // These saves return 1 on success, unlike the 0 the direct store calls return.
    EXPECT_EQ(SaveTaskListViaTemp(), 1);
    EXPECT_EQ(SaveConnectionListViaTemp(), 1);
    EXPECT_EQ(SaveErrorReportsViaTemp(), 1);

    std::vector<TTask> tasks;
    ASSERT_EQ(LoadTaskList(tasks, TaskListFilePath()), 0);
    ASSERT_EQ(tasks.size(), 1u);
    EXPECT_EQ(tasks[0].Name, L"saved");
    EXPECT_EQ(GetConnectionAt(1)->Order, 1);
    {
        const std::lock_guard lock(g_ConnectionsLock);
        g_Connections.clear();
    }
    ASSERT_EQ(LoadConnectionList(ConnectionsFilePath()), 0);
    EXPECT_EQ(GetConnectionAt(1)->Name, L"second");
    std::vector<TLogEntry> reports;
    ASSERT_EQ(LoadErrorEntries(reports, ErrorReportsFilePath()), 0);
    EXPECT_EQ(reports, std::vector<TLogEntry>{report});
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(WideToPath(ScratchFolder())), {}), 1);  // .owner
}

TEST_F(DataFolderTest, ACloseTimeSaveThatCannotBuildItsFileLeavesTheDataFile) {
    WriteFileBytes(Data("connections.dat"), "old");
    // The scratch folder's place is taken by a file: nothing can be built there.
    std::filesystem::remove_all(Data("Temp"));
    WriteFileBytes(Data("Temp"), "x");
    // The build fails, so the call returns 0 and connections.dat keeps its old bytes.
    EXPECT_EQ(SaveConnectionListViaTemp(), 0);
    EXPECT_EQ(ReadFileBytes(Data("connections.dat")), "old");
}

}  // namespace
}  // namespace tw::test
