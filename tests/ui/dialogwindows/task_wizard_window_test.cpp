// The task wizard on the virtual display, as a new user meets it: the list of task types, a
// double click on "Execute SQL script", the wizard walked to Finish, the task saved and offered
// to run; the rules of the pages in the window; the server and database pages against the
// test server.
#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/combobox.h>
#include <wx/frame.h>
#include <wx/sizer.h>
#include <wx/textctrl.h>
#include <wx/timer.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <vector>

#include "PageControlIds.h"
#include "GuiTest.h"
#include "WizardDriving.h"
#include "core/ProgramGlobals.h"
#include "core/TaskStore.h"
#include "core/TaskTable.h"
#include "engine/MySqlTestPeer.h"
#include "execution/HeadlessTaskHost.h"
#include "execution/TaskManager.h"
#include "platform/PathText.h"
#include "res/templates/ConnectionDialogIds.h"
#include "res/templates/WizardTemplates.h"
#include "stores/ConnectionsFile.h"
#include "stores/StoresFixture.h"
#include "stores/StorePaths.h"
#include "ui/controls/MyComboBox.h"
#include "ui/controls/VexaGridCtrl.h"
#include "ui/dialogs/CreateTaskDlg.h"
#include "ui/dialogs/MysqlConfigDlg.h"
#include "ui/dialogs/MysqlOptionTab.h"
#include "ui/dialogs/NewTaskAdder.h"
#include "ui/dialogs/TaskNameCheck.h"
#include "ui/dialogs/WizardServerPages.h"
#include "ui/dialogs/WizardSheet.h"

namespace {

using namespace tw::test;

void Type(CFormView& view, wxWindow* window, const std::string& text) {
    auto* edit = dynamic_cast<wxTextCtrl*>(window);
    ASSERT_NE(edit, nullptr);
    edit->SetValue(wxString::FromUTF8(text));  // sends the text event typing sends
    (void)view;
}

void TypeOnPage(CWizardPage& page, int id, const std::string& text) { Type(page.FormView(), page.FormView().Window(id), text); }

void TypeOnTab(CWizardSheet& sheet, int id, const std::string& text) {
    auto* page = dynamic_cast<CWizardServerPageBase*>(sheet.ShownPage());
    ASSERT_TRUE(page && page->Tab());
    COptionMysqlGeneralDlg& tab = page->Tab()->Page();
    Type(tab.FormView(), tab.FormView().Window(id), text);
}

std::wstring TextOf(CWizardSheet& sheet, int id) { return sheet.ShownPage()->FormView().GetText(id); }

bool WasAsked(const std::wstring& start) {
    for (const auto& answered : AnsweredMessages()) {
        if (answered.Text.ToStdWstring().starts_with(start)) return true;
    }
    return false;
}

class TaskWizardWindow : public StoresTest {
protected:
    void SetUp() override {
        StoresTest::SetUp();
        ASSERT_TRUE(LoadProgramUiTexts());
        frame_ = new wxFrame(nullptr, wxID_ANY, "Tarnwell for MySQL");
        frame_->Show();
        SetNewTaskList(&list_);
    }
    void TearDown() override {
        SetNewTaskList(nullptr);
        frame_->Destroy();
        {
            const auto table = tw::LockTaskTable();
            g_TaskList.clear();
            g_TaskIndex.clear();
        }
        StoresTest::TearDown();
    }

    // A sheet of the type, open but not modal, on its first page.
    CWizardSheet* OpenSheet(int type) {
        auto* sheet = new CWizardSheet(type, TaskTypeCaption(type), frame_);
        sheet->Show();
        return sheet;
    }

