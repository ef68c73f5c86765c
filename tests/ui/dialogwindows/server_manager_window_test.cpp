// The server manager as a new user meets it, on the virtual display: Add opens "Add MySQL
// Server", the user types the test server's address and login, tests it (the wait dialog runs
// the connect on its worker), presses OK, and the server is in the grid; after a restart (the
// list read again from connections.dat) it is still there.
#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/grid.h>
#include <wx/textctrl.h>
#include <wx/timer.h>

#include "GuiTest.h"
#include "WindowDriving.h"
#include "core/program/ProgramGlobals.h"
#include "platform/PathText.h"
#include "stores/ConnectionsFile.h"
#include "stores/StorePaths.h"
#include "support/TestSupport.h"
#include "ui/controls/grid/VexaGridCtrl.h"
#include "ui/dialogs/connection/MysqlConfigDlg.h"
#include "ui/dialogs/connection/MysqlManagerDlg.h"

namespace server_manager_window_test {

using tw::test::Press;

CMysqlConfigDlg* OpenEditor() {
    for (wxWindow* window : wxTopLevelWindows) {
        if (auto* editor = dynamic_cast<CMysqlConfigDlg*>(window); editor && editor->IsModal()) return editor;
    }
    return nullptr;
}

// The connection's fields lie on the page of the dialog's tab.
void Type(CMysqlConfigDlg& dialog, int id, const std::string& text) {
    wxWindow* window = dialog.FormView().Window(id);
    if (!window && dialog.Tab()) window = dialog.Tab()->Page().FormView().Window(id);
    auto* edit = dynamic_cast<wxTextCtrl*>(window);
    ASSERT_NE(edit, nullptr) << id;
    edit->SetFocus();
    edit->SetValue(wxString::FromUTF8(text));  // sends the text event typing sends
}

TEST(ServerManagerWindow, AddTheTestServerByTypingTestItAndFindItAfterARestart) {
    TW_REQUIRE_PEER(db, tw::test::FindMariaDb());
    tw::test::TempDir data;
    g_DataFolder = tw::PathToWide(data.path()) + L"/";
    {
        const std::lock_guard lock(g_ConnectionsLock);
        g_Connections.clear();
    }

    auto* manager = new CMysqlManagerDlg(nullptr);
    manager->Show();
    bool typed = false;
    wxTimer script;
    script.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        CMysqlConfigDlg* editor = OpenEditor();
        if (!editor || typed) return;
        typed = true;
        script.Stop();
        Type(*editor, 2162, "Test server");
        Type(*editor, 2260, db.host);
        Type(*editor, 2189, std::to_string(db.port));
        Type(*editor, 2052, db.user);
        Type(*editor, 2054, db.password);
        Press(editor->Tab()->Page(), 2323);  // Test Connection: returns once the wait dialog ended
        Press(*editor, wxID_OK);
    });
    script.Start(50);
    manager->OnAdd();  // runs "Add MySQL Server" modally until the script ends it
    script.Stop();

    ASSERT_TRUE(typed);
    const auto& answered = tw::test::AnsweredMessages();
    ASSERT_FALSE(answered.empty());
    EXPECT_TRUE(answered.front().Text.StartsWith("Successfully connected to the MySQL server!\n\nMySQL version: "))
        << answered.front().Text;
    ASSERT_EQ(manager->Grid()->GetNumberRows(), 1);
    EXPECT_EQ(manager->Grid()->GetCellValue(0, 0), "Test server");
    EXPECT_EQ(manager->Grid()->GetCellValue(0, 3), "TCP/IP");
    EXPECT_EQ(manager->Grid()->GetCellValue(0, 5), db.password.empty() ? "" : "****");
    manager->Destroy();

    // A restart: the list comes from the file alone.
    {
        const std::lock_guard lock(g_ConnectionsLock);
        g_Connections.clear();
    }
    ASSERT_EQ(LoadConnectionList(tw::ConnectionsFilePath()), 0);
    auto* again = new CMysqlManagerDlg(nullptr);
    ASSERT_EQ(again->Grid()->GetNumberRows(), 1);
    EXPECT_EQ(again->Grid()->GetCellValue(0, 1), wxString::FromUTF8(db.host));
    EXPECT_EQ(again->Grid()->GetCellValue(0, 2), std::to_string(db.port));
    again->Destroy();
}

}  // namespace server_manager_window_test
