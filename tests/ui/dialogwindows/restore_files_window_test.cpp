// The restore-from-files pages as a new user meets them, on the virtual display: a folder of
// backups added through the folder prompt and the search, a password-protected archive
// unlocked after a wrong try, "Select some items" chosen, the analysis window run by Next, one
// table ticked on the recovery page; the task then restores exactly that table.
#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/dialog.h>
#include <wx/grid.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/textctrl.h>
#include <wx/timer.h>
#include <wx/uiaction.h>

#include <memory>
#include <utility>

#include "GuiTest.h"
#include "PageControlIds.h"
#include "WindowDriving.h"
#include "execution/RunnerTestSupport.h"
#include "execution/delivery/ArchiveDriver.h"
#include "execution/manager/TaskManager.h"
#include "execution/runners/RestoreFromFilesRunner.h"
#include "engine/files/BackupToFileCallBack.h"
#include "platform/TextCodec.h"
#include "ui/dialogs/pages/TaskSummary.h"
#include "ui/controls/grid/VexaGridCtrl.h"
#include "ui/controls/trees/DatabaseTreeCtrl.h"
#include "ui/dialogs/restore/AddBackupFilesPage.h"
#include "ui/dialogs/restore/AddFolderDlg.h"
#include "ui/dialogs/restore/AnalyzeFilesDlg.h"
#include "ui/dialogs/restore/RecoveryDbsPage.h"

