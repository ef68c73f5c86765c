/*
 * Runs the shared task field table over a document: each of the three operations walks the whole
 * table from the element the caller entered, always returns 0, and puts the cursor back on the
 * root so the caller's next MoveTo starts there. TaskPayloadXml runs WriteTask on a fresh document
 * rooted at Task.
 */
#include "core/store/TaskListFile.h"

#include "core/store/TaskFieldTable.h"

int WriteTask(const TTask& task, CEncryptedXmlDocument& doc) {
    tw::WriteFields(tw::TaskFieldTable(), &task, doc);
    doc.MoveToRoot(1);
    return 0;
}

int ReadTask(CEncryptedXmlDocument& doc, TTask& task) {
    tw::ReadFields(tw::TaskFieldTable(), &task, doc);
    doc.MoveToRoot(1);
    return 0;
}

int UpdateTaskElement(const TTask& task, CEncryptedXmlDocument& doc, const std::wstring& elementPath) {
    tw::UpdateFields(tw::TaskFieldTable(), &task, doc, elementPath);
    doc.MoveToRoot(1);
    return 0;
}

namespace tw {

std::wstring TaskPayloadXml(const TTask& task) {
    CEncryptedXmlDocument doc;
    doc.NewDocument(L"Task");
    WriteTask(task, doc);
    std::wstring text;
    doc.GetXml(text);
    return text;
}

}  // namespace tw

namespace tw {

bool TaskNumbersAccepted(const TTask& task) { return task.BackupFilesOptions.DeleteBuckupFileNumberByTimes >= 1; }

bool ReplaceRefusedNumbers(TTask& task) {
    if (TaskNumbersAccepted(task)) return false;
    // Only this count is reset; every other loaded setting stays.
    task.BackupFilesOptions.DeleteBuckupFileNumberByTimes = TBackupFilesOptions{}.DeleteBuckupFileNumberByTimes;
    return true;
}

}  // namespace tw
