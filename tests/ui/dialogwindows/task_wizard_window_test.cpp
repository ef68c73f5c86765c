// The task wizard on the virtual display, as a new user meets it: the list of task types, a
// double click on "Execute SQL script", the wizard walked to Finish, the task saved and offered
// to run; the rules of the pages in the window; the server and database pages against the
// test server.
#include <gtest/gtest.h>

#include <unistd.h>
#include <wx/button.h>
#include <wx/combobox.h>
#include <wx/filedlg.h>
#include <wx/frame.h>
#include <wx/grid.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/textctrl.h>
#include <wx/timer.h>
#include <wx/uiaction.h>

#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <vector>

#include "GuiTest.h"
#include "ModalScript.h"
#include "PageControlIds.h"
#include "WizardDriving.h"
#include "core/program/ProgramGlobals.h"
#include "core/program/TaskTable.h"
#include "core/records/SelectionRecords.h"
#include "core/store/TaskStore.h"
#include "engine/MySqlTestPeer.h"
#include "execution/link/HeadlessTaskHost.h"
#include "execution/manager/TaskManager.h"
#include "platform/PathText.h"
#include "res/templates/ConnectionDialogIds.h"
#include "res/templates/OptionDialogIds.h"
#include "res/templates/WizardPageIds.h"
#include "res/templates/WizardTemplates.h"
#include "stores/ConnectionsFile.h"
#include "stores/StorePaths.h"
#include "stores/StoresFixture.h"
#include "support/TestSupport.h"
#include "ui/controls/grid/VexaGridCtrl.h"
#include "ui/controls/trees/TriStateTree.h"
#include "ui/controls/widgets/MyComboBox.h"
#include "ui/dialogs/connection/MysqlConfigDlg.h"
#include "ui/dialogs/connection/MysqlOptionTab.h"
#include "ui/dialogs/pages/TaskNameCheck.h"
#include "ui/dialogs/pages/WizardServerPages.h"
#include "ui/dialogs/restore/AddBackupFilesPage.h"
#include "ui/dialogs/restore/BackupFileKinds.h"
#include "ui/dialogs/restore/RecoveryDbsPage.h"
#include "ui/dialogs/schedule/ScheduleDialogs.h"
#include "ui/dialogs/wizard/CreateTaskDlg.h"
#include "ui/dialogs/wizard/NewTaskAdder.h"
#include "ui/dialogs/wizard/WizardSheet.h"

namespace task_wizard_window_test {

using namespace tw::test;

// Puts UTF-8 text into a text control the way typing would. If the window is not a wxTextCtrl, the
// ASSERT fails the test and returns from this helper only, so the caller's later steps still run.
void Type(CFormView& view, wxWindow* window, const std::string& text) {
    auto* edit = dynamic_cast<wxTextCtrl*>(window);
    ASSERT_NE(edit, nullptr);
    edit->SetValue(wxString::FromUTF8(text));  // sends the text event typing sends
    (void)view;
}

// Looks up the control by its id in the page's own form view, so it only reaches controls that sit
// directly on a wizard page.
void TypeOnPage(CWizardPage& page, int id, const std::string& text) {
    Type(page.FormView(), page.FormView().Window(id), text);
}

// On the server pages the host, port, user and password fields belong to the general options tab
// that the page embeds, not to the page itself. This helper therefore reaches into the shown
// page's tab, and it fails when the shown page is not a server page or has no tab.
void TypeOnTab(CWizardSheet& sheet, int id, const std::string& text) {
    auto* page = dynamic_cast<CWizardServerPageBase*>(sheet.ShownPage());
    ASSERT_TRUE(page && page->Tab());
    COptionMysqlGeneralDlg& tab = page->Tab()->Page();
    Type(tab.FormView(), tab.FormView().Window(id), text);
}

// Reads the wide text of a control on whichever page the sheet shows now, so its result depends on
// the sheet's current page.
std::wstring TextOf(CWizardSheet& sheet, int id) { return sheet.ShownPage()->FormView().GetText(id); }

// Scans every message recorded in AnsweredMessages() and matches it by prefix. The tests therefore
// give only the fixed opening words of a question, not the full text.
bool WasAsked(const std::wstring& start) {
    for (const auto& answered : AnsweredMessages()) {
        if (answered.Text.ToStdWstring().starts_with(start)) return true;
    }
    return false;
}

// Fixture for every test here. It keeps the data stores of StoresTest, gives each wizard a shown
// parent frame, and routes the rows of newly added tasks into a recording list that the tests
// inspect.
class TaskWizardWindow : public StoresTest {
protected:
    void SetUp() override {
        StoresTest::SetUp();
        // The wizard's captions and messages come from the loaded UI texts. Without them the text
        // comparisons below would not hold, so the test stops here.
        ASSERT_TRUE(LoadProgramUiTexts());
        frame_ = new wxFrame(nullptr, wxID_ANY, "Tarnwell for MySQL");
        frame_->Show();
        // Registers list_ as the receiver of new task rows. TearDown unregisters it before list_
        // is destroyed with the fixture.
        SetNewTaskList(&list_);
    }
    void TearDown() override {
        // Unregisters first, while list_ still exists, and then destroys the frame that owns any
        // sheet a test forgot.
        SetNewTaskList(nullptr);
        frame_->Destroy();
        {
            // Empties the global task table and its index under the table lock. Tasks created by
            // one test would otherwise change the default "Task N" name and the duplicate-name
            // checks of the next.
            const auto table = tw::LockTaskTable();
            g_TaskList.clear();
            g_TaskIndex.clear();
        }
        StoresTest::TearDown();
    }

    // A sheet of the type, open but not modal, on its first page.
    CWizardSheet* OpenSheet(int type) {
        // kTaskTypes is indexed by the type number, so `type` must be a valid index (0 to 6 in
        // these tests). The frame is the parent, and each test calls Destroy on its sheet itself.
        auto* sheet = new CWizardSheet(kTaskTypes[type], TaskTypeCaption(kTaskTypes[type]), frame_);
        sheet->Show();
        return sheet;
    }

