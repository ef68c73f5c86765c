/*
 * Builds the restore-side dialogs and wizard pages with sample state so they can be shot without a
 * running task. Pages that need a task sheet live in PageHost, a resizable dialog that owns a
 * ShotSheet holding the task in memory, hands it to the page and then runs the page's InitDialog.
 * Each factory fills the task before the host is made and afterwards calls the page's own entry
 * step. RestoreShotWindows maps each shot name to its factory, every one of which ignores the
 * label.
 */
#include "RestoreShots.h"

#include <wx/dialog.h>
#include <wx/sizer.h>

#include <memory>

#include "core/program/ProgramGlobals.h"
#include "ui/controls/trees/DatabaseTreeCtrl.h"
#include "ui/dialogs/progress/DisplayPath.h"
#include "ui/dialogs/restore/AddBackupFilesPage.h"
#include "ui/dialogs/restore/AddFolderDlg.h"
#include "ui/dialogs/restore/AnalyzeFilesDlg.h"
#include "ui/dialogs/restore/RecoveryDbsPage.h"
#include "ui/dialogs/restore/SearchFileDlg.h"

namespace {

// The sheet of a page shown by itself: a task in memory.
class ShotSheet : public CTaskSheet {
public:
    // Answers the sheet's queries from its own fields: the task in memory, the edit flag given at
    // construction and a fixed type name; SheetWindow gives nullptr, as there is no sheet window.
    explicit ShotSheet(bool editor) : editor_(editor) {}
    TTask& GetTaskRecord() override { return task; }
    bool IsEditMode() const override { return editor_; }
    const std::wstring& TypeName() const override { return typeName_; }
    wxWindow* SheetWindow() override { return nullptr; }

