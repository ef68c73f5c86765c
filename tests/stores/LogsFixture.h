// A data folder with a task of three run logs and five error reports, for the tests of the
// bars, the task logs dialog and the daily purge.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "core/store/TaskStore.h"
#include "stores/ErrorReports.h"
#include "stores/RunLogs.h"
#include "stores/StorePaths.h"
#include "stores/StoresFixture.h"
#include "stores/TaskFolderNames.h"

namespace tw::test {

inline constexpr int kNightly = 12;
inline constexpr int kNightlySet = 40;
inline constexpr int kGoneTask = 13;
// 2013-11-09 08:05:03 UTC.
inline constexpr std::int64_t kNovember9 = 1383984303;

class LogsTest : public StoresTest {
protected:
    void SetUp() override {
        StoresTest::SetUp();
        AddTask(kNightly, L"Nightly", 0, kNightlySet);
        AddTask(kGoneTask, L"Old", 1, 0);
        TTaskLogSet set;
        set.Id = kNightlySet;
        set.LogPath = TaskFolderNameForId(kNightly) + L"\\";
        set.IndexPath = set.LogPath + L"logs.index";
        {
            const std::lock_guard lock(g_TaskLogSetsLock);
            g_TaskLogSets.push_back(set);
        }
        std::filesystem::create_directories(Data("Logs") / WideToPath(TaskFolderNameForId(kNightly)));
        ASSERT_EQ(CreateRunLogIndex(LogsPathOf(set.IndexPath)), 0);
    }

    static void AddTask(int id, const std::wstring& name, int deleted, int logSet) {
        CTaskListItem item;
        item.Task.ID = id;
        item.Task.Name = name;
        item.Task.Deleted = deleted;
        item.Task.LogPath = TaskFolderNameForId(id) + L"\\";
        item.LogSetId = logSet;
        ASSERT_NE(AddTaskListItem(item), nullptr);
    }

    // A run log started at `start` with one entry per text (a text starting with "!" is an
    // error), listed at the end of the task's index. Its stored path.
    static std::wstring AddRunLog(std::int64_t start, const std::vector<std::wstring>& texts) {
        const std::wstring tail = TaskFolderNameForId(kNightly) + L"\\run" + std::to_wstring(start) + L".log";
        WriteStore(LogsPathOf(tail), L"Log_File", [&](CEncryptedXmlDocument& doc) {
            doc.AddChildAndEnter(L"Count");
            doc.AddChild(L"Total", std::to_wstring(texts.size()));
            for (std::size_t i = 0; i < texts.size(); ++i) {
                doc.MoveToRoot(1);
                doc.AddChildAndEnter(L"Log" + std::to_wstring(i));
                doc.AddChild(L"Time", std::to_wstring(start + static_cast<std::int64_t>(i)));
                doc.AddChild(L"Type", texts[i].starts_with(L"!") ? L"1" : L"0");
                doc.AddChild(L"Info", texts[i]);
            }
        });
        const TTaskLogSet set = GetTaskLogSet(FindTaskLogSet(kNightlySet));
        AddRunLogIndexEntry(tail, std::to_wstring(start), LogsPathOf(set.IndexPath));
        return tail;
    }

    // An entry of the task's log set.
    static TLogEntry Line(const std::wstring& text, int type, std::int64_t date = kNovember9) {
        TLogEntry entry;
        entry.LogID = kNightlySet;
        entry.CurrentTaskID = kNightly;
        entry.LogType = type;
        entry.LogInformation = text;
        entry.Date = date;
        return entry;
    }

    static TTaskLogSet NightlySet() { return GetTaskLogSet(FindTaskLogSet(kNightlySet)); }

    // Five reports, "r0" the oldest, in the list (newest first) and in "errors.rpt".
    static void AddFiveErrorReports() {
        std::vector<TLogEntry> reports;
        for (int i = 4; i >= 0; --i) {
            TLogEntry entry;
            entry.CurrentTaskID = i == 3 ? kGoneTask : kNightly;
            entry.LogType = 1;
            entry.LogInformation = L"r" + std::to_wstring(i);
            entry.Date = kNovember9 + i;
            reports.push_back(entry);
        }
        ASSERT_EQ(AppendErrorEntries(LogsFolder(), ErrorReportsFilePath(), reports), 0);
        const std::lock_guard lock(g_ErrorReportsLock);
        g_ErrorReports = reports;
    }
};

}  // namespace tw::test