    // Parent of every sheet and of the modal dialogs opened by CreateNewTask; it is created in
    // SetUp and destroyed in TearDown.
    wxFrame* frame_ = nullptr;
    // Collects the task IDs that the wizard hands to the task list after Finish.
    CRecordingList list_;
};

// End-to-end path: the list of types, then a double click on row 6, then every page of the wizard,
// then Finish. It then checks the saved file, the task table and the run-now question.
TEST_F(TaskWizardWindow, NewUserCreatesAnSqlScriptTaskFromTheListOfTypes) {
    TW_REQUIRE_PEER(db, FindMariaDb());
    // A headless host with one started worker lets the finished task be registered and managed.
    // The test stops the manager at its end, before this local host goes out of scope.
    CHeadlessTaskHost host;
    ASSERT_EQ(g_TaskManager.Start(&host, 1), 1);

    // Each step returns false while its window is not yet modal, so it is tried again later. It
    // returns true once it has acted, which moves the script to the next step.
    CUserScript script({
        [] {
            CCreateTaskDlg* types = OpenModal<CCreateTaskDlg>();
            if (!types) return false;
            // Seven rows, one per task type. Row 6 is the type that the saved task must carry
            // (Type 6) after the double click below.
            EXPECT_EQ(types->Grid()->GetNumberRows(), 7);
            // Every type is in view, not one row with the rest cut off.
            EXPECT_GE(types->Grid()->GetGridWindow()->GetClientSize().y, 7 * types->Grid()->GetRowSize(0));
            EXPECT_TRUE(types->FindWindow(wxID_OK)->IsEnabled());
            // The double click is delivered as a grid event straight to the grid's handler, at row
            // 6 and column 0. No real pointer is involved.
            wxGridEvent click(types->Grid()->GetId(), wxEVT_GRID_CELL_LEFT_DCLICK, types->Grid(), 6, 0);
            types->Grid()->GetEventHandler()->ProcessEvent(click);
            return true;
        },
        [] {
            CWizardSheet* sheet = OpenModal<CWizardSheet>();
            // The sheet may be open before it reaches the welcome page. Returning false here waits
            // for page 0.
            if (!sheet || sheet->CurrentPage() != 0) return false;
            EXPECT_EQ(sheet->GetTitle(), "Task Wizard");
            // The welcome page is the first page, so Back is disabled there.
            EXPECT_FALSE(sheet->FindWindow(IDC_WIZARD_BACK)->IsEnabled());
            EXPECT_EQ(TextOf(*sheet, IDC_WELCOME_SENTENCE),
                      L"Create a new task to automatically execute SQL script on schedule.");
            // wxID_OK is the Next/Finish button of the sheet.
            Press(*sheet, wxID_OK);
            return true;
        },
        [] {
            CWizardSheet* sheet = OpenModal<CWizardSheet>();
            EXPECT_EQ(sheet->CurrentPage(), 1);
            // The task table is empty at this point, so the default name is the first one, "Task
            // 1".
            EXPECT_EQ(TextOf(*sheet, IDC_TASK_NAME), L"Task 1");
            // The step count leaves out the welcome page: pages 1 to 5 are steps 1 to 5 of 5.
            EXPECT_EQ(sheet->GetTitle(), "Execute SQL script - Step 1 of 5");
            TypeOnPage(*sheet->ShownPage(), IDC_TASK_NAME, "Purge old rows");
            Press(*sheet, wxID_OK);
            return true;
        },
        [&db] {
            CWizardSheet* sheet = OpenModal<CWizardSheet>();
            EXPECT_EQ(sheet->CurrentPage(), 2);
            EXPECT_EQ(sheet->HeaderTitle(), L"Source MySQL Server");
            // Fills the connection fields of the source server tab from the test server. The port
            // is passed as decimal text.
            TypeOnTab(*sheet, IDC_HOST, db.host);
            TypeOnTab(*sheet, IDC_PORT, std::to_string(db.port));
            TypeOnTab(*sheet, IDC_USERNAME, db.user);
            TypeOnTab(*sheet, IDC_PASSWORD, db.password);
            Press(*sheet, wxID_OK);
            return true;
        },
        [] {
            CWizardSheet* sheet = OpenModal<CWizardSheet>();
            EXPECT_EQ(sheet->HeaderTitle(), L"Enter SQL");
            TypeOnPage(*sheet->ShownPage(), task_page::IDC_SQL_BEGIN, "DELETE FROM log WHERE at < NOW();");
            Press(*sheet, wxID_OK);
            return true;
        },
        [] {
            CWizardSheet* sheet = OpenModal<CWizardSheet>();
            EXPECT_EQ(sheet->HeaderTitle(), L"Task Scheduler");
            // The scheduler page is not the last page, so its button still reads "Next >". The
            // summary page that follows reads "Finish".
            EXPECT_EQ(static_cast<wxButton*>(sheet->FindWindow(wxID_OK))->GetLabelText(), "Next >");
            Press(*sheet, wxID_OK);
            return true;
        },
        [&db] {
            CWizardSheet* sheet = OpenModal<CWizardSheet>();
            EXPECT_EQ(sheet->CurrentPage(), 5);
            EXPECT_EQ(sheet->GetTitle(), "Execute SQL script - Step 5 of 5");
            EXPECT_EQ(static_cast<wxButton*>(sheet->FindWindow(wxID_OK))->GetLabelText(), "Finish");
            const std::wstring summary = TextOf(*sheet, IDC_SUMMARY);
            // In the summary, each value sits on its own line under its label, indented by four
            // spaces.
            EXPECT_NE(summary.find(L"Task name:\n    Purge old rows\n"), std::wstring::npos) << summary;
            // The server line is host and port joined by a colon, taken from the same test server
            // that was typed on page 2.
            EXPECT_NE(summary.find(L"MySQL server:\n    " + tw::Utf8ToWide(db.host) + L":" + std::to_wstring(db.port)),
                      std::wstring::npos)
                << summary;
            Press(*sheet, wxID_OK);
            return true;
        },
    });
    // With no preselected type, CreateNewTask first opens the modal list of types. The script
    // above drives each modal window while this call runs its loops.
    CreateNewTask(frame_, std::nullopt);
    // Waits until all steps have run, no sheet is still modal, and the new task's row has reached
    // list_. The failure message names the step where the script stopped.
    ASSERT_TRUE(PumpUntil([&] { return script.Done() && !OpenModal<CWizardSheet>() && !list_.rows.empty(); }))
        << "stopped at step " << script.Step();

    // After Finish the user is asked whether to run the task now, and the question names the task.
    EXPECT_TRUE(WasAsked(L"Do you want to run the task (Purge old rows) immediately?"));
    std::vector<TTask> stored;
    // Reads the task list file back from disk. A return of 0 means it loaded, and exactly one task
    // must be there.
    ASSERT_EQ(LoadTaskList(stored, tw::TaskListFilePath()), 0);
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0].Name, L"Purge old rows");
    EXPECT_EQ(stored[0].Type, 6);
    EXPECT_EQ(stored[0].SourceServer.Host, tw::Utf8ToWide(db.host));
    // The one row handed to the task list is the ID of the saved task.
    EXPECT_EQ(list_.rows, std::vector<int>{stored[0].ID});
    {
        // The table lock is held while the item pointer is read, because the pointer points into
        // the shared table.
        const auto table = tw::LockTaskTable();
        const CTaskListItem* item = GetTaskListItem(stored[0].ID);
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->State, 1);  // "No": it waits for the user
    }
    // Clears the manager's tasks and stops its worker before the local host is destroyed at the
    // end of the test.
    g_TaskManager.ClearAllTasks();
    g_TaskManager.Stop(1);
}

// A preselected type skips the list of types. Cancel on the untouched wizard must leave the file,
// the rows and the table as they were.
TEST_F(TaskWizardWindow, PreselectedTypeOpensItsWizardWithoutTheListAndCancelLeavesNoTrace) {
    TTask existing;
    existing.ID = 1;
    existing.Name = L"Nightly";
    // A saved task gives the file real content, so "unchanged" is checked against actual bytes
    // rather than against a missing file.
    ASSERT_EQ(AppendTask(existing, g_DataFolder, tw::TaskListFilePath()), 0);
    const std::string before = FileBytes(tw::TaskListFilePath());

    bool listSeen = false;
    CUserScript script({[&listSeen] {
        // Checked on every attempt of the step, so any appearance of the list of types, even
        // before the sheet opens, is recorded.
        listSeen = listSeen || OpenModal<CCreateTaskDlg>() != nullptr;
        CWizardSheet* sheet = OpenModal<CWizardSheet>();
        if (!sheet) return false;
        // The restore-from-files wizard has nine pages, and its task carries type 3.
        EXPECT_EQ(sheet->PageCount(), 9);
        EXPECT_EQ(sheet->Task.Type, 3);
        Press(*sheet, wxID_CANCEL);
        return true;
    }});
    // This call returns only after the modal sheet has ended, so the script can be checked right
    // away without pumping.
    CreateNewTask(frame_, TaskType::RestoreFromFiles);
    EXPECT_TRUE(script.Done());
    EXPECT_FALSE(listSeen);
    // The task list file must still match byte for byte.
    EXPECT_EQ(FileBytes(tw::TaskListFilePath()), before);
    EXPECT_TRUE(list_.rows.empty());
    const auto table = tw::LockTaskTable();
    EXPECT_TRUE(g_TaskList.empty());
}