    TTask task;

private:
    bool editor_;
    std::wstring typeName_ = L"Restore from backup files";
};

// A dialog that hosts a page and its sheet.
template <class Page>
class PageHost : public wxDialog {
public:
    PageHost(const wxString& caption, std::unique_ptr<ShotSheet> sheet)
        : wxDialog(nullptr, wxID_ANY, caption, wxDefaultPosition, wxDefaultSize,
                   wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER),
          sheet_(std::move(sheet)) {
        // The page gets a reference to the sheet the host owns, and InitDialog runs only after the
        // page is in the sizer.
        page_ = new Page(*sheet_, this);
        auto* sizer = new wxBoxSizer(wxVERTICAL);
        sizer->Add(page_, 1, wxEXPAND | wxALL, FromDIP(8));
        SetSizer(sizer);
        page_->InitDialog();
    }
    Page* GetPage() const { return page_; }

private:
    std::unique_ptr<ShotSheet> sheet_;
    Page* page_ = nullptr;
};

TBackupFileItem File(const wchar_t* path, std::uint64_t size, int type) {
    TBackupFileItem item;
    item.FullPath = path;
    // With no '/', rfind gives npos, npos + 1 wraps to 0 and the whole path becomes the file name.
    item.FileName = item.FullPath.substr(item.FullPath.rfind(L'/') + 1);
    item.Size = size;
    item.CreateDate = 1765700000;
    item.Type = type;
    return item;
}

wxTopLevelWindow* CreateAnalysis(const wxString&) {
    // Half way through the second SQL file of an archive: the status and the bar as the
    // worker leaves them.
    auto context = std::make_shared<TAnalyzeContext>();
    context->FileCount = 2;
    context->Progress.SetStatus(
        L"Collecting information from the file: /home/user/.../shop_2026-12-14_full.zip\n(1[2]/2)");
    CProgressBarScale scale;
    // A total of 3,000,000,000 with 1,400,000,000 done puts the bar at about 47 %.
    scale.NewTotal(3000000000ull);
    scale.MoveWithin(1400000000);
    context->Progress.Publish(scale);
    auto* dialog = new CAnalyzeFilesDlg(nullptr, context);
    dialog->Fit();
    return dialog;
}

wxTopLevelWindow* CreateAddBackupFiles(const wxString&) {
    auto sheet = std::make_unique<ShotSheet>(false);
    sheet->task.Type = 3;
    // Sizes run from 1023 bytes through 48 MiB + 123456 bytes to 2 GiB + 99 bytes, and each Type
    // value from 0 to 3 appears once or more.
    sheet->task.SoureBackupList = {
        File(L"/home/user/Backups/shop_full.sql", 1536, 0),
        File(L"/home/user/Backups/shop_incremental_1.sql", 1023, 0),
        File(L"/home/user/Backups/archive/shop_week50.zip", 48ull * 1024 * 1024 + 123456, 1),
        File(L"/home/user/Backups/archive/shop_locked.zip", 3ull * 1024 * 1024, 2),
        File(L"/home/user/Backups/archive/shop_2026-12-01.tar.gz", 2ull * 1024 * 1024 * 1024 + 99, 3),
    };
    sheet->task.NotUseAllSoureFile = 1;
    auto* host = new PageHost<CWizardAddBackupFilesPage>(wxString::FromUTF8("Add Backup Files"), std::move(sheet));
    // Called by hand because no sheet shows the page here; the size comes after it and is given in
    // DIP so it scales with the display.
    host->GetPage()->AfterShowPage();
    host->SetSize(host->FromDIP(wxSize(1240, 560)));
    return host;
}

wxTopLevelWindow* CreateSearch(const wxString&) {
    // Stopped before it began, so the folder line stays as a walk deep in a tree left it.
    auto context = std::make_shared<TSearchContext>();
    context->Stop = true;
    context->SetCurrentFolder(ShortenPathForDisplay(
        L"/home/user/Backups/servers/shop.example.org/2026/december/week-50/incremental/evening"));
    auto* dialog = new CSearchFile(nullptr, context);
    dialog->Fit();
    return dialog;
}

wxTopLevelWindow* CreatePassword(const wxString&) {
    auto* dialog = new CEnterPassword(nullptr);
    // The field is set after construction, before the caller shows the dialog.
    dialog->Password = L"secret";
    dialog->Fit();
    return dialog;
}

wxTopLevelWindow* CreateAddFolder(const wxString&) {
    auto* dialog = new CAddFolderDlg(nullptr);
    dialog->Folder = L"/home/user/Backups";
    dialog->Fit();
    return dialog;
}

wxTopLevelWindow* CreateRecovery(const wxString&) {
    auto sheet = std::make_unique<ShotSheet>(true);
    TDatabaseItem shop;
    shop.Name = L"shop";
    shop.SelectState = 2;
    shop.arrTableList = {{0, L"orders", 3, 0}, {0, L"customers", 3, 0}, {0, L"old_prices", 1, 1}};
    shop.arrViewList = {{1, L"open_orders", 3, 0}};
    shop.arrTriggerList = {{2, L"orders_stamp", 3, 0}};
    TDatabaseItem archive;
    archive.Name = L"archive_2019";
    archive.IsDelete = 1;
    archive.SelectState = 1;
    archive.arrTableList = {{0, L"orders", 1, 1}};
    sheet->task.BackupOptions.arrDatabase = {shop, archive};
    auto* host = new PageHost<CWizardRecoveryDbsPage>(wxString::FromUTF8("Recovery Databases"), std::move(sheet));
    // ExpandAll runs after EnterPage, so it acts on whatever items entering the page put in the
    // tree, and Fit sizes the host last.
    host->GetPage()->EnterPage();
    host->GetPage()->Tree()->ExpandAll();
    host->Fit();
    return host;
}

}  // namespace

std::vector<ShotWindow> RestoreShotWindows() {
    return {
        {"analyze-files", CreateAnalysis}, {"add-backup-files", CreateAddBackupFiles},
        {"search-files", CreateSearch},    {"enter-password", CreatePassword},
        {"add-folder", CreateAddFolder},   {"recovery-databases", CreateRecovery},
    };
}
