// The data of a user with many tasks, as the program leaves it: every task in the task list
// with its log folder and a run log of a few lines (some of them errors). All are run by hand: a
// scheduled task would send the window to the notification area at start. bench/run starts the
// program over it to time the start and the quit.
#include "SeedTasks.h"

#include <cstdio>
#include <filesystem>
#include <string>

#include "core/program/LogQueue.h"
#include "core/program/ProgramGlobals.h"
#include "core/program/TaskTable.h"
#include "core/store/TaskStore.h"
#include "core/text/TextHelpers.h"
#include "execution/manager/TaskManager.h"
#include "platform/PathText.h"
#include "platform/TextCodec.h"
#include "stores/DataFolder.h"
#include "stores/OptionsFile.h"
#include "stores/RunLogs.h"
#include "stores/StorePaths.h"

namespace {

constexpr std::int64_t kDay = 86400;

TTask SeedTask(int number, std::int64_t now) {
    TTask task;
    task.Name = L"Nightly task " + std::to_wstring(number);
    task.Type = number % 7;
    task.SourceServer.Host = L"db" + std::to_wstring(number % 13) + L".example.org";
    task.SourceServer.Username = L"backup";
    task.SQLStatements = {L"SELECT 1"};
    task.LastRunTime = now - kDay + number;
    return task;
}

bool WriteRunLog(const CTaskListItem& item, int number, std::int64_t now) {
    std::vector<TLogEntry> entries;
    const auto add = [&](int type, const std::wstring& text) {
        TLogEntry entry;
        entry.LogID = item.LogSetId;
        entry.CurrentTaskID = item.Task.ID;
        entry.LogType = type;
        entry.Date = now - kDay + number + static_cast<std::int64_t>(entries.size());
        entry.LogInformation = text;
        entries.push_back(entry);
    };
    add(0, L"Running...");
    add(0, L"Successfully connected to the MySQL server. MySQL version: 10.11.6-MariaDB.");
    add(0, L"Backing up the database: shop.");
    if (number % 10 == 0)
        add(1, L"Failed to connect to the MySQL server! Error NO. 2002 \"Can't connect to server\".");
    else
        add(0, L"Finished.");
    return AppendRunLogEntries(entries, item.Task.ID) == 0;
}

}  // namespace

int SeedTasks(const std::string& home, int count) {
    g_DataFolder = tw::DataRootBelow(tw::Utf8ToWide(home + "/Documents"));
    for (const wchar_t* sub : {L"", L"Logs", L"History", L"Temp"})
        std::filesystem::create_directories(tw::WideToPath(g_DataFolder + std::wstring(sub)));
    TOptions options;
    options.ShowStartup = 0;  // no question at the first start: the main window is the window
    tw::ReplaceOptions(options);
    if (SaveOptions(tw::OptionsFilePath(), options) != 0) {
        std::fprintf(stderr, "seed-tasks: the options cannot be written\n");
        return 1;
    }
    InitTaskTable();
    const std::int64_t now = CurrentLocalTime64();
    for (int number = 0; number < count; ++number) {
        TTask task = SeedTask(number, now);
        CTaskListItem fresh;
        CTaskListItem* item = g_TaskManager.AddTask(fresh, task);
        if (!item || CreateTaskLogFolder(task.ID) != 0 || !WriteRunLog(*item, number, now)) {
            std::fprintf(stderr, "seed-tasks: task %d cannot be made\n", number);
            return 1;
        }
    }
    if (SaveTaskList(tw::TaskListFilePath(), g_DataFolder) != 0) {
        std::fprintf(stderr, "seed-tasks: the task list cannot be written\n");
        return 1;
    }
    std::printf("%s\n", tw::WideToUtf8(std::wstring(g_DataFolder)).c_str());
    return 0;
}