// Name rules on page 1, the user-name check on page 2 that only Next applies, and a summary that
// is rebuilt after Back, an edit and Next.
TEST_F(TaskWizardWindow, NameChecksBackWithoutChecksAndTheSummaryRebuilt) {
    {
        const auto table = tw::LockTaskTable();
        // Three tasks, the third marked deleted. The default name below is "Task 4", so the
        // deleted entry counts as well.
        for (const auto& [id, name, deleted] : {std::tuple{1, L"Nightly", 0}, {2, L"Weekly", 0}, {3, L"Old", 1}}) {
            CTaskListItem item;
            item.Task.ID = id;
            item.Task.Name = name;
            item.Task.Deleted = deleted;
            ASSERT_NE(AddTaskListItem(item), nullptr);
        }
    }
    CWizardSheet* sheet = OpenSheet(6);
    // Worked example: with IDs 1 to 3 in the table, the default name is "Task 4".
    EXPECT_EQ(sheet->Task.Name, L"Task 4");
    sheet->Next();
    ASSERT_EQ(sheet->CurrentPage(), 1);

    // "OLD" matches the deleted task "Old" only when letter case is ignored, so names of deleted
    // tasks still count as taken. An empty name gets its own message.
    const std::pair<const char*, const wchar_t*> refused[] = {{"OLD", kTaskNameTaken},
                                                              {"", L"Please enter the Task Name."}};
    for (const auto& [name, message] : refused) {
        TypeOnPage(*sheet->ShownPage(), IDC_TASK_NAME, name);
        // Each refused Next must leave the sheet on page 1 and add exactly one message, with the
        // program's caption.
        const std::size_t before = AnsweredMessages().size();
        sheet->Next();
        EXPECT_EQ(sheet->CurrentPage(), 1) << name;
        ASSERT_EQ(AnsweredMessages().size(), before + 1) << name;
        EXPECT_EQ(AnsweredMessages().back().Text, wxString(message));
        EXPECT_EQ(AnsweredMessages().back().Caption, "Tarnwell for MySQL");
    }
    TypeOnPage(*sheet->ShownPage(), IDC_TASK_NAME, "Purge");
    sheet->Next();
    ASSERT_EQ(sheet->CurrentPage(), 2);

    // An empty user name: Back does not check, Next does.
    TypeOnTab(*sheet, IDC_USERNAME, "");
    const std::size_t before = AnsweredMessages().size();
    // Back leaves page 2 without validating it, so no message is added.
    sheet->Back();
    EXPECT_EQ(sheet->CurrentPage(), 1);
    EXPECT_EQ(AnsweredMessages().size(), before);
    // The first Next passes page 1 with the valid name "Purge". The second is refused on page 2
    // because the user name is empty, which adds one message.
    sheet->Next();
    sheet->Next();
    EXPECT_EQ(sheet->CurrentPage(), 2);
    EXPECT_EQ(AnsweredMessages().size(), before + 1);
    TypeOnTab(*sheet, IDC_USERNAME, "backup");
    sheet->Next();
    ASSERT_EQ(sheet->CurrentPage(), 3);
    TypeOnPage(*sheet->ShownPage(), task_page::IDC_SQL_BEGIN, "OPTIMIZE TABLE log;");
    // Two Nexts go from the SQL page through the scheduler page to the summary on page 5.
    for (int i = 0; i < 2; ++i) sheet->Next();
    ASSERT_EQ(sheet->CurrentPage(), 5);
    EXPECT_NE(TextOf(*sheet, IDC_SUMMARY).find(L"    Purge\n"), std::wstring::npos);

    // Four Backs go from page 5 to page 1. After the name is changed, four Nexts return to the
    // summary, which must now show the new name and no longer the old one.
    for (int i = 0; i < 4; ++i) sheet->Back();
    ASSERT_EQ(sheet->CurrentPage(), 1);
    TypeOnPage(*sheet->ShownPage(), IDC_TASK_NAME, "Purge logs");
    for (int i = 0; i < 4; ++i) sheet->Next();
    ASSERT_EQ(sheet->CurrentPage(), 5);
    EXPECT_NE(TextOf(*sheet, IDC_SUMMARY).find(L"    Purge logs\n"), std::wstring::npos);
    EXPECT_EQ(sheet->Task.Name, L"Purge logs");
    // Next on the last page finishes the wizard. The sheet is not modal here, so it stays alive
    // and is destroyed by hand.
    sheet->Next();
    EXPECT_EQ(sheet->GetReturnCode(), wxID_OK);
    sheet->Destroy();
}

// Depending on the type, the source page reads the database list, with or without table lists,
// after a saved connection is chosen. Only type 4 asks first.
TEST_F(TaskWizardWindow, SourcePageReadsWhatTheTypeNeedsFromTheChosenSavedConnection) {
    TW_REQUIRE_PEER(peer, FindMariaDb());
    ScratchDatabase db(peer);
    // One table in the scratch database, so a type that reads objects lists exactly one.
    db.Query("CREATE TABLE t (n INT)");
    // Saves the test server as a connection, which becomes entry 0 of the saved list chosen below.
    SaveTestServer(peer);

    struct Case {
        // Per case: `asked` is whether Next shows the question about collecting details,
        // `databases` is whether the scratch database ends up in the task, and `objects` is
        // whether its table list is filled.
        int type;
        bool asked;
        bool databases;
        bool objects;
    };
    for (const Case& c : {Case{0, false, true, false}, Case{4, true, true, true}, Case{6, false, false, false}}) {
        SCOPED_TRACE(c.type);
        CWizardSheet* sheet = OpenSheet(c.type);
        sheet->Next();
        sheet->Next();
        ASSERT_EQ(sheet->CurrentPage(), 2);
        ChooseConnection(*sheet, 0);
        // The answer is queued before the Next that raises the question, so the question is
        // answered without a user.
        if (c.asked) QueueMessageAnswer(wxYES);
        const std::size_t before = AnsweredMessages().size();
        sheet->Next();
        ASSERT_EQ(sheet->CurrentPage(), 3);
        EXPECT_EQ(AnsweredMessages().size(), before + (c.asked ? 1 : 0));
        if (c.asked) {
            EXPECT_TRUE(WasAsked(L"Collecting the details of the server's databases"));
        }

        const TConnection& source = sheet->Task.SourceServer;
        EXPECT_EQ(source.Host, tw::Utf8ToWide(peer.host));
        EXPECT_EQ(source.Port, static_cast<int>(peer.port));
        // The task takes the saved connection's host and port but keeps no reference to the entry:
        // its ID stays -1 and its name stays empty.
        EXPECT_EQ(source.ID, -1);
        EXPECT_TRUE(source.Name.empty());
        const auto& databases = sheet->Task.BackupOptions.arrDatabase;
        const auto found = std::find_if(databases.begin(), databases.end(),
                                        [&](const TDatabaseItem& item) { return item.Name == db.wname(); });
        // Searches the task's databases by the scratch database's wide name. For type 6 no
        // database list is expected at all.
        EXPECT_EQ(found != databases.end(), c.databases);
        if (found != databases.end()) {
            EXPECT_EQ(found->arrTableList.size(), c.objects ? 1u : 0u);
        }
        sheet->Destroy();
    }
}