    wxFrame* frame_ = nullptr;
    CRecordingList list_;
};

TEST_F(TaskWizardWindow, NewUserCreatesAnSqlScriptTaskFromTheListOfTypes) {
    TW_REQUIRE_PEER(db, FindMariaDb());
    CHeadlessTaskHost host;
    ASSERT_EQ(g_TaskManager.Start(&host, 1), 1);

    CUserScript script({
        [] {
            CCreateTaskDlg* types = OpenModal<CCreateTaskDlg>();
            if (!types) return false;
            EXPECT_EQ(types->Grid()->GetNumberRows(), 7);
            EXPECT_TRUE(types->FindWindow(wxID_OK)->IsEnabled());
            wxGridEvent click(types->Grid()->GetId(), wxEVT_GRID_CELL_LEFT_DCLICK, types->Grid(), 6, 0);
            types->Grid()->GetEventHandler()->ProcessEvent(click);
            return true;
        },
        [] {
            CWizardSheet* sheet = OpenModal<CWizardSheet>();
            if (!sheet || sheet->CurrentPage() != 0) return false;
            EXPECT_EQ(sheet->GetTitle(), "Task Wizard");
            EXPECT_FALSE(sheet->FindWindow(IDC_WIZARD_BACK)->IsEnabled());
            EXPECT_EQ(TextOf(*sheet, IDC_WELCOME_SENTENCE),
                      L"Create a new task to automatically execute SQL script on schedule.");
            Press(*sheet, wxID_OK);
            return true;
        },
        [] {
            CWizardSheet* sheet = OpenModal<CWizardSheet>();
            EXPECT_EQ(sheet->CurrentPage(), 1);
            EXPECT_EQ(TextOf(*sheet, IDC_TASK_NAME), L"Task 1");
            EXPECT_EQ(sheet->GetTitle(), "Execute SQL script - Step 1 of 5");
            TypeOnPage(*sheet->ShownPage(), IDC_TASK_NAME, "Purge old rows");
            Press(*sheet, wxID_OK);
            return true;
        },
        [&db] {
            CWizardSheet* sheet = OpenModal<CWizardSheet>();
            EXPECT_EQ(sheet->CurrentPage(), 2);
            EXPECT_EQ(sheet->HeaderTitle(), L"Source MySQL Server");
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
            EXPECT_NE(summary.find(L"Task name:\n    Purge old rows\n"), std::wstring::npos) << summary;
            EXPECT_NE(summary.find(L"MySQL server:\n    " + tw::Utf8ToWide(db.host) + L":" +
                                   std::to_wstring(db.port)),
                      std::wstring::npos)
                << summary;
            Press(*sheet, wxID_OK);
            return true;
        },
    });
    CreateNewTask(frame_, kNoTaskType);
    ASSERT_TRUE(PumpUntil([&] { return script.Done() && !OpenModal<CWizardSheet>() && !list_.rows.empty(); },
                          std::chrono::seconds(60)))
        << "stopped at step " << script.Step();

    EXPECT_TRUE(WasAsked(L"Do you want to run the task(Purge old rows) immediately?"));
    std::vector<TTask> stored;
    ASSERT_EQ(LoadTaskList(stored, tw::TaskListFilePath()), 0);
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0].Name, L"Purge old rows");
    EXPECT_EQ(stored[0].Type, 6);
    EXPECT_EQ(stored[0].SourceServer.Host, tw::Utf8ToWide(db.host));
    EXPECT_EQ(list_.rows, std::vector<int>{stored[0].ID});
    {
        const auto table = tw::LockTaskTable();
        const CTaskListItem* item = GetTaskListItem(stored[0].ID);
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->State, 1);  // "No": it waits for the user
    }
    g_TaskManager.ClearAllTasks();
    g_TaskManager.Stop(1);
}

TEST_F(TaskWizardWindow, PreselectedTypeOpensItsWizardWithoutTheListAndCancelLeavesNoTrace) {
    TTask existing;
    existing.ID = 1;
    existing.Name = L"Nightly";
    ASSERT_EQ(AppendTask(existing, g_DataFolder, tw::TaskListFilePath()), 0);
    const std::string before = FileBytes(tw::TaskListFilePath());

    bool listSeen = false;
    CUserScript script({[&listSeen] {
        listSeen = listSeen || OpenModal<CCreateTaskDlg>() != nullptr;
        CWizardSheet* sheet = OpenModal<CWizardSheet>();
        if (!sheet) return false;
        EXPECT_EQ(sheet->PageCount(), 9);
        EXPECT_EQ(sheet->Task.Type, 3);
        Press(*sheet, wxID_CANCEL);
        return true;
    }});
    CreateNewTask(frame_, 3);
    EXPECT_TRUE(script.Done());
    EXPECT_FALSE(listSeen);
    EXPECT_EQ(FileBytes(tw::TaskListFilePath()), before);
    EXPECT_TRUE(list_.rows.empty());
    const auto table = tw::LockTaskTable();
    EXPECT_TRUE(g_TaskList.empty());
}

