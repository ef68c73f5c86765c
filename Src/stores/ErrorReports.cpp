#include "stores/ErrorReports.h"

#include <algorithm>
#include <mutex>

#include "core/files/AtomicFile.h"
#include "core/program/ProgramGlobals.h"
#include "core/program/StoreLock.h"
#include "core/program/TaskTable.h"
#include "core/text/DecimalText.h"
#include "core/text/TextHelpers.h"
#include "core/xml/FieldTree.h"
#include "platform/FolderCreation.h"
#include "platform/PathText.h"
#include "platform/TextCodec.h"
#include "stores/StorePaths.h"

namespace {

constexpr wchar_t kRoot[] = L"Errors";
constexpr wchar_t kEntry[] = L"Error";

const tw::FieldNodes& ErrorEntryFields() {
    using R = TLogEntry;
    static const tw::FieldNodes fields = {
        tw::IntField(L"LogID", &R::LogID), tw::IntField(L"CurrentTaskID", &R::CurrentTaskID),
        tw::IntField(L"LogType", &R::LogType), tw::TextField(L"LogInformation", &R::LogInformation),
        tw::TimeField(L"Date", &R::Date)};
    return fields;
}

// Writes the entries from the last to the first, so that a list held newest first lands
// oldest first at the end of the file.
int WriteEntriesOldestFirst(CEncryptedXmlDocument& doc, const std::vector<TLogEntry>& entries) {
    for (auto it = entries.rbegin(); it != entries.rend(); ++it) {
        if (WriteErrorEntry(doc, *it) != 0) return -1;
    }
    return 0;
}

void SetTotal(CEncryptedXmlDocument& doc, long long total) {
    doc.MoveToRoot(1);
    doc.MoveToOrCreate(L"Count");
    doc.SetChildContent(L"Total", std::to_wstring(total));
    doc.MoveToRoot(1);
}

// The whole list in memory, newest first, taken under its lock; entries of this append that
// the user interface has not taken into the list yet are put in front, so that a rebuilt
// file loses none of them.
std::vector<TLogEntry> ListForRebuild(const std::vector<TLogEntry>& appended) {
    std::vector<TLogEntry> list;
    {
        const std::lock_guard lock(g_ErrorReportsLock);
        list = g_ErrorReports;
    }
    std::vector<TLogEntry> missing;
    for (const auto& entry : appended) {
        if (std::find(list.begin(), list.end(), entry) == list.end()) missing.push_back(entry);
    }
    list.insert(list.begin(), missing.begin(), missing.end());
    return list;
}

}  // namespace

int WriteErrorEntry(CEncryptedXmlDocument& doc, const TLogEntry& entry) {
    doc.MoveToRoot(1);
    if (doc.AddChildAndEnter(kEntry) != 0) return -1;
    tw::WriteFields(ErrorEntryFields(), &entry, doc);
    doc.MoveToRoot(1);
    return 0;
}

int AppendErrorEntries(const std::wstring& folder, const std::wstring& path, const std::vector<TLogEntry>& entries) {
    const int code = tw::MakeFolder(folder);
    if (!tw::FolderCreationSucceeded(code)) return code;
    {
        const tw::StoreFilesGuard guard;
        CEncryptedXmlDocument doc;
        if (doc.Load(path, tw::StorePassword(), kRoot) == 0) {
            doc.MoveTo(L"Count");
            const long long old = tw::ReadDecimalInt32(doc.GetChildContent(L"Total"));
            if (WriteEntriesOldestFirst(doc, entries) != 0) return -1;
            SetTotal(doc, old + static_cast<long long>(entries.size()));
            return doc.Save(path, tw::StorePassword());
        }
    }
    // A lost file is rebuilt from the whole list in memory, once: when it cannot be written
    // either, the failure is returned instead of trying again. The list is copied before
    // the store lock is taken, so that the user interface may hold the list's lock while it
    // calls a store operation.
    const std::vector<TLogEntry> list = ListForRebuild(entries);
    const tw::StoreFilesGuard guard;
    CEncryptedXmlDocument doc;
    doc.NewDocument(kRoot);
    SetTotal(doc, 0);
    if (WriteEntriesOldestFirst(doc, list) != 0) return -1;
    SetTotal(doc, static_cast<long long>(list.size()));
    return doc.Save(path, tw::StorePassword());
}

int ReadErrorEntry(CEncryptedXmlDocument& doc, int position, TLogEntry& entry) {
    doc.MoveToRoot(1);
    if (position < 0 || doc.MoveToChild(position + 1) != 0) {
        doc.Clear();
        return -1;
    }
    tw::ReadFields(ErrorEntryFields(), &entry, doc);
    doc.MoveToRoot(1);
    return 0;
}

int LoadErrorEntries(std::vector<TLogEntry>& entries, const std::wstring& path) {
    entries.clear();
    CEncryptedXmlDocument doc;
    {
        const tw::StoreFilesGuard guard;
        if (doc.Load(path, tw::StorePassword(), kRoot) != 0) return -1;
    }
    doc.MoveTo(L"Count");
    const int count = tw::ReadDecimalInt32(doc.GetChildContent(L"Total"));
    // One record serves every report: a key that a report lacks keeps the previous value.
    TLogEntry record;
    for (int i = 0; i < count; ++i) {
        if (ReadErrorEntry(doc, i, record) != 0) return -1;
        entries.push_back(record);
    }
    return 0;
}

int ExportErrorReportsToText(const std::wstring& path) {
    std::vector<TLogEntry> list;
    {
        const std::lock_guard lock(g_ErrorReportsLock);
        list = g_ErrorReports;
    }
    std::wstring text;
    for (const auto& report : list) {
        TTask task;
        std::wstring taskName;
        if (tw::CopyTaskRecord(report.CurrentTaskID, task)) taskName = task.Name;
        std::wstring when;
        FormatDisplayTime(when, report.Date);
        text += taskName + L"\t\t[" + when + L"]\t\t" + report.LogInformation + L"\r\n";
    }
    return tw::WriteFileAtomically(tw::WideToPath(path), tw::WideToCp437(text)) ? 0 : -1;
}