// A copy of another database of the test server, as the source pages of type 2 leave the task:
// the destination page checks the copy from there as its run would.
void PassSourcePages(CWizardSheet& sheet, const MariaDbPeer& peer, const ScratchDatabase& source) {
    // Stands in for the source pages: the test server as the source, one scratch database chosen
    // whole, and no inclusion of new databases.
    sheet.Task.SourceServer = PeerConnection(peer);
    sheet.Task.SourceServer.DatabaseName = source.wname();
    TDatabaseItem whole;
    whole.Name = source.wname();
    sheet.Task.BackupOptions.arrDatabase = {whole};
    sheet.Task.BackupOptions.BackupNewDatabases = 0;
}

// On the destination page, the existing-database list is read from the server on demand. "Save
// connection" then appends a named entry to the connections file.
TEST_F(TaskWizardWindow, DestinationDatabaseListComesFromTheServerAndSaveConnectionAppendsToTheFile) {
    TW_REQUIRE_PEER(peer, FindMariaDb());
    ScratchDatabase db(peer);
    SaveTestServer(peer);
    CWizardSheet* sheet = OpenSheet(2);
    // A second scratch database serves as the source, separate from `db`, which is the destination
    // picked below.
    const ScratchDatabase source(peer);
    PassSourcePages(*sheet, peer, source);
    // Jumps straight to page 4, the destination server and database page, without passing the
    // pages before it.
    sheet->ShowPage(4);
    auto* page = dynamic_cast<CWizardServerPageBase*>(sheet->ShownPage());
    ASSERT_TRUE(page && page->Databases());
    ChooseConnection(*sheet, 0);

    // "Select an existing database" with nothing in the list.
    std::size_t before = AnsweredMessages().size();
    // The list is still empty, so "select an existing database" cannot pass and Next stays on page
    // 4.
    sheet->Next();
    EXPECT_EQ(sheet->CurrentPage(), 4);
    ASSERT_EQ(AnsweredMessages().size(), before + 1);
    EXPECT_EQ(AnsweredMessages().back().Text, "Please select an existing database.");

    // Fills the list by querying the chosen server; it must succeed for the rest of the test.
    ASSERT_TRUE(page->FillDatabaseList());
    CMyComboBox& list = *page->Databases();
    int at = -1;
    for (unsigned i = 0; i < list.GetCount(); ++i) {
        if (list.GetString(i) == wxString(db.wname())) at = static_cast<int>(i);
    }
    ASSERT_GE(at, 0);
    // Neighbouring entries must be in ascending order, so the list is sorted.
    for (unsigned i = 1; i < list.GetCount(); ++i) EXPECT_LE(list.GetString(i - 1), list.GetString(i));
    // The server's own schemas are never offered as a destination.
    for (unsigned i = 0; i < list.GetCount(); ++i)
        EXPECT_FALSE(IsSystemSchemaName(list.GetString(i).ToStdWstring())) << list.GetString(i);
    // Selecting the scratch database lets Next pass. ToDestinationNewDB 0 records that an existing
    // database was chosen.
    list.SetSelection(at);
    sheet->Next();
    EXPECT_EQ(sheet->CurrentPage(), 5);
    EXPECT_EQ(sheet->Task.DestCurDBName, db.wname());
    EXPECT_EQ(sheet->Task.DestinationServer.Host, tw::Utf8ToWide(peer.host));
    EXPECT_EQ(sheet->Task.ToDestinationNewDB, 0);

    sheet->Back();
    // The save-connection press opens a modal name dialog. This step names the entry and confirms
    // it, and the press returns only after that.
    CUserScript script({[] {
        CSaveConnectionDlg* ask = OpenModal<CSaveConnectionDlg>();
        if (!ask) return false;
        Type(ask->FormView(), ask->FormView().Window(IDC_CONNECTION_NAME), "From the wizard");
        Press(*ask, wxID_OK);
        return true;
    }});
    Press(*sheet->ShownPage(), IDC_SAVE_CONNECTION);
    EXPECT_TRUE(script.Done());
    // After saving, the connection chooser selects the entry under its new name.
    auto* names = dynamic_cast<wxComboBox*>(sheet->ShownPage()->FormView().Window(IDC_CONNECTIONS));
    EXPECT_EQ(names->GetStringSelection(), "From the wizard");
    {
        // Empties the in-memory list under its lock and reloads it from the file, so the checks
        // read what was written to disk.
        const std::lock_guard lock(g_ConnectionsLock);
        g_Connections.clear();
    }
    ASSERT_EQ(LoadConnectionList(tw::ConnectionsFilePath()), 0);
    std::optional<TConnectionEntry> saved;
    // Walks until GetConnectionAt returns nothing and keeps the last entry, which is where the new
    // connection is appended.
    for (std::size_t i = 0; GetConnectionAt(i); ++i) saved = GetConnectionAt(i);
    ASSERT_TRUE(saved);  // the last entry of the file
    EXPECT_EQ(saved->Name, L"From the wizard");
    EXPECT_EQ(saved->Host, tw::Utf8ToWide(peer.host));
    sheet->Destroy();
}

// The summary counts the tables of a database chosen whole, never expanded: read from the server.
TEST_F(TaskWizardWindow, SummaryCountsTheObjectsOfDatabasesChosenWhole) {
    TW_REQUIRE_PEER(peer, FindMariaDb());
    ScratchDatabase db(peer);
    db.Query("CREATE TABLE a (n INT)");
    db.Query("CREATE TABLE b (n INT)");
    // Two tables and one view, the counts the summary line must show.
    db.Query("CREATE VIEW v AS SELECT n FROM a");
    CWizardSheet* sheet = OpenSheet(0);
    sheet->Task.SourceServer = PeerConnection(peer);
    TDatabaseItem chosen;
    chosen.Name = db.wname();
    sheet->Task.BackupOptions.arrDatabase = {chosen};
    // Page 8 is the summary of type 0. Showing it directly makes the summary query the server for
    // the chosen database.
    sheet->ShowPage(8);
    const std::wstring summary = TextOf(*sheet, IDC_SUMMARY);
    EXPECT_NE(summary.find(L"    1 database(s), 2 table(s), 1 view(s),"), std::wstring::npos)
        << tw::WideToUtf8(summary);
    // The task keeps its choice as it was made: the database as a whole.
    EXPECT_TRUE(sheet->Task.BackupOptions.arrDatabase[0].arrTableList.empty());
    sheet->Destroy();
}