namespace restore_files_window_test {

using namespace tw::test;
namespace fs = std::filesystem;

struct TestSheet : CTaskSheet {
    TTask task;
    std::wstring typeName = L"Restore from backup files";
    std::vector<std::pair<unsigned, int>> sent;
    TTask& GetTaskRecord() override { return task; }
    bool IsEditMode() const override { return false; }
    const std::wstring& TypeName() const override { return typeName; }
    wxWindow* SheetWindow() override { return nullptr; }
    void SendToSheet(unsigned message, int value) override { sent.emplace_back(message, value); }
};

// A wizard step: the page alone in a dialog.
template <class Page>
struct PageWindow {
    explicit PageWindow(CTaskSheet& sheet) {
        dialog = new wxDialog(nullptr, wxID_ANY, "Restore", wxDefaultPosition, wxDefaultSize,
                              wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER);
        page = new Page(sheet, dialog);
        auto* sizer = new wxBoxSizer(wxVERTICAL);
        sizer->Add(page, 1, wxEXPAND);
        dialog->SetSizerAndFit(sizer);
        dialog->Show();
        page->InitDialog();
    }
    ~PageWindow() { dialog->Destroy(); }
    wxDialog* dialog;
    Page* page;
};

class RestoreFilesWindow : public RunnerTest {};

TEST_F(RestoreFilesWindow, AFolderOfBackupsToOneRestoredTable) {
    TW_REQUIRE_PEER(source, FindMariaDb());
    TW_REQUIRE_PEER(destination, FindMariaDb("MARIADB2"));
    DropDatabases dropSource(source);
    DropDatabases dropDestination(destination);
    const std::string name = UniqueDatabaseName("tw_rf");
    dropSource.Add(name);
    dropDestination.Add(name);
    MakeSampleDatabase(source, name);

    // The folder: the stock dump in a ZIP with a password, and a file the rules leave out.
    const fs::path backups = temp_.path() / "backups";
    std::string dump;
    ASSERT_EQ(RunCommand({"mariadb-dump", "--no-defaults", "-h", source.host, "-P", std::to_string(source.port), "-u",
                          source.user, "--password=" + source.password, "--databases", name},
                         &dump),
              0);
    fs::create_directories(temp_.path() / "stage");
    fs::create_directories(backups / "notes");
    WriteFileBytes(temp_.path() / "stage" / "shop.sql", dump);
    WriteFileBytes(backups / "notes" / "readme.txt", "not a backup");
    {
        TCompress zip;
        zip.UseEncrypt = 1;
        zip.EncryptMethod = -1;
        zip.Password = L"pw";
        CArchiveBuilder builder(zip, tw::PathToWide(temp_.path()) + L"/", L"");
        std::wstring out;
        ASSERT_EQ(builder.Begin(tw::PathToWide(backups / "shop")), 0);
        ASSERT_EQ(builder.AddFolder(tw::PathToWide(temp_.path() / "stage")), 0);
        ASSERT_EQ(builder.WriteZip(out), 0);
    }
    // The wrong try is one the archive's check refuses: the classic method's one check byte lets
    // about one wrong password in 256 through (the archive is made anew each run), and a password
    // it lets through reads as a damaged archive.
    std::string wrong = "wrong";
    for (int n = 0; CArchiveBuilder(TCompress(), tw::PathToWide(temp_.path()) + L"/", L"")
                            .VerifyPassword(tw::PathToWide(backups / "shop.zip"), tw::Utf8ToWide(wrong)) != 0;
         ++n)
        wrong = "wrong" + std::to_string(n);
    TOptions options;
    options.DataPath = tw::PathToWide(backups);
    tw::ReplaceOptions(options);

    TestSheet sheet;
    sheet.task = MakeTask(3, 31, {}, PeerConnection(destination));
    PageWindow<CWizardAddBackupFilesPage> files(sheet);
    files.page->AfterShowPage();

    // What the user does in each prompt as it opens.
    int passwordPrompts = 0;
    bool folderChecked = false;
    wxTimer script;
    script.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        if (auto* folder = OpenModal<CAddFolderDlg>()) {
            folderChecked = folder->FormView().GetText(restore_page::IDC_FOLDER) == tw::PathToWide(backups) &&
                            folder->FormView().GetText(restore_page::IDC_RULES) == L"*.sql;*.zip;*.gz" &&
                            folder->FormView().GetCheck(restore_page::IDC_INCLUDE_SUBFOLDERS) == 1;
            Press(*folder, wxID_OK);
        } else if (auto* prompt = OpenModal<CEnterPassword>()) {
            auto* edit = dynamic_cast<wxTextCtrl*>(prompt->FormView().Window(restore_page::IDC_PASSWORD));
            if (!edit) return;
            // What is typed is masked, and the prompt opens empty every time.
            EXPECT_TRUE(edit->HasFlag(wxTE_PASSWORD));
            EXPECT_TRUE(edit->GetValue().empty());
            edit->SetValue(++passwordPrompts == 1 ? wrong : "pw");
            Press(*prompt, wxID_OK);
        }
    });
    script.Start(50);

    Press(*files.page, restore_page::IDC_ADD_FOLDER);
    EXPECT_TRUE(folderChecked);
    ASSERT_EQ(files.page->Logic().Items().size(), 1u);
    EXPECT_EQ(files.page->Logic().Items()[0].FileName, L"shop.zip");
    EXPECT_EQ(files.page->Logic().Items()[0].Type, 2);
    ASSERT_EQ(files.page->Grid()->GetNumberRows(), 1);
    EXPECT_EQ(files.page->Grid()->GetCellValue(0, 5), "ZIP (password)");

    // Next refuses the locked archive; the password button unlocks it after a wrong try.
    QueueMessageAnswer(wxYES);
    EXPECT_FALSE(files.page->ValidateAndSave());
    ASSERT_FALSE(AnsweredMessages().empty());
    EXPECT_EQ(AnsweredMessages().back().Text, "Please enter password to unlock the zip file first.");
    ASSERT_TRUE(PumpUntil([&] { return files.page->FindWindow(restore_page::IDC_UNLOCK)->IsEnabled(); }));
    Press(*files.page, restore_page::IDC_UNLOCK);
    EXPECT_EQ(passwordPrompts, 2);
    ASSERT_FALSE(AnsweredMessages().empty());
    EXPECT_EQ(AnsweredMessages().back().Text, "The password is wrong.");
    EXPECT_EQ(files.page->Logic().Items()[0].Type, 1);
    EXPECT_EQ(files.page->Logic().Items()[0].Password, L"pw");

    auto* some = dynamic_cast<wxRadioButton*>(files.page->FindWindow(restore_page::IDC_RESTORE_SOME));
    ASSERT_NE(some, nullptr);
    some->SetValue(true);
    wxCommandEvent picked(wxEVT_RADIOBUTTON, restore_page::IDC_RESTORE_SOME);
    picked.SetEventObject(some);
    some->GetEventHandler()->ProcessEvent(picked);
    EXPECT_EQ(sheet.sent.back(), std::make_pair(WM_SET_RECOVERY_PAGE, 1));
    EXPECT_EQ(sheet.task.NotUseAllSoureFile, 1);

    // Next: the DROP question, then the analysis window runs and ends by itself.
    QueueMessageAnswer(wxYES);
    ASSERT_TRUE(files.page->ValidateAndSave());
    EXPECT_NE(AnsweredMessages().back().Text.Find("DROP and DELETE"), wxNOT_FOUND);
    EXPECT_EQ(AnsweredMessages().back().Style & (wxYES_NO | wxCANCEL), wxYES_NO);
    script.Stop();
    const auto& found = sheet.task.BackupOptions.arrDatabase;
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].Name, tw::Utf8ToWide(name));
    EXPECT_EQ(found[0].arrTableList.size(), 2u);

    // The recovery page: nothing, then only t2.
    PageWindow<CWizardRecoveryDbsPage> recovery(sheet);
    recovery.page->EnterPage();
    Press(*recovery.page, restore_page::IDC_DESELECT_ALL);
    EXPECT_FALSE(recovery.page->ValidateAndSave());
    EXPECT_EQ(AnsweredMessages().back().Text, "Please select at least one item.");
    for (const auto& [item, node] : recovery.page->Items())
        if (node.Level == 2 && node.Text == L"t2") recovery.page->Tree()->SetCheckState(item, kCheckChecked);
    ASSERT_TRUE(recovery.page->ValidateAndSave());

    std::wstring errors;
    CTaskListItem run = MakeItem(sheet.task);
    ASSERT_EQ(RunRestoreFromFilesTask(errors, g_TaskManager, run), 0) << tw::WideToUtf8(errors);
    const auto restored = TableChecksums(destination, name);
    ASSERT_EQ(restored.size(), 1u);
    EXPECT_EQ(restored.at("t2"), TableChecksums(source, name).at("t2"));
}

