/*
 * Fills a temporary data folder with sample logs, backup history, a task table and error reports,
 * then builds the logs bars, task logs, history and notice windows over them. Each public factory
 * first calls PrepareSampleData, which does its work once per process and points g_DataFolder at
 * the temporary folder before any store path is built. The sample task, ID 7, has three earlier
 * runs on disk plus an in-memory log set, and a second task, ID 8, has one of the error reports.
 */
#include "LogsShots.h"

#include <wx/aui/auibook.h>
#include <wx/frame.h>
#include <wx/listctrl.h>
#include <wx/sizer.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/program/ProgramGlobals.h"
#include "core/program/TaskTable.h"
#include "core/xml/EncryptedXmlDocument.h"
#include "stores/BackupHistory.h"
#include "stores/RunLogs.h"
#include "stores/StorePaths.h"
#include "ui/main/history/BackupHistoryDlg.h"
#include "ui/main/logs/ErrorReportBarDlg.h"
#include "ui/main/logs/TaskLogsBarDlg.h"
#include "ui/main/logs/TaskLogsDlg.h"
#include "ui/main/notices/NotifyDlg.h"

namespace {

constexpr int kTask = 7;
constexpr int kOtherTask = 8;
constexpr int kSet = 3;
constexpr std::int64_t kStart = 1765700000;

// A data folder of its own, removed when the tool ends.
class SampleFolder {
public:
    SampleFolder() {
        // mkdtemp fills in the XXXXXX in place; if it fails, root_ stays empty, which
        // PrepareSampleData treats as having no folder.
        char pattern[] = "/tmp/ui-shot-logs.XXXXXX";
        if (const char* made = ::mkdtemp(pattern)) root_ = made;
    }
    ~SampleFolder() {
        std::error_code ignored;
        // The error_code overload never throws, so teardown at exit cannot fail on a folder that
        // is already gone.
        if (!root_.empty()) std::filesystem::remove_all(root_, ignored);
    }
    const std::filesystem::path& Root() const { return root_; }

private:
    std::filesystem::path root_;
};

TLogEntry Line(const std::wstring& text, int type, std::int64_t date, int task = kTask) {
    TLogEntry entry;
    entry.LogID = kSet;
    entry.CurrentTaskID = task;
    entry.LogType = type;
    entry.LogInformation = text;
    entry.Date = date;
    return entry;
}

// Built once; index 4 is the failed upload, the only line of type 1, which the run files below
// drop from all but one run.
const std::vector<TLogEntry>& RunLines() {
    static const std::vector<TLogEntry> lines{
        Line(L"Task \"Nightly sales backup\" started.", 0, kStart),
        Line(L"Connected to MySQL server 127.0.0.1:3306 (10.11.6-MariaDB).", 0, kStart + 1),
        Line(L"Backing up database \"sales\" (14 tables).", 0, kStart + 2),
        Line(L"Table \"sales\".\"orders\" backed up: 120,433 rows.", 0, kStart + 9),
        Line(L"Failed to upload \"sales_2025-12-14.zip\" to the FTP server: connection refused.", 1, kStart + 12),
        Line(L"Backing up database \"stock\" (6 tables).", 0, kStart + 13),
    };
    return lines;
}

void WriteRunLog(const std::wstring& tail, const std::vector<TLogEntry>& lines) {
    CEncryptedXmlDocument doc;
    doc.NewDocument(L"Log_File");
    doc.AddChildAndEnter(L"Count");
    // The file holds a Count node with the line total, then one Log<i> node per line, each with
    // Time, Type and Info as text.
    doc.AddChild(L"Total", std::to_wstring(lines.size()));
    for (std::size_t i = 0; i < lines.size(); ++i) {
        doc.MoveToRoot(1);
        doc.AddChildAndEnter(L"Log" + std::to_wstring(i));
        doc.AddChild(L"Time", std::to_wstring(lines[i].Date));
        doc.AddChild(L"Type", std::to_wstring(lines[i].LogType));
        doc.AddChild(L"Info", lines[i].LogInformation);
    }
    doc.Save(tw::LogsPathOf(tail), tw::StorePassword());
}

// Three chains of the sample task below <root>/backups, the newest last; their history file's
// path as the task stores it.
std::wstring SampleHistory(const std::filesystem::path& root) {
    std::wstring relative;
    // A nonzero result leaves the task with an empty history path.
    if (MakeHistoryIndexPath(kTask, relative) != 0) return {};
    const std::wstring path = tw::HistoryPathOf(relative);
    // Cuts the history file name off the end to get its folder, so the path must end with
    // kHistoryFileName.
    const std::wstring folder = path.substr(0, path.size() - std::wstring(tw::kHistoryFileName).size());
    const std::wstring backups = (root / "backups").wstring() + L"/";
    const wchar_t* kinds[] = {L"full", L"incremental", L"differential"};
    for (int chain = 0; chain < 3; ++chain) {
        TBackupHistoryEntry entry;
        entry.BackupType = chain;
        // Chain 0 starts 21 days before kStart, chain 1 14 days and chain 2 7 days, so the newest
        // comes last; each lasts chain + 1 days and holds chain + 2 files, e.g. chain 2 has
        // sales_0 to sales_3.sql.
        entry.Date = kStart - (3 - chain) * 7 * 86400;
        entry.LastDate = entry.Date + (chain + 1) * 86400;
        entry.BackupPath = backups + kinds[chain] + L"/";
        for (int file = 0; file <= chain + 1; ++file)
            entry.FileList.push_back(entry.BackupPath + L"sales_" + std::to_wstring(file) + L".sql");
        AppendHistoryEntry(entry, folder, path);
    }
    return relative;
}

void PrepareSampleData() {
    static SampleFolder folder;
    static bool prepared = false;
    // A failed mkdtemp leaves the root empty, so prepared stays false and every later call returns
    // here without writing any data.
    if (prepared || folder.Root().empty()) return;
    prepared = true;
    g_DataFolder = folder.Root().wstring() + L"/";
    std::filesystem::create_directories(folder.Root() / "Logs" / "Nightly");
    InitTaskTable();
    CTaskListItem item;
    item.Task.ID = kTask;
    item.Task.Name = L"Nightly sales backup";
    item.Task.Type = 0;
    item.Task.LogPath = L"Nightly\\";
    item.Task.HistoryFilePath = SampleHistory(folder.Root());
    item.LogSetId = kSet;
    AddTaskListItem(item);
    // The same item is reused for the second task; each field not reset here, HistoryFilePath
    // among them, carries over from the first.
    item.Task.ID = kOtherTask;
    item.Task.Name = L"Restore of stock";
    item.Task.Type = 3;
    item.Task.LogPath = L"Restore\\";
    item.LogSetId = 0;
    AddTaskListItem(item);

    TTaskLogSet set;
    set.Id = kSet;
    set.LogPath = L"Nightly\\";
    set.IndexPath = L"Nightly\\logs.index";
    set.Entries = RunLines();
    CreateRunLogIndex(tw::LogsPathOf(set.IndexPath));
    for (int run = 0; run < 3; ++run) {
        // Run 0 starts 3 days before kStart, run 1 2 days and run 2 1 day; every line of the run
        // is shifted back by the same amount.
        const std::int64_t start = kStart - (3 - run) * 86400;
        const std::wstring tail = L"Nightly\\run" + std::to_wstring(run) + L".log";
        std::vector<TLogEntry> lines = RunLines();
        for (TLogEntry& line : lines) line.Date -= (3 - run) * 86400;
        // Only run 1 keeps the failed upload line.
        if (run != 1) lines.erase(lines.begin() + 4);
        WriteRunLog(tail, lines);
        AddRunLogIndexEntry(tail, std::to_wstring(start), tw::LogsPathOf(set.IndexPath));
    }
    {
        // Each global is swapped under its own lock, held only for the assignment.
        const std::lock_guard lock(g_TaskLogSetsLock);
        g_TaskLogSets = {set};
    }
    const std::lock_guard lock(g_ErrorReportsLock);
    // The first report repeats the failed upload line of the run lines, with the same time.
    g_ErrorReports = {
        Line(L"Failed to upload \"sales_2025-12-14.zip\" to the FTP server: connection refused.", 1, kStart + 12),
        Line(L"Restore failed: table \"stock\".\"items\" already exists.", 1, kStart - 3600, kOtherTask),
        Line(L"Lost connection to MySQL server during query.", 1, kStart - 2 * 86400),
    };
}

}  // namespace