// A new task's daily schedule starts at midnight of the user's zone, whatever its offset.
TEST_F(TaskWizardWindow, ANewDailyScheduleStartsAtMidnight) {
    for (const char* zone : {"America/New_York", "Europe/Berlin"}) {
        SCOPED_TRACE(zone);
        // Sets the time zone for this pass only. Two zones with different offsets make sure no
        // offset leaks into the stored start.
        const ZoneScope scope(zone);
        CWizardSheet* sheet = OpenSheet(6);
        sheet->ShowPage(4);  // the scheduler
        CWizardPage& page = *sheet->ShownPage();
        // The daily option only applies once scheduled running is picked, so both radios are
        // clicked in this order.
        ClickRadio(page, task_page::IDC_RUN_SCHEDULED);
        ClickRadio(page, task_page::IDC_DAILY);
        std::pair<int, int> shown{-1, -1};
        // Runs when the daily settings dialog becomes modal. It records the selected hour and
        // minute indexes and closes the dialog with OK.
        ModalScript look({[&shown](wxDialog& daily) {
            auto& dialog = dynamic_cast<CSchdulerDailyDlg&>(daily);
            shown = {dialog.FormView().GetSelection(IDC_HOUR), dialog.FormView().GetSelection(IDC_MINUTE)};
            ModalScript::Press(daily, wxID_OK);
        }});
        // Opens the daily settings dialog. The script above must run exactly once during this
        // press.
        Press(page, task_page::IDC_DAILY_SETTINGS);
        ASSERT_EQ(look.Ran(), 1u);
        EXPECT_EQ(shown, std::make_pair(0, 0));
        std::tm local{};
        // DailyHMS is read as a time_t and converted in the current zone, where it must give
        // 00:00.
        const std::time_t stored = static_cast<std::time_t>(sheet->Task.SchedulerData.DailyHMS);
        ASSERT_NE(localtime_r(&stored, &local), nullptr);
        EXPECT_EQ(local.tm_hour, 0);
        EXPECT_EQ(local.tm_min, 0);
        sheet->Destroy();
    }
}

// The list of task types with the keyboard only: Tab, Down and Return create a task of the
// type the highlight shows.
TEST_F(TaskWizardWindow, ListOfTaskTypesWorksWithTheKeyboard) {
    int chosen = -1;
    bool checked = false;
    CUserScript script({[&] {
                            CCreateTaskDlg* types = OpenModal<CCreateTaskDlg>();
                            if (!types) return false;
                            // Simulated keys go to the active window, so the list is raised and
                            // the test waits until it is active.
                            types->Raise();
                            if (!PumpUntil([types] { return types->IsActive(); })) return false;
                            wxUIActionSimulator keys;
                            // Tab moves focus into the grid, and Down moves the highlight from row
                            // 0 to row 1. Input settles after each key so they arrive in order.
                            for (const int key : {WXK_TAB, WXK_DOWN}) {
                                keys.Char(key);
                                SettleInput();
                            }
                            EXPECT_EQ(types->Grid()->GetCurrentRow(), 1);
                            EXPECT_TRUE(types->Grid()->IsInSelection(1, 0));
                            // Return on the highlighted row must open the wizard of type 1.
                            keys.Char(WXK_RETURN);
                            checked = true;
                            return true;
                        },
                        [&] {
                            CWizardSheet* sheet = OpenModal<CWizardSheet>();
                            if (!sheet) return false;
                            chosen = sheet->Task.Type;
                            Press(*sheet, wxID_CANCEL);
                            return true;
                        }});
    CreateNewTask(frame_, std::nullopt);
    PumpUntil([&] { return script.Done(); });
    EXPECT_TRUE(checked);
    EXPECT_EQ(chosen, 1);
}

// Return goes Next on every page, the backup files page of a restore too: its keys start in the
// file list, not on the button that opens the file chooser.
TEST_F(TaskWizardWindow, ReturnOnTheBackupFilesPageGoesNext) {
    // Type 3, whose page 2 is the add-backup-files page.
    CWizardSheet* sheet = OpenSheet(3);
    sheet->Raise();
    ASSERT_TRUE(PumpUntil([sheet] { return sheet->IsShownOnScreen() && sheet->IsActive(); }));
    wxUIActionSimulator input;
    // Each Return must advance exactly one page: from the welcome page to page 1, then from the
    // name to page 2.
    for (const int page : {1, 2}) {  // from the welcome page and the task name
        input.Char(WXK_RETURN);
        ASSERT_TRUE(PumpUntil([&] { return sheet->CurrentPage() == page; })) << page;
    }
    ASSERT_EQ(sheet->ShownPage()->TemplateId(), IDD_WIZARD_ADD_BACKUP_FILES);
    auto& files = dynamic_cast<CWizardAddBackupFilesPage&>(*sheet->ShownPage());
    // Waits until the focus is on the file grid or inside it, which is where Return has to start
    // from.
    ASSERT_TRUE(PumpUntil([&] {
        const wxWindow* focus = wxWindow::FindFocus();
        return focus && (focus == files.Grid() || files.Grid()->IsDescendant(const_cast<wxWindow*>(focus)));
    }));

    // A chooser that opens all the same is closed, so that the test goes on to say so.
    bool chooserOpened = false;
    // If Return opened the file chooser instead, this step closes it and records that. The test
    // then fails on the check below instead of hanging.
    CUserScript closeChooser({[&] {
        auto* chooser = OpenModal<wxFileDialog>();
        if (!chooser) return false;
        chooserOpened = true;
        chooser->EndModal(wxID_CANCEL);
        return true;
    }});
    const std::size_t before = AnsweredMessages().size();
    input.Char(WXK_RETURN);
    // Waits for either outcome: a new message or an opened chooser.
    ASSERT_TRUE(PumpUntil([&] { return AnsweredMessages().size() > before || chooserOpened; }));
    EXPECT_FALSE(chooserOpened);
    ASSERT_GT(AnsweredMessages().size(), before);
    // With no file in the list, Next is refused with this message and the sheet stays on page 2.
    EXPECT_EQ(AnsweredMessages().back().Text, "Please select at least one file.");
    EXPECT_EQ(sheet->CurrentPage(), 2);
    sheet->Destroy();
}