// A password-protected archive cut short (a copy that stopped half-way): the password prompt
// opens once and the page then says the archive is damaged, naming it, instead of asking again.
TEST_F(RestoreFilesWindow, ACutArchiveIsCalledDamagedNotAskedAgain) {
    const fs::path folder = temp_.path() / "backups";
    fs::create_directories(temp_.path() / "stage");
    fs::create_directories(folder);
    std::string dump;
    for (int i = 0; dump.size() < 100000; ++i) dump += "INSERT INTO t VALUES (" + std::to_string(i) + ");\n";
    WriteFileBytes(temp_.path() / "stage" / "shop.sql", dump);
    {
        TCompress zip;
        zip.UseEncrypt = 1;
        zip.EncryptMethod = -1;
        zip.Password = L"pw";
        CArchiveBuilder builder(zip, tw::PathToWide(temp_.path()) + L"/", L"");
        std::wstring out;
        ASSERT_EQ(builder.Begin(tw::PathToWide(folder / "whole")), 0);
        ASSERT_EQ(builder.AddFolder(tw::PathToWide(temp_.path() / "stage")), 0);
        ASSERT_EQ(builder.WriteZip(out), 0);
    }
    const std::string whole = ReadFileBytes(folder / "whole.zip");
    WriteFileBytes(folder / "cut.zip", whole.substr(0, whole.size() / 2));
    fs::remove(folder / "whole.zip");

    TOptions options;
    options.DataPath = tw::PathToWide(folder);
    tw::ReplaceOptions(options);
    TestSheet sheet;
    sheet.task = MakeTask(3, 31, {}, TConnection());
    PageWindow<CWizardAddBackupFilesPage> files(sheet);
    files.page->AfterShowPage();

    int prompts = 0;
    wxTimer script;
    script.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        if (auto* add = OpenModal<CAddFolderDlg>()) {
            Press(*add, wxID_OK);
        } else if (auto* prompt = OpenModal<CEnterPassword>()) {
            auto* edit = dynamic_cast<wxTextCtrl*>(prompt->FormView().Window(restore_page::IDC_PASSWORD));
            if (!edit) return;
            ++prompts;
            edit->SetValue("pw");
            Press(*prompt, wxID_OK);
        }
    });
    script.Start(50);
    Press(*files.page, restore_page::IDC_ADD_FOLDER);
    ASSERT_EQ(files.page->Logic().Items().size(), 1u);
    EXPECT_EQ(files.page->Logic().Items()[0].Type, 2);
    const std::size_t before = AnsweredMessages().size();
    ASSERT_TRUE(PumpUntil([&] { return files.page->FindWindow(restore_page::IDC_UNLOCK)->IsEnabled(); }));
    Press(*files.page, restore_page::IDC_UNLOCK);
    script.Stop();
    EXPECT_EQ(prompts, 1);
    ASSERT_EQ(AnsweredMessages().size(), before + 1);
    const wxString said = AnsweredMessages().back().Text;
    EXPECT_NE(said.Find("damaged"), wxNOT_FOUND) << said;
    EXPECT_NE(said.Find("cut.zip"), wxNOT_FOUND) << said;
    EXPECT_EQ(files.page->Logic().Items()[0].Type, 2);
}


