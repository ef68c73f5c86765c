// The wait dialog and the FTP settings on the virtual display: Enter, Esc and the close box do
// not end the wait, its worker does (OK on success, Cancel on failure) and its dots go round;
// Cancel after a successful FTP Test leaves the caller's record as it was.
#include <gtest/gtest.h>
#include <wx/combobox.h>
#include <wx/frame.h>
#include <wx/panel.h>
#include <wx/spinbutt.h>
#include <wx/textctrl.h>
#include <wx/timer.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <thread>

#include "GuiTest.h"
#include "WindowDriving.h"
#include "WizardDriving.h"
#include "core/program/ProgramGlobals.h"
#include "execution/upload_test_peers.h"
#include "platform/TextCodec.h"
#include "res/templates/ConnectionDialogIds.h"
#include "ui/controls/widgets/VexaNumberEdit.h"
#include "ui/dialogs/connection/ConnectWaitDlg.h"
#include "ui/dialogs/connection/MysqlConfigDlg.h"
#include "ui/dialogs/connection/MysqlOptionTab.h"
#include "ui/dialogs/connection/SettingsDialogs.h"

namespace connection_dialogs_window_test {

using tw::test::OpenModal;
using tw::test::Press;

// Sends the key as a char-hook event straight to the window's handler, which is where a dialog
// sees Enter and Escape before its controls do; nothing goes through the display.
void Key(wxWindow& window, int code) {
    wxKeyEvent key(wxEVT_CHAR_HOOK);
    key.m_keyCode = code;
    key.SetEventObject(&window);
    window.GetEventHandler()->ProcessEvent(key);
}

// Runs once with a job that returns 0 and once with one that returns -1. The first timer tick
// tries every way out and returns; a later tick that still finds the dialog modal notes that it
// stayed open, reads its text and lets the worker finish.
TEST(ConnectWaitWindow, OnlyTheWorkerEndsIt) {
    for (const int jobResult : {0, -1}) {
        // Atomic because the worker thread polls it while the timer on the UI thread sets it.
        std::atomic<bool> release{false};
        bool triedToLeave = false;
        bool stillOpen = false;
        wxString shown;
        wxTimer script;
        script.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
            CConnectWaitDlg* wait = OpenModal<CConnectWaitDlg>();
            if (!wait) return;
            // Only the first tick tries to leave, so the second tick is the proof that none of
            // those four attempts ended the wait.
            if (!triedToLeave) {
                triedToLeave = true;
                Key(*wait, WXK_RETURN);
                Key(*wait, WXK_ESCAPE);
                wait->Close();
                Press(*wait, wxID_CANCEL);
                return;
            }
            stillOpen = true;
            shown = wait->FormView().GetText(IDC_WAIT_TEXT);
            release = true;
        });
        script.Start(150);
        // The worker spins until released, so the dialog cannot end by itself before the script
        // has tried to close it.
        CConnectWaitDlg dialog(nullptr, [&] {
            while (!release) std::this_thread::sleep_for(std::chrono::milliseconds(10));
            return jobResult;
        });
        const int ended = dialog.ShowModal();
        script.Stop();
        // A dialog that ended too early leaves no worker behind that reads this test's state.
        release = true;
        // Waits until no job runs, so the worker lambda, which captures this iteration's locals by
        // reference, is finished before they go out of scope.
        tw::test::PumpUntil([&dialog] { return !dialog.JobRunsOn(); });
        EXPECT_TRUE(stillOpen);
        EXPECT_TRUE(shown.StartsWith("Connecting to the server")) << shown;
        // A job result of 0 ends the dialog with OK and -1 ends it with Cancel; Result() hands
        // back the job's own return value.
        EXPECT_EQ(ended, jobResult == 0 ? wxID_OK : wxID_CANCEL);
        EXPECT_EQ(dialog.Result(), jobResult);
    }
}