// Real keys: Escape on an untouched wizard closes it; after typing it asks, and only Yes drops
// the work; Escape with a list dropped down closes the list first; a settings dialog's OK is a
// change too.
TEST_F(TaskWizardWindow, CancelAndEscapeAskOnlyWhenSomethingChanged) {
    wxUIActionSimulator input;
    // Raises and activates the sheet, then moves the real pointer 40 by 40 pixels inside its
    // top-left corner and waits until it is there.
    const auto shown = [](CWizardSheet* sheet) {
        sheet->Raise();
        EXPECT_TRUE(PumpUntil([sheet] { return sheet->IsShownOnScreen() && sheet->IsActive(); }));
        const wxPoint inside = sheet->GetScreenRect().GetPosition() + wxPoint(40, 40);
        wxUIActionSimulator().MouseMove(inside);
        PumpUntil([inside] { return wxGetMousePosition() == inside; });
    };
    // Escape, and the wait for what it does.
    const auto escape = [&input](const std::function<bool()>& done) {
        // Sends a real Escape, waits until `done` holds, and lets pending events finish.
        input.Char(WXK_ESCAPE);
        PumpUntil(done);
        Settle();
    };

    CWizardSheet* untouched = OpenSheet(6);
    shown(untouched);
    std::size_t before = AnsweredMessages().size();
    // An untouched sheet hides on Escape with the cancel code and asks nothing.
    escape([untouched] { return !untouched->IsShown(); });
    EXPECT_EQ(untouched->GetReturnCode(), wxID_CANCEL);
    EXPECT_EQ(AnsweredMessages().size(), before);
    untouched->Destroy();

    CWizardSheet* typed = OpenSheet(6);
    shown(typed);
    input.Char(WXK_RETURN);  // Next, from the welcome page
    ASSERT_TRUE(PumpUntil([typed] { return typed->CurrentPage() == 1; }));
    ASSERT_TRUE(PumpUntil([typed] { return typed->ShownPage()->FormView().Window(IDC_TASK_NAME)->HasFocus(); }));
    // The name field has the focus, so the typed "x" goes there.
    input.Text("x");
    // The focused name is selected whole: the typed letter takes its place.
    ASSERT_TRUE(PumpUntil([typed] { return TextOf(*typed, IDC_TASK_NAME) == L"x"; }));
    before = AnsweredMessages().size();
    // After an edit, Escape asks first. Under the answer the test supplies by default, the sheet
    // stays shown.
    escape([&before] { return AnsweredMessages().size() > before; });
    EXPECT_TRUE(typed->IsShown());
    ASSERT_EQ(AnsweredMessages().size(), before + 1);
    EXPECT_TRUE(AnsweredMessages().back().Text.StartsWith("The new task has not been created yet."));
    // With Yes queued, Cancel discards the work and hides the sheet.
    QueueMessageAnswer(wxYES);
    Press(*typed, wxID_CANCEL);
    EXPECT_FALSE(typed->IsShown());
    typed->Destroy();

    CWizardSheet* listed = OpenSheet(2);
    shown(listed);
    listed->ShowPage(4);
    auto* page = dynamic_cast<CWizardServerPageBase*>(listed->ShownPage());
    ASSERT_TRUE(page && page->Databases());
    // Calls the combo control's own ShowPopup directly and waits until the list has dropped down.
    page->Databases()->wxComboCtrl::ShowPopup();
    ASSERT_TRUE(PumpUntil([page] { return page->Databases()->IsPopupShown(); }));
    before = AnsweredMessages().size();
    // Escape only closes the drop-down list. The sheet stays shown and asks nothing.
    escape([page] { return !page->Databases()->IsPopupShown(); });
    EXPECT_TRUE(listed->IsShown());
    EXPECT_EQ(AnsweredMessages().size(), before);
    listed->Destroy();

    // The compression settings taken with OK: a change there lives in the task alone, no control
    // of the page shows it; OK on what they opened with changes nothing.
    for (const bool changed : {false, true}) {
        SCOPED_TRACE(changed ? "compression changed" : "compression untouched");
        CWizardSheet* settings = OpenSheet(0);
        settings->ShowPage(4);  // the backup files page
        ModalScript okay({[changed](wxDialog& compression) {
            // In the changed pass the self-extracting box is ticked before OK.
            if (changed) dynamic_cast<wxCheckBox*>(compression.FindWindow(IDC_SELF_EXTRACTING))->SetValue(true);
            ModalScript::Press(compression, wxID_OK);
        }});
        // Enables the settings button by hand so that the press below reaches it.
        settings->ShownPage()->FormView().Enable(task_page::IDC_COMPRESS_SETTINGS, true);
        Press(*settings->ShownPage(), task_page::IDC_COMPRESS_SETTINGS);
        ASSERT_EQ(okay.Ran(), 1u);
        before = AnsweredMessages().size();
        // Cancel asks only after a real change. Under the default answer a sheet that asks stays
        // shown, so IsShown equals `changed`.
        Press(*settings, wxID_CANCEL);
        EXPECT_EQ(AnsweredMessages().size(), before + (changed ? 1 : 0));
        EXPECT_EQ(settings->IsShown(), changed);
        settings->Destroy();
    }
}

// The text fields of the window below `root`.
void TextFields(wxWindow& root, std::vector<wxTextCtrl*>& fields) {
    for (wxWindow* child : root.GetChildren()) {
        if (child->IsTopLevel()) continue;
        if (auto* text = dynamic_cast<wxTextCtrl*>(child)) fields.push_back(text);
        TextFields(*child, fields);
    }
}

// Real keys into the server pages, reached by Next as the user reaches them (the name page of a
// backup, the database tree of a restore from files): the one field that shows a selection is
// the one with the caret, and what the user types lands there.
TEST_F(TaskWizardWindow, TheServerPagesTypeIntoTheFieldThatLooksChosen) {
    wxUIActionSimulator input;
    struct Case {
        // Per case: `before` is the page that Next leaves, `server` is the server page it must
        // reach, and `click` picks the mouse over Enter.
        const char* page;
        int type;
        int before;  // the page Next leaves
        int server;
        bool click;  // Next with the mouse, else with Enter
    };
    const std::vector<Case> cases{{"the source server of a backup", 0, 1, 2, false},
                                  {"the destination server of a restore from files", 3, 3, 5, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.page);
        CWizardSheet* sheet = OpenSheet(c.type);
        // Gives the restore a single ticked database, "shop", so that Next from its database page
        // has a choice to pass.
        if (c.type == 3) {
            sheet->Task.NotUseAllSoureFile = 1;
            TDatabaseItem shop;
            shop.Name = L"shop";
            shop.SelectState = kCheckChecked;
            sheet->Task.BackupOptions.arrDatabase = {shop};
        }
        sheet->ShowPage(c.before);
        sheet->Raise();
        ASSERT_TRUE(PumpUntil([sheet] { return sheet->IsShownOnScreen() && sheet->IsActive(); }));
        // Waits until the keyboard focus is inside this sheet, so the Enter or click below acts on
        // it.
        ASSERT_TRUE(PumpUntil([sheet] {
            const wxWindow* focus = wxWindow::FindFocus();
            return focus && wxGetTopLevelParent(const_cast<wxWindow*>(focus)) == sheet;
        }));
        if (c.click) {
            // Aims 10 pixels right and down from the Next button's top-left corner, then waits for
            // the pointer to arrive before clicking.
            const wxPoint next = sheet->FindWindow(wxID_OK)->GetScreenRect().GetPosition() + wxPoint(10, 10);
            input.MouseMove(next);
            PumpUntil([next] { return wxGetMousePosition() == next; });
            input.MouseClick();
        } else {
            input.Char(WXK_RETURN);
        }
        ASSERT_TRUE(PumpUntil([&] { return sheet->CurrentPage() == c.server; })) << "at " << sheet->CurrentPage();
        // The page puts the caret into its field once it is shown.
        PumpUntil([] { return dynamic_cast<wxTextCtrl*>(wxWindow::FindFocus()) != nullptr; });
        Settle();
        auto* focus = dynamic_cast<wxTextCtrl*>(wxWindow::FindFocus());
        ASSERT_NE(focus, nullptr) << "the caret is in no text field";
        std::vector<wxTextCtrl*> fields;
        TextFields(*sheet->ShownPage(), fields);
        // Every text field other than the focused one must show no selected text.
        for (wxTextCtrl* field : fields) {
            if (field != focus) {
                EXPECT_FALSE(field->HasSelection()) << field->GetValue() << " looks chosen";
            }
        }
        const wxString before = focus->GetValue();
        // The typed letters must land in the focused field and end its text.
        input.Text("db");
        ASSERT_TRUE(PumpUntil([&] { return focus->GetValue() != before; }));
        EXPECT_TRUE(focus->GetValue().EndsWith("db"));
        auto* page = dynamic_cast<CWizardServerPageBase*>(sheet->ShownPage());
        ASSERT_TRUE(page && page->Tab());
        auto* hostField = dynamic_cast<wxTextCtrl*>(page->Tab()->Page().FormView().Window(IDC_HOST));
        ASSERT_NE(hostField, nullptr);
        // If the caret is in some other field, the host field keeps its default "localhost",
        // untouched by the typing.
        if (hostField != focus) {
            EXPECT_EQ(hostField->GetValue(), "localhost");
        }
        sheet->Destroy();
    }
}

