#include "core/store/TaskStore.h"

#include <limits>
#include <set>

#include "core/program/StoreLock.h"
#include "core/program/TaskTable.h"
#include "core/store/TaskFieldTable.h"
#include "core/store/TaskListFile.h"
#include "core/text/DecimalText.h"
#include "core/xml/EncryptedXmlDocument.h"
#include "platform/FolderCreation.h"
#include "platform/PathText.h"

namespace {

constexpr const wchar_t* kTaskListRoot = L"TaskLists";
constexpr const wchar_t* kCount = L"Count";
constexpr const wchar_t* kTotal = L"Total";
constexpr const wchar_t* kVersion = L"Version";
constexpr const wchar_t* kVersionText = L"5.8";

std::wstring TaskElementName(int id) { return L"Task" + std::to_wstring(id); }

// A count after adding or removing entries, kept inside the 32-bit range the readers use.
std::wstring CountText(long long value) {
    if (value > std::numeric_limits<int>::max()) value = std::numeric_limits<int>::max();
    if (value < 0) value = 0;
    return std::to_wstring(value);
}

int LoadStore(CEncryptedXmlDocument& doc, const std::wstring& path, const std::wstring& rootTag) {
    return doc.Load(path, tw::StorePassword(), rootTag);
}

int SaveStore(const CEncryptedXmlDocument& doc, const std::wstring& path) {
    return doc.Save(path, tw::StorePassword());
}

// Total of the loaded store file, with the cursor left in Count; false when Count is missing.
bool ReadTotal(CEncryptedXmlDocument& doc, int& total) {
    doc.MoveToRoot(1);
    if (doc.MoveTo(kCount) != 0) return false;
    total = tw::ReadDecimalInt32(doc.GetChildContent(kTotal));
    return true;
}

void WriteTotal(CEncryptedXmlDocument& doc, long long total) {
    doc.MoveToRoot(1);
    doc.MoveTo(kCount);
    doc.SetChildContent(kTotal, CountText(total));
}

std::vector<TTask> SnapshotTaskTable() {
    auto guard = tw::LockTaskTable();
    std::vector<TTask> tasks;
    tasks.reserve(g_TaskList.size());
    for (const auto& item : g_TaskList) tasks.push_back(item.Task);
    return tasks;
}

// Appends one task element per record after the last child of the root; false (nothing
// written by the caller) when the document refuses an element.
bool AppendTaskElements(CEncryptedXmlDocument& doc, const std::vector<TTask>& tasks) {
    for (const auto& task : tasks) {
        doc.MoveToRoot(1);
        if (doc.AddChildAndEnter(TaskElementName(task.ID)) != 0) return false;
        WriteTask(task, doc);
    }
    return true;
}

// The load-append-save cycle of AppendTask(s); -2 when the file does not load.
int AppendToLoadedList(const std::vector<TTask>& tasks, const std::wstring& path) {
    const tw::StoreFilesGuard guard;
    CEncryptedXmlDocument doc;
    if (LoadStore(doc, path, kTaskListRoot) != 0) return -2;
    int total = 0;
    if (!ReadTotal(doc, total)) return -1;
    if (!AppendTaskElements(doc, tasks)) return -1;
    WriteTotal(doc, static_cast<long long>(total) + static_cast<long long>(tasks.size()));
    doc.SetChildContent(kVersion, kVersionText);
    return SaveStore(doc, path);
}

std::wstring FolderOf(const std::wstring& path) {
    const auto slash = path.find_last_of(L'/');
    return slash == std::wstring::npos ? std::wstring(L".") : path.substr(0, slash + 1);
}

}  // namespace

int ReadCountValue(const std::wstring& rootTag, const std::wstring& childTag, const std::wstring& path) {
    const tw::StoreFilesGuard guard;
    CEncryptedXmlDocument doc;
    if (LoadStore(doc, path, rootTag) != 0) return 0;
    doc.MoveToRoot(1);
    if (doc.MoveTo(kCount) != 0) return -1;
    return tw::ReadDecimalInt32(doc.GetChildContent(childTag));
}

int SaveTaskList(const std::wstring& path, const std::wstring& folder) {
    // The table is copied before the store lock is taken, so that a store operation never
    // waits for the table while holding the files.
    const std::vector<TTask> tasks = SnapshotTaskTable();
    const tw::StoreFilesGuard guard;
    const int created = tw::CreateFolderTree(tw::WideToPath(folder));
    if (!tw::FolderCreationSucceeded(created)) return created;
    CEncryptedXmlDocument doc;
    doc.NewDocument(kTaskListRoot);
    if (doc.AddChildAndEnter(kCount) != 0) return -1;
    doc.AddChild(kTotal, std::to_wstring(tasks.size()));
    doc.AddChild(kVersion, kVersionText);
    if (!AppendTaskElements(doc, tasks)) return -1;
    return SaveStore(doc, path);
}

int AppendTask(const TTask& task, const std::wstring& folder, const std::wstring& path) {
    return AppendTasks(std::vector<TTask>{task}, folder, path);
}

int AppendTasks(const std::vector<TTask>& tasks, const std::wstring& folder, const std::wstring& path) {
    const int result = AppendToLoadedList(tasks, path);
    // An unloadable file is rebuilt from the task table, which already holds these tasks.
    return result == -2 ? SaveTaskList(path, folder) : result;
}

int LoadTaskList(std::vector<TTask>& tasks, const std::wstring& path) {
    int total = 0;
    return LoadTaskList(tasks, path, total);
}