// The connection points at the silent server's local port, and the last argument sets a one-second
// limit. Reaching that limit ends the wait with Cancel and leaves both an error number and an
// error text in the work.
TEST(ConnectWaitWindow, ItsLimitStopsAConnectThatHangs) {
    tw::test::SilentServer silent;
    TConnectWork work;
    work.Connection.Host = L"127.0.0.1";
    work.Connection.Port = silent.port();
    // The program's limit is 15 seconds; one is enough to see it end the wait.
    CConnectWaitDlg dialog(
        nullptr, [&work] { return RunConnectWork(work); }, &work.Collecting, [&work] { StopServerWork(work); },
        std::chrono::seconds(1));
    EXPECT_EQ(dialog.ShowModal(), wxID_CANCEL);
    EXPECT_NE(work.ErrorNo, 0);
    EXPECT_FALSE(work.ErrorText.empty());
}

TEST(ConnectWaitWindow, DotsGoRoundTwelveSteps) {
    // Counts the dots past the single dot that the lead itself has, so the connecting text starts
    // at some count between 0 and 11.
    std::size_t dots = NextWaitText(false).size() - std::wstring(L"Connecting to the server.").size();
    for (int step = 0; step < 24; ++step) {
        // The leads alternate with the step's parity, but one dot count runs through both texts.
        const std::wstring text = NextWaitText(step % 2 == 0);
        const std::wstring lead =
            step % 2 == 0 ? L"Collecting the database information." : L"Connecting to the server.";
        // rfind with position 0 returns 0 only when the text starts with the lead.
        ASSERT_EQ(text.rfind(lead, 0), 0u);
        const std::size_t now = text.size() - lead.size();
        // The count wraps after 11, so there are twelve states. For example, 3 dots go to 4, and
        // 11 dots go to 0. The 24 steps pass the wrap twice.
        EXPECT_EQ(now, dots == 11 ? 0 : dots + 1);
        dots = now;
    }
}

// The record starts at the folder /old/. The user types an existing folder, runs Test and then
// cancels. The message list must end with Test's success and the discard question, and the record
// must be unchanged.
TEST(FtpSettingsWindow, CancelAfterASuccessfulTestKeepsTheRecord) {
    TW_REQUIRE_PEER(peer, tw::test::FindTransferPeer("TW_FTP_PORT", "TW_FTP_USER", "TW_FTP_PASSWORD", "TW_FTP_ROOT"));
    tw::test::TestDataFolder data(false);
    const std::string top = tw::test::UniqueName("tw-cancel");
    TFTPConnect record;
    record.Host = tw::Utf8ToWide(peer.host);
    record.Port = peer.port;
    record.Username = tw::Utf8ToWide(peer.user);
    record.Password = tw::Utf8ToWide(peer.password);
    record.RemoteFloder = L"/old/";
    // The copy that the record is compared with at the end.
    const TFTPConnect before = record;
    // The folder the user types is there: a test creates none.
    std::filesystem::create_directories(std::filesystem::path(peer.root) / top / "inner");
    // Both folders get every permission bit, so whatever account the server runs under can open
    // them during Test.
    std::filesystem::permissions(std::filesystem::path(peer.root) / top, std::filesystem::perms::all);
    std::filesystem::permissions(std::filesystem::path(peer.root) / top / "inner", std::filesystem::perms::all);

    bool done = false;
    wxTimer script;
    script.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        COptionFtpDlg* ftp = OpenModal<COptionFtpDlg>();
        // Setting done before any press stops later ticks from acting again, including ticks that
        // run inside the message boxes' own modal loops.
        if (!ftp || done) return;
        done = true;
        auto* folder = dynamic_cast<wxTextCtrl*>(ftp->FormView().Window(IDC_FTP_REMOTE_FOLDER));
        folder->SetValue(wxString::FromUTF8("/" + top + "/inner/"));
        Press(*ftp, IDC_TEST_CONNECTION);
        tw::test::QueueMessageAnswer(wxYES);  // to drop the typed folder
        Press(*ftp, wxID_CANCEL);
    });
    script.Start(50);
    EXPECT_FALSE(EditFtpSettings(nullptr, record));
    script.Stop();
    ASSERT_TRUE(done);
    const auto& answered = tw::test::AnsweredMessages();
    // At least two answers are needed: Test's result and then the question that Cancel asks.
    ASSERT_GE(answered.size(), 2u);
    EXPECT_EQ(answered[answered.size() - 2].Text, "Successfully connected to the FTP Server!");
    EXPECT_TRUE(answered.back().Text.Contains("discard"));
    std::filesystem::remove_all(std::filesystem::path(peer.root) / top);
    EXPECT_EQ(record, before);
}