// Back from the databases of a restore from files and Next again: the files are analysed anew,
// and the databases the user had unticked stay unticked, in the tree and in the task.
TEST_F(TaskWizardWindow, RestoreWizardBackThenNextKeepsTheUntickedDatabases) {
    const std::filesystem::path file = temp_.path() / "two.sql";
    {
        // One script with two databases, "shop" and "crm", with one table each.
        std::ofstream out(file);
        out << "CREATE DATABASE IF NOT EXISTS `shop`;\nUSE `shop`;\nCREATE TABLE `orders` (`id` int);\n"
               "CREATE DATABASE IF NOT EXISTS `crm`;\nUSE `crm`;\nCREATE TABLE `people` (`id` int);\n";
    }
    CWizardSheet* sheet = OpenSheet(3);
    sheet->ShowPage(2);
    auto* files = dynamic_cast<CWizardAddBackupFilesPage*>(sheet->ShownPage());
    ASSERT_NE(files, nullptr);
    TBackupFileItem item;
    FillBackupFileItem(item, tw::PathToWide(file));
    // Adds the analysed file to the page's list as if the user had chosen it.
    files->Logic().AddChosenFiles({item});
    auto* some = dynamic_cast<wxRadioButton*>(files->FindWindow(restore_page::IDC_RESTORE_SOME));
    ASSERT_NE(some, nullptr);
    // SetValue on a radio button sends no event, so the selection event is sent by hand to make
    // the page react to "restore some".
    some->SetValue(true);
    wxCommandEvent picked(wxEVT_RADIOBUTTON, restore_page::IDC_RESTORE_SOME);
    picked.SetEventObject(some);
    some->GetEventHandler()->ProcessEvent(picked);

    // The tree's state of each database, by name.
    const auto states = [sheet] {
        std::map<std::wstring, int> shown;
        auto* page = dynamic_cast<CWizardRecoveryDbsPage*>(sheet->ShownPage());
        if (!page) return shown;
        for (const auto& [treeItem, node] : page->Items())
            if (node.Level == 0) shown[node.Text] = page->Tree()->GetCheckState(treeItem);
        return shown;
    };
    QueueMessageAnswer(wxYES);  // the DROP and DELETE question
    sheet->Next();
    ASSERT_EQ(sheet->CurrentPage(), 3);
    // After the first analysis, both databases start ticked.
    EXPECT_EQ(states(), (std::map<std::wstring, int>{{L"crm", kCheckChecked}, {L"shop", kCheckChecked}}));
    auto* recovery = dynamic_cast<CWizardRecoveryDbsPage*>(sheet->ShownPage());
    for (const auto& [treeItem, node] : recovery->Items())
        if (node.Level == 0 && node.Text == L"crm") recovery->Tree()->SetCheckState(treeItem, kCheckUnchecked);

    Press(*sheet, IDC_WIZARD_BACK);
    ASSERT_EQ(sheet->CurrentPage(), 2);
    // Going Next again analyses the files anew, so the same question comes again and needs another
    // answer.
    QueueMessageAnswer(wxYES);
    sheet->Next();
    ASSERT_EQ(sheet->CurrentPage(), 3);
    // After the fresh analysis, "crm" keeps the unticked state the user gave it.
    EXPECT_EQ(states(), (std::map<std::wstring, int>{{L"crm", kCheckUnchecked}, {L"shop", kCheckChecked}}));
    sheet->Next();
    // The task's own database list must agree with the tree: "crm" unticked, "shop" ticked.
    ASSERT_EQ(sheet->CurrentPage(), 5);
    std::map<std::wstring, int> chosen;
    for (const TDatabaseItem& database : sheet->Task.BackupOptions.arrDatabase)
        chosen[database.Name] = database.SelectState;
    EXPECT_EQ(chosen, (std::map<std::wstring, int>{{L"crm", kCheckUnchecked}, {L"shop", kCheckChecked}}));
    sheet->Destroy();
}

// Large text: the view of a restore's backup files shows each column's title and cells whole.
TEST_F(TaskWizardWindow, TheBackupFilesViewShowsEveryColumnWholeInLargeText) {
    // Doubles the desktop text size for this test, so the grid's fonts grow and its columns must
    // follow.
    const DesktopTextScale large(2.0);
    auto* sheet = new CWizardSheet(TaskType::RestoreFromFiles, TaskTypeCaption(TaskType::RestoreFromFiles), frame_);
    // One backup file with fixed values, shown in the backup files view on page 4.
    sheet->Task.NotUseAllSoureFile = 1;
    TBackupFileItem item;
    item.FullPath = L"/home/ann/Backups/shop_full.sql";
    item.FileName = L"shop_full.sql";
    item.Size = 1536;
    item.CreateDate = 1765700000;
    sheet->Task.SoureBackupList = {item};
    sheet->Show();
    sheet->ShowPage(4);
    ASSERT_EQ(sheet->ShownPage()->TemplateId(), IDD_WIZARD_BACKUP_FILES_VIEW);
    auto* grid = FindBelow<wxGrid>(*sheet->ShownPage());
    ASSERT_NE(grid, nullptr);
    // Waits until the grid holds the single file's row.
    ASSERT_TRUE(PumpUntil([grid] { return grid->GetNumberRows() == 1; }));
    const wxFont labels = grid->GetLabelFont();
    const wxFont cells = grid->GetDefaultCellFont();
    for (int col = 0; col < grid->GetNumberCols(); ++col) {
        int title = 0;
        grid->GetTextExtent(grid->GetColLabelValue(col), &title, nullptr, nullptr, nullptr, &labels);
        // Each column must fit its title in the label font plus 8 DIP, and its cell in the cell
        // font plus 4 DIP.
        EXPECT_GE(grid->GetColSize(col), title + grid->FromDIP(8)) << grid->GetColLabelValue(col) << " is cut";
        const wxString value = grid->GetCellValue(0, col);
        int text = 0;
        grid->GetTextExtent(value, &text, nullptr, nullptr, nullptr, &cells);
        EXPECT_GE(grid->GetColSize(col), text + grid->FromDIP(4)) << value << " is cut";
    }
    sheet->Destroy();
}

// The user opens the list of existing databases with a click on its arrow: it fills from the
// server before it drops down.
TEST_F(TaskWizardWindow, ExistingDatabaseListFillsFromTheServerWhenTheUserOpensIt) {
    TW_REQUIRE_PEER(peer, FindMariaDb());
    ScratchDatabase db(peer);
    SaveTestServer(peer);
    CWizardSheet* sheet = OpenSheet(2);
    ASSERT_TRUE(PumpUntil([sheet] { return sheet->IsShownOnScreen(); }));
    sheet->ShowPage(4);
    auto* page = dynamic_cast<CWizardServerPageBase*>(sheet->ShownPage());
    ASSERT_TRUE(page && page->Databases());
    ChooseConnection(*sheet, 0);
    CMyComboBox& list = *page->Databases();
    Settle();
    // After a connection is chosen, the list is enabled but still empty: nothing is read before it
    // opens.
    ASSERT_TRUE(list.IsEnabled());
    ASSERT_EQ(list.GetCount(), 0u);

    wxUIActionSimulator input;
    const wxRect arrow = list.GetScreenRect();
    // Targets the arrow at the right end: half the control's height in from its right edge, at mid
    // height. For a control 24 pixels high, that is 12 pixels from the right.
    const wxPoint onArrow(arrow.GetRight() - arrow.GetHeight() / 2, arrow.GetTop() + arrow.GetHeight() / 2);
    input.MouseMove(onArrow);
    PumpUntil([onArrow] { return wxGetMousePosition() == onArrow; });
    input.MouseClick();
    ASSERT_TRUE(PumpUntil([&list] { return list.IsPopupShown(); })) << "the list did not drop down";
    bool listed = false;
    // The list must hold the scratch database once it has dropped down, so it was filled before
    // opening.
    for (unsigned i = 0; i < list.GetCount(); ++i) listed = listed || list.GetString(i) == wxString(db.wname());
    EXPECT_TRUE(listed) << list.GetCount() << " databases listed";
    list.HidePopup();
    sheet->Destroy();
}