int LoadTaskList(std::vector<TTask>& tasks, const std::wstring& path, int& total) {
    tasks.clear();
    total = 0;
    const tw::StoreFilesGuard guard;
    CEncryptedXmlDocument doc;
    if (LoadStore(doc, path, kTaskListRoot) != 0) return -1;
    if (!ReadTotal(doc, total)) {
        total = -1;
        return 0;
    }
    if (total <= 0) return 0;
    std::set<int> seen;
    for (int position = 1; position <= total; ++position) {
        doc.MoveToRoot(1);
        if (doc.MoveToChild(position) != 0) return -1;
        TTask task;
        ReadTask(doc, task);
        // An imported or hand-made list may carry ids that are out of range or repeated.
        // Kept, they would overflow the task manager's id counter or make two tasks share
        // one table slot; -1 makes the task manager give the task the next free id instead.
        if (task.ID < tw::kMinTaskId || task.ID > tw::kMaxTaskId || !seen.insert(task.ID).second) task.ID = -1;
        tw::ReplaceRefusedNumbers(task);
        tasks.push_back(std::move(task));
    }
    return 0;
}

int SetTasksDeletedFlag(const std::wstring& value, const std::wstring& path, const std::vector<int>& ids) {
    const tw::StoreFilesGuard guard;
    CEncryptedXmlDocument doc;
    if (LoadStore(doc, path, kTaskListRoot) != 0) return -1;
    for (const int id : ids) {
        doc.MoveToRoot(1);
        if (doc.MoveTo(TaskElementName(id)) != 0) return -1;
        // An element without the section gets it, as UpdateTask would make it: a flag set
        // elsewhere would never be read back.
        doc.MoveToOrCreate(L"Delete");
        doc.SetChildContent(L"Deleted", value);
    }
    return SaveStore(doc, path);
}

int UpdateTask(const std::wstring& path, const TTask& task) {
    {
        const tw::StoreFilesGuard guard;
        CEncryptedXmlDocument doc;
        if (LoadStore(doc, path, kTaskListRoot) == 0) {
            const std::wstring element = TaskElementName(task.ID);
            doc.MoveToRoot(1);
            if (doc.MoveTo(element) != 0) return -1;
            UpdateTaskElement(task, doc, element);
            return SaveStore(doc, path);
        }
    }
    return SaveTaskList(path, FolderOf(path));
}

int RecordTaskRunFacts(const std::wstring& path, const TTask& task) {
    const tw::StoreFilesGuard guard;
    CEncryptedXmlDocument doc;
    if (LoadStore(doc, path, kTaskListRoot) != 0) return -1;
    const std::wstring element = TaskElementName(task.ID);
    doc.MoveToRoot(1);
    if (doc.MoveTo(element) != 0) return -1;
    TTask stored;
    tw::ReadFields(tw::TaskRunFactsFieldTable(), &stored, doc);
    if (stored.LastRunTime > task.LastRunTime) return 0;
    doc.MoveToRoot(1);
    doc.MoveTo(element);
    tw::UpdateFields(tw::TaskRunFactsFieldTable(), &task, doc, element);
    return SaveStore(doc, path);
}

int DeleteTasks(const std::wstring& path, const std::vector<int>& ids) {
    const tw::StoreFilesGuard guard;
    CEncryptedXmlDocument doc;
    if (LoadStore(doc, path, kTaskListRoot) != 0) return -1;
    int total = 0;
    if (!ReadTotal(doc, total)) return -1;
    for (const int id : ids) {
        doc.MoveToRoot(1);
        if (doc.MoveTo(TaskElementName(id)) != 0) return -1;
        doc.RemoveCurrent();
    }
    WriteTotal(doc, static_cast<long long>(total) - static_cast<long long>(ids.size()));
    return SaveStore(doc, path);
}

int DeleteNamedEntry(const std::wstring& rootTag, const std::wstring& prefix, int number, const std::wstring& path) {
    const tw::StoreFilesGuard guard;
    CEncryptedXmlDocument doc;
    if (LoadStore(doc, path, rootTag) != 0) return -1;
    int total = 0;
    if (!ReadTotal(doc, total)) return -1;
    doc.MoveToRoot(1);
    if (doc.MoveTo(prefix + std::to_wstring(number)) != 0) return -1;
    doc.RemoveCurrent();
    WriteTotal(doc, static_cast<long long>(total) - 1);
    return SaveStore(doc, path);
}

int DeleteEntriesByIndex(const std::wstring& path, const std::wstring& rootTag, const std::vector<int>& positions) {
    const tw::StoreFilesGuard guard;
    CEncryptedXmlDocument doc;
    if (LoadStore(doc, path, rootTag) != 0) return -1;
    int total = 0;
    if (!ReadTotal(doc, total)) return -1;
    for (const int position : positions) {
        doc.MoveToRoot(1);
        // Position -1 would name Count itself and corrupt the file for good.
        if (position < 0 || position >= doc.GetChildCount() - 1) return -1;
        doc.MoveToChild(position + 1);
        doc.RemoveCurrent();
    }
    WriteTotal(doc, static_cast<long long>(total) - static_cast<long long>(positions.size()));
    return SaveStore(doc, path);
}

int DeleteEntryAt(const std::wstring& path, const std::wstring& rootTag, int position) {
    return DeleteEntriesByIndex(path, rootTag, std::vector<int>{position});
}
