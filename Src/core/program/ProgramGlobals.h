// The program-wide objects of the task model (other than the task table and the log queues)
// and the locks that guard them: the design shares them between threads, and in C++ an
// unguarded string copied while another thread writes it is undefined behaviour.
#pragma once

#include <atomic>
#include <filesystem>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "core/records/ConnectionRecords.h"
#include "core/records/OptionsRecords.h"

// The objects that worker threads touch (options, task table, log queues, the stores' lists,
// the data folder) are never destroyed: a thread abandoned after a stop time-out may still use
// them at exit.
//
// Options: change g_Options only while holding g_OptionsLock (or through tw::ReplaceOptions);
// threads other than the user interface read it through tw::CopyOptions or
// tw::DisplayOptionsSnapshot.
extern std::mutex& g_OptionsLock;
extern TOptions& g_Options;

extern std::mutex& g_ErrorReportsLock;
extern std::vector<TLogEntry>& g_ErrorReports;

extern std::mutex& g_ConnectionsLock;
extern std::vector<TConnectionEntry>& g_Connections;

extern std::recursive_mutex& g_TaskLogSetsLock;
extern std::vector<TTaskLogSet>& g_TaskLogSets;

// The data folder; always ends with "/" once chosen. Start-up sets it before any worker thread
// runs, and moving the data ("Work for") sets it again while threads build paths from it: so
// it is read and set whole, under a lock of its own, never shared as a string.
class CDataFolder {
public:
    CDataFolder() = default;
    CDataFolder(const CDataFolder&) = delete;
    CDataFolder& operator=(const CDataFolder&) = delete;

    CDataFolder& operator=(std::wstring folder);
    // A copy of the folder as it is now.
    operator std::wstring() const;
    bool empty() const;
    void clear();

    friend std::wstring operator+(const CDataFolder& folder, std::wstring_view tail);
    friend bool operator==(const CDataFolder& folder, const std::wstring& other);

private:
    mutable std::mutex mutex_;
    std::wstring folder_;
};

extern CDataFolder& g_DataFolder;

extern std::atomic<int> g_NextTaskId;
extern std::atomic<int> g_NextLogSetId;
// The ID of every saved connection, read from the file or added, comes from here: IDs stored
// in the file are not trusted to be unique.
extern std::atomic<int> g_NextConnectionId;

// Guarded by the notice lock of the notice thread's functions.
extern std::wstring& g_NoticeFilePath;
extern std::wstring& g_NoticeTimeCode;

namespace tw {

// The data folder as a path (the form the file system functions take).
std::filesystem::path WideToPath(const CDataFolder& folder);

TOptions CopyOptions();
void ReplaceOptions(const TOptions& options);

struct DisplayOptions {
    int DataFormat = 1;
    int TimeFormat = 0;
};
// The date and time styles of g_Options as they are now, read under the options lock.
DisplayOptions DisplayOptionsSnapshot();

// Whether this process is the service program, which never writes the task-list file itself.
// Set at start before any task runs; a run asks it, also on a thread abandoned after a stop,
// which no longer has a manager to ask.
void SetServiceProgram(bool service);
bool IsServiceProgram();

}  // namespace tw