// "Create a new database" under the name of one the server holds would replace its tables:
// the user is asked first, once for that name.
TEST_F(TaskWizardWindow, ANewDatabaseThatExistsIsAskedAboutFirst) {
    TW_REQUIRE_PEER(peer, FindMariaDb());
    ScratchDatabase db(peer);
    SaveTestServer(peer);
    CWizardSheet* sheet = OpenSheet(2);
    const ScratchDatabase source(peer);
    PassSourcePages(*sheet, peer, source);
    sheet->ShowPage(4);
    ChooseConnection(*sheet, 0);
    // Switches the page to "Create a new database", which uses the name field below.
    ClickRadio(*sheet->ShownPage(), IDC_NEW_DATABASE);
    // True if any message recorded since index `from` says the database already exists.
    const auto asked = [](std::size_t from) {
        for (std::size_t i = from; i < AnsweredMessages().size(); ++i) {
            if (AnsweredMessages()[i].Text.Contains("already exists on the destination server")) return true;
        }
        return false;
    };

    // A name built from the process ID is not expected on the server, so Next passes without the
    // question.
    TypeOnPage(*sheet->ShownPage(), IDC_NEW_DATABASE_NAME, "tw_not_there_" + std::to_string(::getpid()));
    std::size_t before = AnsweredMessages().size();
    sheet->Next();
    EXPECT_EQ(sheet->CurrentPage(), 5);
    EXPECT_FALSE(asked(before));
    sheet->Back();

    TypeOnPage(*sheet->ShownPage(), IDC_NEW_DATABASE_NAME, db.name());
    before = AnsweredMessages().size();
    // The name of an existing database asks first. No keeps page 4, and Yes goes on with
    // ToDestinationNewDB 1 and the name stored.
    QueueMessageAnswer(wxNO);
    sheet->Next();
    EXPECT_EQ(sheet->CurrentPage(), 4);
    EXPECT_TRUE(asked(before));
    QueueMessageAnswer(wxYES);
    sheet->Next();
    ASSERT_EQ(sheet->CurrentPage(), 5);
    EXPECT_EQ(sheet->Task.ToDestinationNewDB, 1);
    EXPECT_EQ(sheet->Task.DestNewDBName, db.wname());

    // Back and Next again with the same name: not asked twice.
    sheet->Back();
    before = AnsweredMessages().size();
    sheet->Next();
    EXPECT_EQ(sheet->CurrentPage(), 5);
    EXPECT_FALSE(asked(before));

    // A server's own schema is refused as the new database.
    sheet->Back();
    // Typed in mixed case, the server's own schema is still refused, with one message, and the
    // sheet stays on page 4.
    TypeOnPage(*sheet->ShownPage(), IDC_NEW_DATABASE_NAME, "MySQL");
    before = AnsweredMessages().size();
    sheet->Next();
    EXPECT_EQ(sheet->CurrentPage(), 4);
    ASSERT_EQ(AnsweredMessages().size(), before + 1);
    EXPECT_TRUE(
        AnsweredMessages().back().Text.StartsWith("The destination database cannot be one of the server's own"));
    sheet->Destroy();
}

// On a screen too low for the tallest page the pages scroll inside the sheet: the buttons stay
// on the screen and no page is squeezed; on a screen tall enough nothing scrolls.
TEST_F(TaskWizardWindow, PagesScrollInsideASheetTallerThanTheScreen) {
    CWizardSheet* sheet = OpenSheet(2);
    // Waits until the sheet is on screen on its first page, then lets layout settle before sizes
    // are read.
    PumpUntil([sheet] { return sheet->IsShownOnScreen(); });  // shown on its first page
    Settle();
    sheet->ShowPage(4);  // destination server and database, the tallest of type 2
    Settle();
    CWizardPage& page = *sheet->ShownPage();
    const wxSize whole = sheet->GetSize();
    // The header band is back and the page has all the height it asks for.
    EXPECT_GE(whole.GetHeight(), sheet->ClientToWindowSize(sheet->GetSizer()->GetMinSize()).GetHeight());

    // Limits the sheet to 150 pixels less than its natural height. The Next button must still fit
    // in the client area, and the page keeps at least its best height, so it scrolls instead of
    // shrinking.
    sheet->FitPagesInto(whole.GetHeight() - 150);
    Settle();  // the new sizes reach every window
    EXPECT_LE(sheet->GetSize().GetHeight(), whole.GetHeight() - 150);
    const wxRect next = sheet->FindWindow(wxID_OK)->GetRect();
    EXPECT_LE(next.GetBottom(), sheet->GetClientSize().GetHeight());
    EXPECT_GE(page.GetSize().GetHeight(), page.GetBestSize().GetHeight());

    // The page opens at its top and a field it shows takes the focus without moving it; a field below
    // the area comes into view when it takes the focus, and the next page opens at its top.
    wxScrolledWindow& scroller = *sheet->PageScroller();
    // Vertical start of the view, in the scroller's own units. It is 0 when the page is at its
    // top.
    const auto viewTop = [&scroller] {
        int x = 0, y = 0;
        scroller.GetViewStart(&x, &y);
        return y;
    };
    // Leaving page 4 and showing it again reopens it at its top.
    sheet->ShowPage(3);
    sheet->ShowPage(4);
    Settle();
    EXPECT_EQ(viewTop(), 0);
    auto* server = dynamic_cast<CWizardServerPageBase*>(sheet->ShownPage());
    ASSERT_TRUE(server && server->Tab());
    wxWindow* host = server->Tab()->Page().FormView().Window(IDC_HOST);
    // The host field starts inside the visible area, so giving it the focus must not scroll.
    ASSERT_TRUE(scroller.GetClientRect().Contains(scroller.ScreenToClient(host->GetScreenPosition())));
    host->SetFocus();
    ASSERT_TRUE(PumpUntil([host] { return host->HasFocus(); }));
    Settle();
    EXPECT_EQ(viewTop(), 0);
    wxWindow* below = page.FormView().Window(IDC_NEW_DATABASE_NAME);
    // The new-database name field lies below the visible area. It is enabled and focused, which
    // must scroll it fully into view.
    below->Enable();
    below->SetFocus();
    Settle();
    const wxRect shownArea = scroller.GetClientRect();
    const wxRect belowArea(scroller.ScreenToClient(below->GetScreenPosition()), below->GetSize());
    EXPECT_TRUE(shownArea.Contains(belowArea)) << belowArea.y << " in " << shownArea.height;
    EXPECT_GT(viewTop(), 0);
    // Another page opens at its top even after page 4 was scrolled.
    sheet->ShowPage(3);
    Settle();
    EXPECT_EQ(viewTop(), 0);
    sheet->ShowPage(4);

    // A limit 400 pixels above the natural height does not grow the sheet, which returns to
    // exactly its natural height.
    sheet->FitPagesInto(whole.GetHeight() + 400);
    Settle();
    EXPECT_EQ(sheet->GetSize().GetHeight(), whole.GetHeight());
    sheet->Destroy();
}

}  // namespace task_wizard_window_test