// Real keys and clicks: choosing SFTP takes the port from FTP's 21 to 22, choosing FTP again
// gives 21 back, a port the user typed stays; the kinds say what each is; the test of an SFTP
// server names the "SFTP Server"; Escape, once its question is answered Yes, leaves the
// caller's record as it was.
TEST(FtpSettingsWindow, SftpTakesItsPortAndItsTestNamesIt) {
    TW_REQUIRE_PEER(peer, tw::test::FindTransferPeer("TW_SSH_PORT", "TW_SSH_USER", "TW_SSH_PASSWORD", "TW_SSH_HOME",
                                                     "TW_SSH_HOST"));
    tw::test::TestDataFolder data(false);
    TFTPConnect record;
    record.Host = tw::Utf8ToWide(peer.host);
    record.Username = tw::Utf8ToWide(peer.user);
    record.Password = tw::Utf8ToWide(peer.password);
    const TFTPConnect before = record;
    // The port steps below start from FTP's default of 21.
    ASSERT_EQ(record.Port, 21);

    std::string faults;
    // Collects failed conditions instead of stopping, so the script still runs to its end and the
    // test reports them all at once.
    const auto check = [&faults](bool held, const std::string& what) {
        if (!held) faults += what + "; ";
        return held;
    };
    COptionFtpDlg* ftp = nullptr;
    wxComboBox* kind = nullptr;
    wxTextCtrl* port = nullptr;
    const auto shows = [&](int chosen, const char* portText) {
        return kind->GetSelection() == chosen && port->GetValue() == portText;
    };
    // Taken before the script starts, so the wait after Test can spot the new message.
    const std::size_t answered = tw::test::AnsweredMessages().size();
    // Action steps return true at once. Checking steps return false until the display shows the
    // result, and the timer keeps retrying them.
    tw::test::CUserScript script({
        [&] {
            ftp = OpenModal<COptionFtpDlg>();
            if (!ftp) return false;
            // Keys go to the active window, so the step raises the dialog and retries until it is
            // active.
            if (!ftp->IsActive()) {
                ftp->Raise();
                return false;
            }
            kind = dynamic_cast<wxComboBox*>(ftp->FormView().Window(IDC_FTP_TYPE));
            port = dynamic_cast<wxTextCtrl*>(ftp->FormView().Window(IDC_PORT));
            check(kind->GetString(1) == "SFTP (key)" && kind->GetString(2) == "SFTP (password)" &&
                      kind->GetString(3) == "SFTP (password and key)",
                  "the kinds are not said in words");
            tw::test::ClickOn(*kind);
            // From FTP at index 0, Down picks index 1, SFTP (key), whose port is 22.
            tw::test::PressKeys({"Down"});
            return true;
        },
        [&] { return shows(1, "22"); },
        [&] {
            tw::test::PressKeys({"Down", "Up", "Up"});  // to SFTP (password) and back to FTP
            return true;
        },
        [&] { return shows(0, "21"); },
        [&] {
            // A port of the user's own stays whatever the kind.
            tw::test::ClickOn(*port);
            // ctrl+a selects the whole port, so the typed number replaces 21 instead of adding to
            // it.
            tw::test::PressKeys({"ctrl+a", "type:" + std::to_string(peer.port)});
            return true;
        },
        [&] { return port->GetValue() == std::to_string(peer.port); },
        [&] {
            tw::test::ClickOn(*kind);
            // From FTP, two Downs reach SFTP (password) at index 2, and the typed port has to
            // stay.
            tw::test::PressKeys({"Down", "Down"});
            return true;
        },
        [&] { return shows(2, std::to_string(peer.port).c_str()); },
        [&] {
            tw::test::ClickOn(*ftp->FindWindow(IDC_TEST_CONNECTION));
            return true;
        },
        [&] { return tw::test::AnsweredMessages().size() > answered; },
        [&] {
            check(tw::test::AnsweredMessages().back().Text == "Successfully connected to the SFTP Server!",
                  "the test said: " + tw::test::AnsweredMessages().back().Text.ToStdString());
            tw::test::QueueMessageAnswer(wxYES);  // to drop the typed port
            tw::test::PressKeys({"Escape"});
            return true;
        },
    });
    // The script runs inside this call's modal loop; false means the dialog was cancelled.
    EXPECT_FALSE(EditFtpSettings(nullptr, record));
    // Step() names the step the script stalled on when it did not finish.
    EXPECT_TRUE(script.Done()) << "stopped at step " << script.Step();
    EXPECT_EQ(faults, "");
    EXPECT_EQ(record, before);
}

