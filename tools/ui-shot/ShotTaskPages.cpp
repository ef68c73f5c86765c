// The wizard's selection, file, upload, SQL and scheduler pages with a task a user has set up.
#include "ShotWindows.h"

#include <wx/treectrl.h>

#include <tuple>

#include "res/templates/TaskPageIds.h"
#include "res/templates/WizardPageIds.h"
#include "ui/controls/trees/DatabaseTreeCtrl.h"
#include "ui/dialogs/selection/SelectDbsPage.h"
#include "ui/dialogs/wizard/TaskPageDialog.h"

namespace {

// Each pair is a table name and its select state; every table is made of kind OBJECT_KIND_TABLE
// with 0 as its last field, and an empty list gives a database with no tables.
TDatabaseItem Database(const std::wstring& name, std::initializer_list<std::pair<const wchar_t*, int>> tables) {
    TDatabaseItem item;
    item.Name = name;
    for (const auto& [table, state] : tables) item.arrTableList.push_back({OBJECT_KIND_TABLE, table, state, 0});
    return item;
}

// Checked, partly checked and unchecked databases; objects under two of them.
TTask SampleTask(int templateId) {
    // Type 6 goes with the Enter SQL template and 0 with every other; the Select Items template
    // keeps only the shop database, all others get all three.
    TTask task;
    task.Type = templateId == kTemplateEnterSql ? 6 : 0;
    task.Name = L"Nightly shop backup";
    TBackupOptions& options = task.BackupOptions;
    TDatabaseItem shop = Database(L"shop", {{L"customers", 3}, {L"orders", 3}, {L"order_items", 3}});
    shop.arrViewList.push_back({OBJECT_KIND_VIEW, L"open_orders", 3, 0});
    shop.arrTriggerList.push_back({OBJECT_KIND_TRIGGER, L"orders_stamp", 3, 0});
    TDatabaseItem crm = Database(L"crm", {{L"contacts", 3}, {L"audit_log", 1}});
    crm.SelectState = 2;
    TDatabaseItem system = Database(L"information_schema", {});
    system.SelectState = 1;
    // The chained assignment turns all three backup flags off for this database.
    system.BackupNewContents = system.BackupStruct = system.BackupRecords = 0;
    options.arrDatabase = {shop, crm, system};
    if (templateId == kTemplateSelectItems) options.arrDatabase = {shop};
    options.BackupType = 1;
    TBackupFilesOptions& files = task.BackupFilesOptions;
    files.DataToNewPath = L"/home/ann/Documents/Tarnwell/Backups/";
    files.DataToSameFilePath = L"/home/ann/Documents/Tarnwell/shop.sql";
    files.UseCompress = 1;
    files.UseUpload = 1;
    files.UseFTP = 1;
    files.FtpConnect.Host = L"backup.example.com";
    task.UseSQLCmd = 1;
    task.SQLCmdBegin = L"FLUSH TABLES;\nSET GLOBAL read_only = 1;";
    task.SQLCmdEnd = L"SET GLOBAL read_only = 0;";
    task.SQLCmdMid =
        L"USE shop;\nUPDATE orders SET state = 'archived' WHERE placed < NOW() - INTERVAL 1 YEAR;\n"
        L"DELETE FROM sessions WHERE expires < NOW();";
    task.UseScheduler = 1;
    task.SchedulerData.SchedulerType = 2;
    task.SchedulerData.EndType = 1;
    task.SchedulerData.OccurrencesToEnd = 30;
    task.SchedulerData.BeginDate = task.SchedulerData.EndDate = 1796313600;  // 2026-12-03
    return task;
}

// Keeps the task alive as long as the dialog.
class CShotPageDialog : public CTaskPageDialog {
public:
    CShotPageDialog(int templateId, std::unique_ptr<TTask> task)
        : CTaskPageDialog(nullptr, templateId, *task, true), task_(std::move(task)) {
        // For any page that is not a CWizardSelectDbsPage the cast gives nullptr and nothing is
        // expanded.
        if (auto* page = dynamic_cast<CWizardSelectDbsPage*>(Page())) {
            // The partly checked database open, as a user looking into it sees it.
            CDatabaseTreeCtrl* tree = page->Tree();
            wxTreeItemIdValue cookie;
            // Walks only the root's direct children, with one cookie shared by GetFirstChild and
            // GetNextChild, and expands each one whose text is exactly "crm".
            for (wxTreeItemId item = tree->GetFirstChild(tree->GetRootItem(), cookie); item.IsOk();
                 item = tree->GetNextChild(tree->GetRootItem(), cookie)) {
                if (tree->GetItemText(item) == "crm") tree->Expand(item);
            }
        }
    }

private:
    std::unique_ptr<TTask> task_;
};

}  // namespace

TTask SampleWizardTask(int type) {
    // Types 2 and 5 start from the Select Items sample, so only shop is in their task; the type
    // field is then overwritten with the given one.
    TTask task = SampleTask(type == 2 || type == 5 ? kTemplateSelectItems : kTemplateSelectDatabases);
    task.Type = type;
    task.SourceServer.Host = L"db.office.example";
    task.SourceServer.Port = 3306;
    task.SourceServer.Username = L"backup";
    task.SourceServer.DatabaseName = L"shop";
    task.DestinationServer.Host = L"db.backup.example";
    task.DestinationServer.Port = 3306;
    task.DestinationServer.Username = L"restore";
    task.DestCurDBName = L"shop_copy";
    task.ToDestinationNewDB = 1;
    task.SQLStatements = {L"DELETE FROM log WHERE at < NOW() - INTERVAL 30 DAY", L"OPTIMIZE TABLE log"};
    // Three files, the last an archive of 50454323 bytes; each FileName is the text after the last
    // '/'.
    for (const auto& [path, size, kind] : {std::tuple{L"/home/ann/Backups/shop_full.sql", 1536ull, 0},
                                           {L"/home/ann/Backups/shop_incremental_1.sql", 1023ull, 0},
                                           {L"/home/ann/Backups/archive/shop_week50.zip", 50454323ull, 1}}) {
        TBackupFileItem file;
        file.FullPath = path;
        file.FileName = file.FullPath.substr(file.FullPath.rfind(L'/') + 1);
        file.Size = size;
        file.CreateDate = 1765700000;
        file.Type = kind;
        task.SoureBackupList.push_back(std::move(file));
    }
    if (type == 3) task.NotUseAllSoureFile = 1;
    return task;
}

// Each listed template id gets a page dialog over a fresh SampleTask of that id; nullptr for any
// other id lets the caller try its next factory.
wxTopLevelWindow* CreateTaskPageForShot(int id) {
    switch (id) {
        case kTemplateSelectDatabases:
        case kTemplateSelectItems:
        case kTemplateBackupFiles:
        case kTemplateUploadFiles:
        case kTemplateExecuteSql:
        case kTemplateEnterSql:
        case IDD_WIZARD_BACKUP_FILES_VIEW:
        case kTemplateScheduler:
            return new CShotPageDialog(id, std::make_unique<TTask>(SampleTask(id)));
        default:
            return nullptr;
    }
}
