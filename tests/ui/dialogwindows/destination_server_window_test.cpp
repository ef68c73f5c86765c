// The restore's destination server page on the virtual display, with real keys and clicks:
// the list of saved connections names the one whose settings the fields hold, or none,
// through a choice, edits, Back and Next; what the user types after Return goes to the page
// Return opens, never into the field being left; Tab walks the page as it stands.
#include <gtest/gtest.h>
#include <wx/combobox.h>
#include <wx/frame.h>
#include <wx/textctrl.h>

#include <string>
#include <vector>

#include "GuiTest.h"
#include "WindowDriving.h"
#include "WizardDriving.h"
#include "core/records/SelectionRecords.h"
#include "res/templates/ConnectionDialogIds.h"
#include "res/templates/WizardPageIds.h"
#include "stores/StoresFixture.h"
#include "support/TestSupport.h"
#include "ui/dialogs/connection/MysqlOptionTab.h"
#include "ui/dialogs/pages/WizardServerPages.h"
#include "ui/dialogs/wizard/WizardSheet.h"

namespace destination_server_window_test {

using namespace tw::test;

constexpr int kDatabasesPage = 3;    // the databases of the files, before the destination
constexpr int kDestinationPage = 5;  // with the databases page in the walk

class DestinationServerWindow : public StoresTest {
protected:
    void SetUp() override {
        StoresTest::SetUp();
        ASSERT_TRUE(LoadProgramUiTexts());
        // A desktop's window manager stacks, activates and focuses the windows.
        ASSERT_TRUE(manager_.Running()) << "openbox did not start";
        ShowActiveOwner(frame_, "Tarnwell for MySQL");
    }
    void TearDown() override {
        frame_->Destroy();
        StoresTest::TearDown();
    }

    // A restore from files whose databases page is in the walk, shown at `page` and active.
    CWizardSheet* OpenRestore(int page) {
        auto* sheet = new CWizardSheet(TaskType::RestoreFromFiles, L"Restore", frame_);
        sheet->Task.NotUseAllSoureFile = 1;
        TDatabaseItem shop;
        shop.Name = L"shop";
        shop.SelectState = kCheckChecked;
        sheet->Task.BackupOptions.arrDatabase = {shop};
        sheet->Show();
        sheet->ShowPage(page);
        // Brought forward as a desktop brings the window the user opened: the window manager
        // activates it.
        EXPECT_TRUE(PumpUntil([sheet] { return sheet->IsShownOnScreen(); }));
        ActivateLikeTheDesktop(*sheet);
        EXPECT_TRUE(PumpUntil([sheet] { return sheet->IsActive(); }));
        return sheet;
    }

    // What the destination page shows: its list, and a field of its connection.
    static wxComboBox& List(CWizardSheet& sheet) {
        return *dynamic_cast<wxComboBox*>(sheet.ShownPage()->FormView().Window(IDC_CONNECTIONS));
    }
    static wxTextCtrl& Field(CWizardSheet& sheet, int id) {
        auto* page = dynamic_cast<CWizardServerPageBase*>(sheet.ShownPage());
        return *dynamic_cast<wxTextCtrl*>(page->Tab()->Page().FormView().Window(id));
    }
    // Puts the caret at the end of the field, with a click as the user does.
    static void ClickInto(wxTextCtrl& field) {
        ClickOn(field);
        ASSERT_TRUE(PumpUntil([&field] { return field.HasFocus(); }));
        PressKeys({"End"});
    }