TEST_F(TaskWizardWindow, NameChecksBackWithoutChecksAndTheSummaryRebuilt) {
    {
        const auto table = tw::LockTaskTable();
        for (const auto& [id, name, deleted] : {std::tuple{1, L"Nightly", 0}, {2, L"Weekly", 0}, {3, L"Old", 1}}) {
            CTaskListItem item;
            item.Task.ID = id;
            item.Task.Name = name;
            item.Task.Deleted = deleted;
            ASSERT_NE(AddTaskListItem(item), nullptr);
        }
    }
    CWizardSheet* sheet = OpenSheet(6);
    EXPECT_EQ(sheet->Task.Name, L"Task 4");
    sheet->Next();
    ASSERT_EQ(sheet->CurrentPage(), 1);

    const std::pair<const char*, const wchar_t*> refused[] = {{"OLD", kTaskNameTaken},
                                                              {"", L"Please enter the Task Name."}};
    for (const auto& [name, message] : refused) {
        TypeOnPage(*sheet->ShownPage(), IDC_TASK_NAME, name);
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
    sheet->Back();
    EXPECT_EQ(sheet->CurrentPage(), 1);
    EXPECT_EQ(AnsweredMessages().size(), before);
    sheet->Next();
    sheet->Next();
    EXPECT_EQ(sheet->CurrentPage(), 2);
    EXPECT_EQ(AnsweredMessages().size(), before + 1);
    TypeOnTab(*sheet, IDC_USERNAME, "backup");
    sheet->Next();
    ASSERT_EQ(sheet->CurrentPage(), 3);
    TypeOnPage(*sheet->ShownPage(), task_page::IDC_SQL_BEGIN, "OPTIMIZE TABLE log;");
    for (int i = 0; i < 2; ++i) sheet->Next();
    ASSERT_EQ(sheet->CurrentPage(), 5);
    EXPECT_NE(TextOf(*sheet, IDC_SUMMARY).find(L"    Purge\n"), std::wstring::npos);

    for (int i = 0; i < 4; ++i) sheet->Back();
    ASSERT_EQ(sheet->CurrentPage(), 1);
    TypeOnPage(*sheet->ShownPage(), IDC_TASK_NAME, "Purge logs");
    for (int i = 0; i < 4; ++i) sheet->Next();
    ASSERT_EQ(sheet->CurrentPage(), 5);
    EXPECT_NE(TextOf(*sheet, IDC_SUMMARY).find(L"    Purge logs\n"), std::wstring::npos);
    EXPECT_EQ(sheet->Task.Name, L"Purge logs");
    sheet->Next();
    EXPECT_EQ(sheet->GetReturnCode(), wxID_OK);
    sheet->Destroy();
}

TEST_F(TaskWizardWindow, SourcePageReadsWhatTheTypeNeedsFromTheChosenSavedConnection) {
    TW_REQUIRE_PEER(peer, FindMariaDb());
    ScratchDatabase db(peer);
    db.Query("CREATE TABLE t (n INT)");
    SaveTestServer(peer);

    struct Case {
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
        if (c.asked) QueueMessageAnswer(wxYES);
        const std::size_t before = AnsweredMessages().size();
        sheet->Next();
        ASSERT_EQ(sheet->CurrentPage(), 3);
        EXPECT_EQ(AnsweredMessages().size(), before + (c.asked ? 1 : 0));
        if (c.asked) EXPECT_TRUE(WasAsked(L"If there are a lot of databases on the server"));

        const TConnection& source = sheet->Task.SourceServer;
        EXPECT_EQ(source.Host, tw::Utf8ToWide(peer.host));
        EXPECT_EQ(source.Port, static_cast<int>(peer.port));
        EXPECT_EQ(source.ID, -1);
        EXPECT_TRUE(source.Name.empty());
        const auto& databases = sheet->Task.BackupOptions.arrDatabase;
        const auto found = std::find_if(databases.begin(), databases.end(),
                                        [&](const TDatabaseItem& item) { return item.Name == db.wname(); });
        EXPECT_EQ(found != databases.end(), c.databases);
        if (found != databases.end()) EXPECT_EQ(found->arrTableList.size(), c.objects ? 1u : 0u);
        sheet->Destroy();
    }
}

TEST_F(TaskWizardWindow, DestinationDatabaseListComesFromTheServerAndSaveConnectionAppendsToTheFile) {
    TW_REQUIRE_PEER(peer, FindMariaDb());
    ScratchDatabase db(peer);
    SaveTestServer(peer);
    CWizardSheet* sheet = OpenSheet(2);
    sheet->ShowPage(4);
    auto* page = dynamic_cast<CWizardServerPageBase*>(sheet->ShownPage());
    ASSERT_TRUE(page && page->Databases());
    ChooseConnection(*sheet, 0);

    // "Select an existing database" with nothing in the list.
    std::size_t before = AnsweredMessages().size();
    sheet->Next();
    EXPECT_EQ(sheet->CurrentPage(), 4);
    ASSERT_EQ(AnsweredMessages().size(), before + 1);
    EXPECT_EQ(AnsweredMessages().back().Text, "Please select an existing database.");

    ASSERT_TRUE(page->FillDatabaseList());
    CMyComboBox& list = *page->Databases();
    int at = -1;
    for (unsigned i = 0; i < list.GetCount(); ++i) {
        if (list.GetString(i) == wxString(db.wname())) at = static_cast<int>(i);
    }
    ASSERT_GE(at, 0);
    for (unsigned i = 1; i < list.GetCount(); ++i) EXPECT_LE(list.GetString(i - 1), list.GetString(i));
    list.SetSelection(at);
    sheet->Next();
    EXPECT_EQ(sheet->CurrentPage(), 5);
    EXPECT_EQ(sheet->Task.DestCurDBName, db.wname());
    EXPECT_EQ(sheet->Task.DestinationServer.Host, tw::Utf8ToWide(peer.host));
    EXPECT_EQ(sheet->Task.ToDestinationNewDB, 0);

    sheet->Back();
    CUserScript script({[] {
        CSaveConnectionDlg* ask = OpenModal<CSaveConnectionDlg>();
        if (!ask) return false;
        Type(ask->FormView(), ask->FormView().Window(IDC_CONNECTION_NAME), "From the wizard");
        Press(*ask, wxID_OK);
        return true;
    }});
    Press(*sheet->ShownPage(), IDC_SAVE_CONNECTION);
    EXPECT_TRUE(script.Done());
    auto* names = dynamic_cast<wxComboBox*>(sheet->ShownPage()->FormView().Window(IDC_CONNECTIONS));
    EXPECT_EQ(names->GetStringSelection(), "From the wizard");
    {
        const std::lock_guard lock(g_ConnectionsLock);
        g_Connections.clear();
    }
    ASSERT_EQ(LoadConnectionList(tw::ConnectionsFilePath()), 0);
    std::optional<TConnectionEntry> saved;
    for (std::size_t i = 0; GetConnectionAt(i); ++i) saved = GetConnectionAt(i);
    ASSERT_TRUE(saved);  // the last entry of the file
    EXPECT_EQ(saved->Name, L"From the wizard");
    EXPECT_EQ(saved->Host, tw::Utf8ToWide(peer.host));
    sheet->Destroy();
}

}  // namespace

