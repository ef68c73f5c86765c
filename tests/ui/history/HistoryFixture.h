// A task "Daily" whose backup history holds four chains, with their files on disk:
//   0 Full          a/full.sql, a/inc1.sql (both there)
//   1 Incremental   b/full.sql and a/full.sql (a file the first chain lists too)
//   2 Differential  c/full.sql, c/diff1.sql (both deleted; the folder c/ is there)
//   3 kind 7        d/full.sql (deleted with its folder)
#pragma once

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/program/TaskTable.h"
#include "platform/PathText.h"
#include "stores/BackupHistory.h"
#include "stores/StoresFixture.h"

namespace tw::test {

// Task id shared by the fixture and the tests; SetUp registers the task "Daily" under it.
inline constexpr int kDaily = 21;

// Builds on StoresTest's temporary directory: SetUp creates the backup files, writes four history
// entries to the task's history file and then registers the task that points at that file.
class HistoryTest : public StoresTest {
protected:
    void SetUp() override {
        StoresTest::SetUp();
        backups_ = temp_.path() / "backups";
        // Only a, b and c are created, so chain 3's folder d/ never exists; c/ exists, but no file
        // is ever written into it.
        for (const char* folder : {"a", "b", "c"}) std::filesystem::create_directories(backups_ / folder);
        for (const char* file : {"a/full.sql", "a/inc1.sql", "b/full.sql"}) Touch(file);

        std::wstring relative;
        // The relative path is filled in here and later stored on the task, so CBackupHistoryList
        // can find the same file again through the task id.
        ASSERT_EQ(MakeHistoryIndexPath(kDaily, relative), 0);
        const std::wstring path = HistoryPathOf(relative);
        // Strips kHistoryFileName off the end of the full path. For example, ".../h/<name>"
        // becomes ".../h/", with the trailing separator kept.
        const std::wstring folder = path.substr(0, path.size() - std::wstring(kHistoryFileName).size());
        // The call order sets the entry index the tests use: 0 to 3. The 7 in the last call is a
        // kind outside 0 to 2.
        Add(folder, path, 0, "a", {"a/full.sql", "a/inc1.sql"});
        Add(folder, path, 1, "b", {"b/full.sql", "a/full.sql"});
        Add(folder, path, 2, "c", {"c/full.sql", "c/diff1.sql"});
        Add(folder, path, 7, "d", {"d/full.sql"});
        // Added after its history entries exist, so every CBackupHistoryList built in a test sees
        // all four chains.
        AddTask(kDaily, L"Daily", relative);
    }

    // With the default empty history, the task has no history file. The no-rows test relies on
    // this for task 22.
    static void AddTask(int id, const std::wstring& name, const std::wstring& history = {}) {
        CTaskListItem item;
        item.Task.ID = id;
        item.Task.Name = name;
        item.Task.HistoryFilePath = history;
        item.Task.SourceServer.Host = L"db.example";
        item.Task.SourceServer.Port = 3307;
        ASSERT_NE(AddTaskListItem(item), nullptr);
    }

    std::wstring File(const std::string& relative) const { return PathToWide(backups_ / relative); }
    // The trailing "/" makes this match BackupPath exactly. Both the row test and the
    // ShowFilesTarget test compare against it.
    std::wstring Folder(const std::string& name) const { return PathToWide(backups_ / name) + L"/"; }

    // The temporary ofstream creates the file, or truncates it, and closes it at the end of the
    // statement.
    void Touch(const std::string& relative) const { std::ofstream(backups_ / relative) << "-- backup\nSELECT 1;\n"; }

private:
    void Add(const std::wstring& folder, const std::wstring& path, int kind, const std::string& name,
             const std::vector<std::string>& files) {
        TBackupHistoryEntry entry;
        entry.BackupType = kind;
        entry.BackupPath = Folder(name);
        // Offsetting by kind keeps each entry's date distinct. LastDate is one hour later, so a
        // row's first and last date texts differ.
        entry.Date = 1765000000 + kind;
        entry.LastDate = entry.Date + 3600;
        // FileList holds full wide paths under backups_, not the relative names.
        for (const std::string& file : files) entry.FileList.push_back(File(file));
        ASSERT_EQ(AppendHistoryEntry(entry, folder, path), 0);
    }

    std::filesystem::path backups_;
};

}  // namespace tw::test
