// The program-wide objects of the task model (other than the task table and the log queues)
// and the locks that guard them: the design shares them between threads, and in C++ an
// unguarded string copied while another thread writes it is undefined behaviour.
#pragma once

#include <atomic>
#include <mutex>
#include <string>
#include <vector>

#include "core/ConnectionRecords.h"
#include "core/OptionsRecords.h"

// The objects that worker threads touch (options, task table, log queues) are never
// destroyed: a thread abandoned after a stop time-out may still use them at exit.
//
// Options: change g_Options only while holding g_OptionsLock (or through tw::ReplaceOptions);
// threads other than the user interface read it through tw::CopyOptions or
// tw::DisplayOptionsSnapshot.
extern std::mutex& g_OptionsLock;
extern TOptions& g_Options;

extern std::mutex g_ErrorReportsLock;
extern std::vector<TLogEntry> g_ErrorReports;

extern std::mutex g_ConnectionsLock;
extern std::vector<TConnectionEntry> g_Connections;

extern std::recursive_mutex g_TaskLogSetsLock;
extern std::vector<TTaskLogSet> g_TaskLogSets;

// Set once by start-up before any worker thread runs; always ends with "/" once chosen.
extern std::wstring g_DataFolder;

extern std::atomic<int> g_NextTaskId;
extern std::atomic<int> g_NextLogSetId;
// The ID of every saved connection, read from the file or added, comes from here: IDs stored
// in the file are not trusted to be unique.
extern std::atomic<int> g_NextConnectionId;

extern std::wstring g_NoticeFilePath;
extern std::wstring g_NoticeTimeCode;

namespace tw {

TOptions CopyOptions();
void ReplaceOptions(const TOptions& options);

struct DisplayOptions {
    int DataFormat = 1;
    int TimeFormat = 0;
};
// The date and time styles of g_Options as they are now, read under the options lock.
DisplayOptions DisplayOptionsSnapshot();

}  // namespace tw
