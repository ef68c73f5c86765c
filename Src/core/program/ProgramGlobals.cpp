// Every global of the task model is defined in this one file so that they are built in a
// fixed order at start: the log queues first, then the options, the task table and the
// stores' lists. Those that worker threads touch are never destroyed (see the header).
#include "core/program/ProgramGlobals.h"

#include "core/program/LogQueue.h"
#include "core/program/TaskTable.h"
#include "platform/NoDestructor.h"
#include "platform/PathText.h"

namespace {

tw::NoDestructor<CLogEntryQueue> s_logEventQueue;
tw::NoDestructor<CLogEntryQueue> s_logWriteQueue;
tw::NoDestructor<tw::SemaphoreSlot> s_taskStatusSemaphore;
tw::NoDestructor<tw::SemaphoreSlot> s_logEventSemaphore;
tw::NoDestructor<tw::SemaphoreSlot> s_logWriteSemaphore;
tw::NoDestructor<std::mutex> s_optionsLock;
tw::NoDestructor<TOptions> s_options;
tw::NoDestructor<std::recursive_mutex> s_taskTableLock;
tw::NoDestructor<std::list<CTaskListItem>> s_taskList;
tw::NoDestructor<std::unordered_map<int, std::list<CTaskListItem>::iterator>> s_taskIndex;
tw::NoDestructor<std::mutex> s_errorReportsLock;
tw::NoDestructor<std::vector<TLogEntry>> s_errorReports;
tw::NoDestructor<std::mutex> s_connectionsLock;
tw::NoDestructor<std::vector<TConnectionEntry>> s_connections;
tw::NoDestructor<std::recursive_mutex> s_taskLogSetsLock;
tw::NoDestructor<std::vector<TTaskLogSet>> s_taskLogSets;
tw::NoDestructor<CDataFolder> s_dataFolder;
tw::NoDestructor<std::wstring> s_noticeFilePath;
tw::NoDestructor<std::wstring> s_noticeTimeCode(L"0");

}  // namespace

// Each reference below is defined after the wrapped objects above in this same file, so each get()
// runs on an object that is already built.
CLogEntryQueue& g_LogEventQueue = s_logEventQueue.get();
CLogEntryQueue& g_LogWriteQueue = s_logWriteQueue.get();
// A plain atomic with a constant initialiser is set before any dynamic initialisation, so it holds
// 0 even for code that runs during start-up.
std::atomic<int> g_PendingLogEventCount{0};
tw::SemaphoreSlot& g_TaskStatusSemaphore = s_taskStatusSemaphore.get();
tw::SemaphoreSlot& g_LogEventSemaphore = s_logEventSemaphore.get();
tw::SemaphoreSlot& g_LogWriteSemaphore = s_logWriteSemaphore.get();

std::mutex& g_OptionsLock = s_optionsLock.get();
TOptions& g_Options = s_options.get();

std::recursive_mutex& g_TaskTableLock = s_taskTableLock.get();
std::list<CTaskListItem>& g_TaskList = s_taskList.get();
std::unordered_map<int, std::list<CTaskListItem>::iterator>& g_TaskIndex = s_taskIndex.get();
// Plain ints with no lock of their own; the task table code reads and writes them only while it
// holds g_TaskTableLock.
int g_TaskIndexBase = 0;
int g_TaskIndexLast = 0;

std::mutex& g_ErrorReportsLock = s_errorReportsLock.get();
std::vector<TLogEntry>& g_ErrorReports = s_errorReports.get();
std::mutex& g_ConnectionsLock = s_connectionsLock.get();
std::vector<TConnectionEntry>& g_Connections = s_connections.get();
std::recursive_mutex& g_TaskLogSetsLock = s_taskLogSetsLock.get();
std::vector<TTaskLogSet>& g_TaskLogSets = s_taskLogSets.get();
CDataFolder& g_DataFolder = s_dataFolder.get();
std::atomic<int> g_NextTaskId{0};

namespace {
// Atomic so that any thread, including one abandoned after a stop, can read it with no lock.
std::atomic<bool> g_serviceProgram{false};
}  // namespace

void tw::SetServiceProgram(bool service) { g_serviceProgram = service; }

bool tw::IsServiceProgram() { return g_serviceProgram; }
std::atomic<int> g_NextLogSetId{0};
std::atomic<int> g_NextConnectionId{0};
std::wstring& g_NoticeFilePath = s_noticeFilePath.get();
std::wstring& g_NoticeTimeCode = s_noticeTimeCode.get();

// The string arrives by value, so any copy of the caller's text is made before the lock is taken;
// the move under the lock lets readers see only the old folder or the new one whole.
CDataFolder& CDataFolder::operator=(std::wstring folder) {
    const std::lock_guard lock(mutex_);
    folder_ = std::move(folder);
    return *this;
}

// The copy is made while the lock is held. A caller that builds several paths should take one copy
// and use it for all of them, so they cannot mix two folders.
CDataFolder::operator std::wstring() const {
    const std::lock_guard lock(mutex_);
    return folder_;
}

bool CDataFolder::empty() const {
    const std::lock_guard lock(mutex_);
    return folder_.empty();
}

void CDataFolder::clear() {
    const std::lock_guard lock(mutex_);
    folder_.clear();
}

// Copies the folder once through the locked conversion, then appends outside the lock; for example
// "D:/data/" plus "tasks.xml" gives "D:/data/tasks.xml".
std::wstring operator+(const CDataFolder& folder, std::wstring_view tail) {
    std::wstring path = folder;
    path += tail;
    return path;
}

// Compares in place under the folder's own lock, with no copy; it is a friend for this access.
bool operator==(const CDataFolder& folder, const std::wstring& other) {
    const std::lock_guard lock(folder.mutex_);
    return folder.folder_ == other;
}

namespace tw {

// Converts one locked copy, so the path never mixes an old folder with a new one.
std::filesystem::path WideToPath(const CDataFolder& folder) { return WideToPath(std::wstring(folder)); }

// The whole record is copied under the lock, so a concurrent ReplaceOptions cannot leave the
// caller with half of each.
TOptions CopyOptions() {
    std::lock_guard<std::mutex> guard(g_OptionsLock);
    return g_Options;
}

void ReplaceOptions(const TOptions& options) {
    std::lock_guard<std::mutex> guard(g_OptionsLock);
    g_Options = options;
}

// Both styles are read under one lock, so they come from the same state of g_Options, without
// copying the whole record.
DisplayOptions DisplayOptionsSnapshot() {
    std::lock_guard<std::mutex> guard(g_OptionsLock);
    return DisplayOptions{g_Options.DataFormat, g_Options.TimeFormat};
}

}  // namespace tw