namespace {

// On a screen too low for the tallest page the pages scroll inside the sheet: the buttons stay
// on the screen and no page is squeezed; on a screen tall enough nothing scrolls.
TEST_F(TaskWizardWindow, PagesScrollInsideASheetTallerThanTheScreen) {
    CWizardSheet* sheet = OpenSheet(2);
    PumpUntil([] { return false; }, std::chrono::milliseconds(300));  // shown on its first page
    sheet->ShowPage(4);  // destination server and database, the tallest of type 2
    PumpUntil([] { return false; }, std::chrono::milliseconds(300));
    CWizardPage& page = *sheet->ShownPage();
    const wxSize whole = sheet->GetSize();
    // The header band is back and the page has all the height it asks for.
    EXPECT_GE(whole.GetHeight(), sheet->ClientToWindowSize(sheet->GetSizer()->GetMinSize()).GetHeight());

    sheet->FitPagesInto(whole.GetHeight() - 150);
    PumpUntil([] { return false; }, std::chrono::milliseconds(300));  // the new sizes reach every window
    EXPECT_LE(sheet->GetSize().GetHeight(), whole.GetHeight() - 150);
    const wxRect next = sheet->FindWindow(wxID_OK)->GetRect();
    EXPECT_LE(next.GetBottom(), sheet->GetClientSize().GetHeight());
    EXPECT_GE(page.GetSize().GetHeight(), page.GetBestSize().GetHeight());

    sheet->FitPagesInto(whole.GetHeight() + 400);
    PumpUntil([] { return false; }, std::chrono::milliseconds(300));
    EXPECT_EQ(sheet->GetSize().GetHeight(), whole.GetHeight());
    sheet->Destroy();
}

}  // namespace