// Real keys and clicks: FTPS with implicit TLS takes its own port, 990, and explicit TLS takes
// FTP's 21 back; OK keeps what the dialog shows.
TEST(FtpSettingsWindow, ImplicitTlsTakesItsPort) {
    // Protocol index 1 is expected to show 990 and index 2 to show 21. Going Up from 2 must bring
    // 990 back, and OK must store index 1 with port 990.
    TFTPConnect record;
    record.Host = L"files.example";
    record.Username = L"backup";
    ASSERT_EQ(record.Port, 21);
    COptionFtpDlg* ftp = nullptr;
    wxComboBox* protocol = nullptr;
    wxTextCtrl* port = nullptr;
    const auto shows = [&](int chosen, const char* portText) {
        return protocol->GetSelection() == chosen && port->GetValue() == portText;
    };
    tw::test::CUserScript script({
        [&] {
            ftp = OpenModal<COptionFtpDlg>();
            if (!ftp) return false;
            if (!ftp->IsActive()) {
                ftp->Raise();
                return false;
            }
            protocol = dynamic_cast<wxComboBox*>(ftp->FormView().Window(IDC_FTP_PROTOCOL));
            port = dynamic_cast<wxTextCtrl*>(ftp->FormView().Window(IDC_PORT));
            tw::test::ClickOn(*protocol);
            tw::test::PressKeys({"Down"});
            return true;
        },
        [&] { return shows(1, "990"); },
        [&] {
            tw::test::PressKeys({"Down"});
            return true;
        },
        [&] { return shows(2, "21"); },
        [&] {
            tw::test::PressKeys({"Up"});
            return true;
        },
        [&] { return shows(1, "990"); },
        [&] {
            Press(*ftp, wxID_OK);
            return true;
        },
    });
    EXPECT_TRUE(EditFtpSettings(nullptr, record));
    EXPECT_TRUE(script.Done()) << "stopped at step " << script.Step();
    EXPECT_EQ(record.Protocol, 1);
    EXPECT_EQ(record.Port, 990);
}