// A backup file with the header our backups write: its kind, its time and the file it continues.
void WriteChainFile(const fs::path& path, BackupType kind, std::int64_t time, const std::wstring& behind = L"",
                    std::int64_t behindTime = 0) {
    CTaskListItem item;
    std::wstring errors;
    TLogEntry entry;
    CBackupToFileCallBack writer(&errors, &item, &entry);
    writer.BackupKind = kind;
    writer.TimeCode = time;
    if (!behind.empty()) writer.SetParentBackup(behind, behindTime);
    std::wstring header;
    writer.BuildHeader(header, 1, 1);
    WriteFileBytes(path, tw::WideToCp437(header) + "\r\n\r\nSELECT 1;\r\n");
}

// The full backup of one chain chosen with a fragment of another: before Finish, the files page
// and the summary say that the run reads the fragment's own full backup too, and count it; the
// note goes once the user removes the fragment.
TEST_F(RestoreFilesWindow, TheFilesPageAndSummarySayWhichFileIsReadBesidesTheChosen) {
    const fs::path folder = temp_.path() / "chains";
    fs::create_directories(folder);
    WriteChainFile(folder / "chain1_full.sql", BackupType::Full, 1384850000);
    WriteChainFile(folder / "chain2_full.sql", BackupType::Full, 1384950000);
    WriteChainFile(folder / "chain2_inc.sql", BackupType::Incremental, 1384960000, L"chain2_full.sql", 1384950000);
    TestSheet sheet;
    sheet.task = MakeTask(3, 31, {}, TConnection{});
    for (const char* name : {"chain1_full.sql", "chain2_inc.sql"}) {
        TBackupFileItem& item = sheet.task.SoureBackupList.emplace_back();
        item.FullPath = tw::PathToWide(folder / name);
        item.FileName = tw::Utf8ToWide(name);
        item.Type = 0;
    }

    PageWindow<CWizardAddBackupFilesPage> files(sheet);
    files.page->AfterShowPage();
    wxTextCtrl* notes = files.page->ReadNotes();
    ASSERT_NE(notes, nullptr);
    ASSERT_TRUE(PumpUntil([&] { return notes->IsShownOnScreen(); }));
    EXPECT_EQ(notes->GetValue(),
              "Also read: chain2_full.sql, the backup that chain2_inc.sql continues (not among the chosen files).");
    const std::wstring summary = BuildTaskSummary(sheet.task, sheet.typeName);
    EXPECT_NE(summary.find(L"Backup Files:\r\n    3 file(s)\r\n    Also read: chain2_full.sql, the backup that "
                           L"chain2_inc.sql continues"),
              std::wstring::npos)
        << tw::WideToUtf8(summary);

    // The user picks the fragment's row and removes it.
    CVexaGridCtrl* grid = files.page->Grid();
    Settle();
    const wxRect cell = grid->CellToRect(1, 1);
    wxPoint at;
    grid->CalcScrolledPosition(cell.x + cell.width / 2, cell.y + cell.height / 2, &at.x, &at.y);
    at = grid->GetGridWindow()->ClientToScreen(at);
    wxUIActionSimulator mouse;
    mouse.MouseMove(at);
    PumpUntil([at] { return wxGetMousePosition() == at; });
    ClickAndSettle();
    ASSERT_TRUE(PumpUntil([&] { return files.page->SelectedRow() == 1; }));
    QueueMessageAnswer(wxYES);
    ClickOn(*files.page->FindWindow(restore_page::IDC_REMOVE));
    ASSERT_TRUE(PumpUntil([&] { return files.page->Logic().Items().size() == 1; }));
    EXPECT_TRUE(PumpUntil([&] { return !notes->IsShown(); }));
}

}  // namespace restore_files_window_test