wxTopLevelWindow* CreateLogsBarsFrame(int shownBar) {
    PrepareSampleData();
    auto* frame = new wxFrame(nullptr, wxID_ANY, "Tarnwell for MySQL", wxDefaultPosition, wxSize(1100, 300));
    auto* notebook = new wxAuiNotebook(frame, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                                       wxAUI_NB_TOP | wxAUI_NB_TAB_SPLIT | wxAUI_NB_TAB_MOVE);
    auto* logs = new CTaskLogsBarDlg(notebook);
    auto* errors = new CErrorReportBarDlg(notebook);
    notebook->AddPage(logs, "Task Logs");
    notebook->AddPage(errors, "Error Reports");
    // Index 0 is Task Logs and 1 is Error Reports, from the order the pages are added; shownBar
    // must be one of these.
    notebook->SetSelection(static_cast<size_t>(shownBar));
    logs->OnSelectionChanged(kTask);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(notebook, 1, wxEXPAND);
    frame->SetSizer(sizer);
    return frame;
}

wxTopLevelWindow* CreateSampleTaskLogsDialog() {
    PrepareSampleData();
    auto* dialog = new CTaskLogsDlg(kTask, nullptr);
    // The run with the failed step, once the dialog has filled its list.
    dialog->CallAfter([dialog] {
        // Row 1 is run 1, whose file alone kept the failed upload line; state and mask both name
        // selected and focused, so both flags are set.
        dialog->RunList()->SetItemState(1, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED,
                                        wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED);
    });
    return dialog;
}

wxTopLevelWindow* CreateSampleHistoryDialog() {
    PrepareSampleData();
    return new CBackupHistoryDlg(kTask, nullptr);
}

wxTopLevelWindow* CreateSampleNoticeWindow() {
    PrepareSampleData();
    const std::wstring page = g_DataFolder + L"Temp/Notify.html";
    // The Temp folder is made before the page is written, as the ofstream does not create folders;
    // the stream closes at the end of the statement.
    std::filesystem::create_directories(std::filesystem::path(std::wstring(g_DataFolder)) / "Temp");
    std::ofstream(std::filesystem::path(page), std::ios::binary)
        << "<!DOCTYPE html><html><body><h3>Tarnwell for MySQL 2.1</h3>"
           "<p>Incremental backups now read compressed binary logs, and restores run up to twice as fast.</p>"
           "<p><a href=\"https://tarnwell.example/news/\">What is new</a></p></body></html>";
    TNoticeState notice;
    notice.FilePath = page;
    notice.TimeCode = L"2026-12-14 10:00:00";
    notice.Width = 360;
    notice.Height = 240;
    // The notice is set before the window is built, and the window takes no notice argument of its
    // own.
    tw::SetCurrentNotice(notice);
    return new CNotifyDlg(nullptr);
}