// The callback counts edits. Filling the controls at creation must not count, while each SetValue
// afterwards counts exactly once.
TEST(ConnectionTabWindow, EditsAfterOpeningReachTheOwnerOnceEach) {
    auto* frame = new wxFrame(nullptr, wxID_ANY, "owner");
    auto* place = new wxPanel(frame);
    int changes = 0;
    TConnection connection;
    connection.Charset = L"latin1";
    connection.Password = L"pw";
    // The tab belongs to the panel and the panel to the frame, so destroying the frame at the end
    // frees all three.
    auto* tab = new CMysqlOptionTab(place, connection, [&changes] { ++changes; });
    frame->Show();
    EXPECT_EQ(changes, 0);  // filling the controls is no edit
    CWxFormView& page = tab->Page().FormView();
    dynamic_cast<wxTextCtrl*>(page.Window(IDC_HOST))->SetValue("db.example");
    EXPECT_EQ(changes, 1);
    dynamic_cast<wxTextCtrl*>(page.Window(IDC_PASSWORD))->SetValue("other");
    EXPECT_EQ(changes, 2);

    TConnection saved;
    tab->SaveConnection(saved);
    EXPECT_EQ(saved.Host, L"db.example");
    // The charset was never edited, so it has to come through from the connection the tab was
    // built with.
    EXPECT_EQ(saved.Charset, L"latin1");
    EXPECT_EQ(saved.Password, L"other");
    frame->Destroy();
}

TEST(FtpSettingsWindow, NumberEditsStepWithinTheirRangeAndHelpersFollowTheirEdits) {
    COptionFtpDlg dialog(nullptr);
    dialog.Show();
    auto* port = dynamic_cast<CVexaLimitNumberEdit*>(dialog.FormView().Window(IDC_PORT));
    auto* tries = dynamic_cast<CVexaLimitNumberEdit*>(dialog.FormView().Window(IDC_FTP_TRY));
    ASSERT_TRUE(port && tries && port->GetUpDown() && tries->GetUpDown());
    EXPECT_EQ(port->GetMaximum(), 65535);
    EXPECT_EQ(tries->GetMaximum(), 10000);
    // The expected 7000 is the longest leading part of 700000 that stays within 65535.
    port->SetValue("700000");  // a digit past the maximum is taken off again
    EXPECT_EQ(port->GetValue(), "7000");
    // Runs the update-UI handlers now, so the enabled checks below see the state those handlers
    // set.
    dialog.UpdateWindowUI(wxUPDATE_UI_RECURSE);
    EXPECT_FALSE(tries->IsThisEnabled());  // "Resume broken transfer" is off
    EXPECT_FALSE(tries->GetUpDown()->IsThisEnabled());
    dialog.Hide();
}

// Seeds one saved connection named Office under the lock. OK with an empty name and OK with Office
// must each show a message and keep the dialog open; OK with Home must be accepted without a
// message.
TEST(SaveConnectionWindow, AsksForANameNoSavedConnectionHas) {
    {
        const std::lock_guard lock(g_ConnectionsLock);
        TConnectionEntry taken;
        taken.ID = 7;
        taken.Name = L"Office";
        g_Connections = {taken};
    }
    CSaveConnectionDlg dialog(nullptr);
    dialog.Show();
    auto* name = dynamic_cast<wxTextCtrl*>(dialog.FormView().Window(IDC_CONNECTION_NAME));
    ASSERT_NE(name, nullptr);
    // A reference, so each size check below reads the list as it is at that moment.
    const auto& answered = tw::test::AnsweredMessages();
    Press(dialog, wxID_OK);
    ASSERT_EQ(answered.size(), 1u);
    EXPECT_EQ(answered.back().Text, "Please enter the Connection Name .");
    name->SetValue("Office");
    Press(dialog, wxID_OK);
    ASSERT_EQ(answered.size(), 2u);
    EXPECT_EQ(answered.back().Text, "The connection name already exists!\n\nPlease enter a different connection name.");
    EXPECT_TRUE(dialog.IsShown());
    name->SetValue("Home");
    Press(dialog, wxID_OK);
    // Still two: accepting a free name adds no message.
    EXPECT_EQ(answered.size(), 2u);
    EXPECT_EQ(dialog.GetReturnCode(), wxID_OK);
    EXPECT_EQ(dialog.Name, L"Home");
    const std::lock_guard lock(g_ConnectionsLock);
    // Clears the shared list again, so later tests do not find Office in it.
    g_Connections.clear();
}

}  // namespace connection_dialogs_window_test