    TempDir home_;
    WindowManager manager_{home_.path().string()};
    wxFrame* frame_ = nullptr;
};

TEST_F(DestinationServerWindow, TheListNamesTheConnectionTheFieldsHold) {
    TConnection office;
    office.Host = L"office";
    office.Username = L"backup";
    office.Password = L"pw";
    AddSavedServer(office, L"Office");
    TConnection store = office;
    store.Host = L"store";
    AddSavedServer(store, L"Store");

    CWizardSheet* sheet = OpenRestore(kDestinationPage);
    ASSERT_EQ(sheet->ShownPage()->TemplateId(), IDD_WIZARD_DESTINATION_SERVER);
    wxComboBox& list = List(*sheet);
    EXPECT_EQ(list.GetSelection(), wxNOT_FOUND) << "the fields hold the task's own settings";
    EXPECT_EQ(list.GetValue(), "");

    // Chosen with the arrow key: the fields take the saved settings.
    ClickOn(list);
    ASSERT_TRUE(PumpUntil([&list] { return list.HasFocus(); }));
    PressKeys({"Down"});
    ASSERT_TRUE(PumpUntil([&] { return Field(*sheet, IDC_HOST).GetValue() == "office"; }));
    EXPECT_EQ(list.GetValue(), "Office");
    EXPECT_EQ(Field(*sheet, IDC_PASSWORD).GetValue(), "pw");

    // A key that makes the host another names none; taking it back names the saved one again.
    ClickInto(Field(*sheet, IDC_HOST));
    PressKeys({"type:2"});
    ASSERT_TRUE(PumpUntil([&] { return Field(*sheet, IDC_HOST).GetValue() == "office2"; }));
    EXPECT_EQ(list.GetSelection(), wxNOT_FOUND);
    EXPECT_EQ(list.GetValue(), "");
    PressKeys({"BackSpace"});
    ASSERT_TRUE(PumpUntil([&] { return Field(*sheet, IDC_HOST).GetValue() == "office"; }));
    EXPECT_EQ(list.GetValue(), "Office");

    // A password of its own, then Back and Next: the typed password stays, and the list does
    // not name the connection chosen before, whose settings the fields no longer hold.
    ClickInto(Field(*sheet, IDC_PASSWORD));
    PressKeys({"type:x"});
    ASSERT_TRUE(PumpUntil([&] { return Field(*sheet, IDC_PASSWORD).GetValue() == "pwx"; }));
    EXPECT_EQ(list.GetValue(), "");
    ClickOn(*sheet->FindWindow(IDC_WIZARD_BACK));
    ASSERT_TRUE(PumpUntil([sheet] { return sheet->CurrentPage() == kDatabasesPage; }));
    ClickOn(*sheet->FindWindow(wxID_OK));
    ASSERT_TRUE(PumpUntil([sheet] { return sheet->CurrentPage() == kDestinationPage; }));
    EXPECT_EQ(Field(*sheet, IDC_PASSWORD).GetValue(), "pwx");
    EXPECT_EQ(list.GetSelection(), wxNOT_FOUND);
    EXPECT_EQ(list.GetValue(), "");

    // The settings of the other saved connection typed by hand name that one.
    ClickInto(Field(*sheet, IDC_PASSWORD));
    PressKeys({"BackSpace"});
    ASSERT_TRUE(PumpUntil([&] { return list.GetValue() == "Office"; }));
    ClickInto(Field(*sheet, IDC_HOST));
    PressKeys({"ctrl+a", "type:store"});
    ASSERT_TRUE(PumpUntil([&] { return Field(*sheet, IDC_HOST).GetValue() == "store"; }));
    EXPECT_EQ(list.GetValue(), "Store");

    // Escape after edits asks first, and its No keeps the page as it is.
    const std::size_t asked = AnsweredMessages().size();
    PressKeys({"Escape"});
    ASSERT_TRUE(PumpUntil([&] { return AnsweredMessages().size() > asked; }));
    EXPECT_TRUE(AnsweredMessages().back().Text.StartsWith("The new task has not been created yet."));
    EXPECT_TRUE(sheet->IsShown());
    EXPECT_EQ(Field(*sheet, IDC_HOST).GetValue(), "store");

    // Return goes Next at once: what the user types next is the next page's.
    ClickInto(Field(*sheet, IDC_HOST));
    PressKeys({"Return", "type:zz"});
    ASSERT_TRUE(PumpUntil([sheet] { return sheet->CurrentPage() > kDestinationPage; }));
    ClickOn(*sheet->FindWindow(IDC_WIZARD_BACK));
    ASSERT_TRUE(PumpUntil([sheet] { return sheet->CurrentPage() == kDestinationPage; }));
    EXPECT_EQ(Field(*sheet, IDC_HOST).GetValue(), "store");
    EXPECT_EQ(sheet->Task.DestinationServer.Host, L"store");
    EXPECT_EQ(List(*sheet).GetValue(), "Store");
    sheet->Destroy();
}

// Keys typed right after Return in the task's name: the name stays as typed, and the keys go to
// the page Return opened.
// Tab walks the page and the buttons as they stand, the header band
// (a picture) never taking the keys; Escape on the untouched page closes the wizard.
TEST_F(DestinationServerWindow, TabWalksThePageAsItStands) {
    CWizardSheet* sheet = OpenRestore(kDestinationPage);
    ClickOn(List(*sheet));
    ASSERT_TRUE(PumpUntil([sheet] { return List(*sheet).HasFocus(); }));
    std::vector<int> walked{IDC_CONNECTIONS};
    const wxWindow* focus = wxWindow::FindFocus();
    for (int step = 0; step < 20 && (walked.size() == 1 || walked.back() != IDC_CONNECTIONS); ++step) {
        PressKeys({"Tab"});
        ASSERT_TRUE(PumpUntil([&focus] { return wxWindow::FindFocus() != focus; }));
        focus = wxWindow::FindFocus();
        // The notebook's tab and the list's arrow take a stop of their own, without an id.
        if (focus && focus->GetId() > 0) walked.push_back(focus->GetId());
    }
    EXPECT_EQ(walked,
              (std::vector<int>{IDC_CONNECTIONS, IDC_SAVE_CONNECTION, IDC_HOST, IDC_PORT, IDC_USERNAME, IDC_PASSWORD,
                                IDC_CHARSET, IDC_USE_COMPRESSION, IDC_TEST_CONNECTION, IDC_USE_SSL, IDC_USE_SSH,
                                IDC_USE_SOCKET, wxID_CANCEL, IDC_WIZARD_BACK, wxID_OK, IDC_CONNECTIONS}));
    const std::size_t asked = AnsweredMessages().size();
    PressKeys({"Escape"});
    ASSERT_TRUE(PumpUntil([sheet] { return !sheet->IsShown(); }));
    EXPECT_EQ(sheet->GetReturnCode(), wxID_CANCEL);
    EXPECT_EQ(AnsweredMessages().size(), asked);
    sheet->Destroy();
}

TEST_F(DestinationServerWindow, KeysTypedAfterReturnStayOutOfTheFieldBeingLeft) {
    CWizardSheet* sheet = OpenRestore(1);
    auto* name = dynamic_cast<wxTextCtrl*>(sheet->ShownPage()->FormView().Window(IDC_TASK_NAME));
    ASSERT_NE(name, nullptr);
    ClickInto(*name);
    PressKeys({"ctrl+a", "type:Night", "Return", "type:db"});
    // The keys sent after Return were read by the time the page changed.
    ASSERT_TRUE(PumpUntil([sheet] { return sheet->CurrentPage() == 2; })) << name->GetValue();
    EXPECT_EQ(sheet->Task.Name, L"Night");
    EXPECT_EQ(name->GetValue(), "Night");
    sheet->Destroy();
}


// A port typed or stepped with the arrow keys leaves the saved connection whose port differs;
// letters typed into the list choose a saved connection by its name, never vanish.
TEST_F(DestinationServerWindow, ThePortAndLettersInTheListKeepTheListTrue) {
    TConnection office;
    office.Host = L"office";
    office.Port = 3306;
    office.Username = L"backup";
    AddSavedServer(office, L"Office");
    TConnection store = office;
    store.Host = L"store";
    AddSavedServer(store, L"Store");

    CWizardSheet* sheet = OpenRestore(kDestinationPage);
    wxComboBox& list = List(*sheet);
    ClickOn(list);
    ASSERT_TRUE(PumpUntil([&list] { return list.HasFocus(); }));
    PressKeys({"type:s"});
    ASSERT_TRUE(PumpUntil([&] { return Field(*sheet, IDC_HOST).GetValue() == "store"; }));
    EXPECT_EQ(list.GetValue(), "Store");
    PressKeys({"type:of"});
    ASSERT_TRUE(PumpUntil([&] { return Field(*sheet, IDC_HOST).GetValue() == "office"; }));
    EXPECT_EQ(list.GetValue(), "Office");

    wxTextCtrl& port = Field(*sheet, IDC_PORT);
    ClickInto(port);
    PressKeys({"type:1"});
    ASSERT_TRUE(PumpUntil([&] { return port.GetValue() == "33061"; }));
    EXPECT_TRUE(PumpUntil([&] { return list.GetValue().empty(); })) << list.GetValue();
    EXPECT_EQ(list.GetSelection(), wxNOT_FOUND);
    PressKeys({"BackSpace"});
    ASSERT_TRUE(PumpUntil([&] { return list.GetValue() == "Office"; }));
    PressKeys({"Up"});
    ASSERT_TRUE(PumpUntil([&] { return port.GetValue() == "3307"; }));
    EXPECT_TRUE(PumpUntil([&] { return list.GetValue().empty(); })) << list.GetValue();
    PressKeys({"Down"});
    EXPECT_TRUE(PumpUntil([&] { return list.GetValue() == "Office"; })) << list.GetValue();
    sheet->Destroy();
}

}  // namespace destination_server_window_test
