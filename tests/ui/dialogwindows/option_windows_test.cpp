// The option, mail, compression and schedule dialogs as windows on the virtual display: each
// opens from its template and closes with OK on its defaults; a hot key typed into the General
// options is stored; mail settings typed into "Email SMTP Options" and kept in options.dat make
// a failing run mail its error report to the test SMTP server.
#include <gtest/gtest.h>
#include <wx/checkbox.h>
#include <wx/textctrl.h>
#include <wx/timer.h>

#include <filesystem>
#include <functional>
#include <memory>

#include "GuiTest.h"
#include "ModalScript.h"
#include "PageControlIds.h"
#include "WindowDriving.h"
#include "core/program/ProgramGlobals.h"
#include "execution/ExecutionFixture.h"
#include "execution/delivery/UploadDriver.h"
#include "execution/link/HeadlessTaskHost.h"
#include "execution/manager/TaskManager.h"
#include "execution/runners/TaskRunners.h"
#include "platform/TextCodec.h"
#include "res/templates/ConnectionDialogIds.h"
#include "res/templates/OptionDialogIds.h"
#include "stores/OptionsFile.h"
#include "stores/StorePaths.h"
#include "stores/StoresFixture.h"
#include "support/TestSupport.h"
#include "ui/dialogs/pages/OptionDialogs.h"
#include "ui/dialogs/schedule/ScheduleDialogs.h"
#include "ui/dialogs/wizard/TaskPageDialog.h"

namespace option_windows_test {

using tw::test::Press;

// Runs the dialog modally; `user` acts on it once it is up, then OK is pressed.
int RunAndPressOk(CVexaCustomDialog& dialog, const std::function<void()>& user = {}) {
    // The timer ticks on the event loop that ShowModal runs, so the script acts on the dialog
    // while it is modal; it retries every 50 ms until then.
    wxTimer script;
    // A tick may already be queued when Stop is called, so this flag keeps the script from running
    // twice.
    bool done = false;
    script.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        if (done || !dialog.IsModal()) return;
        done = true;
        script.Stop();
        // The user's actions come before OK, so OK's checks see what was typed.
        if (user) user();
        Press(dialog, wxID_OK);
        // A check that failed leaves the dialog open: close it so that the test goes on.
        if (dialog.IsModal()) dialog.EndModal(wxID_ABORT);
    });
    script.Start(50);
    const int result = dialog.ShowModal();
    // The handler captures locals by reference, so the timer is stopped before they go out of
    // scope.
    script.Stop();
    // This is the code given to EndModal: wxID_OK when OK closed the dialog, wxID_ABORT when its
    // checks kept it open.
    return result;
}

void Type(CVexaCustomDialog& dialog, int id, const std::string& text) {
    // The control is found through the dialog's form view; a missing or non-text control fails the
    // current test and returns.
    auto* edit = dynamic_cast<wxTextCtrl*>(dialog.FormView().Window(id));
    ASSERT_NE(edit, nullptr) << id;
    edit->SetFocus();
    // SetValue, unlike ChangeValue, sends the text-change event, so the dialog's handlers see the
    // edit as typed input.
    edit->SetValue(wxString::FromUTF8(text));
}

void Tick(CVexaCustomDialog& dialog, int id) {
    auto* box = dynamic_cast<wxCheckBox*>(dialog.FormView().Window(id));
    ASSERT_NE(box, nullptr) << id;
    // SetValue on a check box sends no event, so a checkbox event with the ticked state is built
    // and sent to the box's own handler, as a click would.
    box->SetValue(true);
    wxCommandEvent click(wxEVT_CHECKBOX, id);
    click.SetEventObject(box);
    click.SetInt(1);
    box->GetEventHandler()->ProcessEvent(click);
}

TEST(OptionWindows, EveryDialogClosesWithOkOnItsDefaults) {
    tw::test::TempDir temp;
    // Each entry builds a fresh dialog; the data folder dialog gets a folder inside the temporary
    // directory, ending in a slash.
    const std::vector<std::pair<const char*, std::function<std::unique_ptr<CVexaCustomDialog>()>>> dialogs{
        {"general", [] { return std::make_unique<COptionGeneralDlg>(nullptr); }},
        {"data folder",
         [&temp] {
             auto dialog = std::make_unique<COptionDataFolderDlg>(nullptr);
             dialog->Logic.Folder = tw::Utf8ToWide((temp.path() / "data").string()) + L"/";
             return dialog;
         }},
        {"task logs", [] { return std::make_unique<COptionTaskLogsDlg>(nullptr); }},
        {"work for", [] { return std::make_unique<COptionWorkForDlg>(nullptr); }},
        {"mail", [] { return std::make_unique<COptionSmtpDlg>(nullptr); }},
        {"compression", [] { return std::make_unique<COptionCompressionDlg>(nullptr); }},
        {"advanced settings", [] { return std::make_unique<COptionMysqlAdvDlg>(nullptr); }},
        {"restore advanced settings", [] { return std::make_unique<COptionRestoreAdvDlg>(nullptr); }},
        {"incremental backups", [] { return std::make_unique<COptionBackupDlg>(nullptr); }},
        {"backup files", [] { return std::make_unique<COptionBackupFileDlg>(nullptr); }},
        {"tablespaces", [] { return std::make_unique<CBackupTablespacesDlg>(nullptr); }},
        {"minutely", [] { return std::make_unique<CSchedulerMinutelyDlg>(nullptr); }},
        {"daily", [] { return std::make_unique<CSchdulerDailyDlg>(nullptr); }},
        {"weekly",
         [] {
             auto dialog = std::make_unique<CSchedulerWeeklyDlg>(nullptr);
             // The weekly and monthly dialogs get one bit set in their day fields before they
             // open.
             dialog->Logic.Data.WeekWhatDayOfWeek = 0x20;
             return dialog;
         }},
        {"monthly",
         [] {
             auto dialog = std::make_unique<CSchedulerMonthlyDlg>(nullptr);
             dialog->Logic.Data.MonthlyDayOfMonth32 = 0x40000000;
             return dialog;
         }},
    };
    for (const auto& [name, make] : dialogs) {
        SCOPED_TRACE(name);
        // The unique_ptr destroys each dialog at the end of its round.
        const auto dialog = make();
        EXPECT_EQ(RunAndPressOk(*dialog), wxID_OK);
    }
    // No dialog may have shown a message box on its defaults.
    EXPECT_TRUE(tw::test::AnsweredMessages().empty());
}

TEST(OptionWindows, AnEmptyDatabaseNameNeverClosesWithOk) {
    CEnterDatabaseDlg dialog(nullptr);
    // OK with no name shows a message and leaves the dialog modal, so RunAndPressOk's fallback
    // ends it with wxID_ABORT.
    EXPECT_EQ(RunAndPressOk(dialog), wxID_ABORT);  // still open after OK
    ASSERT_FALSE(tw::test::AnsweredMessages().empty());
    EXPECT_EQ(tw::test::AnsweredMessages().back().Text, "Please enter the Database name.");
    CEnterDatabaseDlg typed(nullptr);
    // The name is typed before OK, so this time OK closes the dialog and the name reaches Logic.
    EXPECT_EQ(RunAndPressOk(typed, [&typed] { Type(typed, IDC_DATABASE_NAME, "shop"); }), wxID_OK);
    EXPECT_EQ(typed.Logic.DatabaseName, L"shop");
}

TEST(OptionWindows, CancelAfterChangingEverythingKeepsTheSchedule) {
    CSchedulerMonthlyDlg dialog(nullptr);
    dialog.Logic.Data.MonthlyDayOfMonth32 = 0x40000000;
    dialog.Logic.Data.MonthlyHMS = tw::test::Utc(2026, 1, 10, 7, 5);
    // A copy of the data as it stood before the dialog opened; after Cancel, operator== must find
    // it unchanged.
    const TSchedulerData before = dialog.Logic.Data;
    wxTimer script;
    bool done = false;
    script.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        if (done || !dialog.IsModal()) return;
        done = true;
        script.Stop();
        CWxFormView& view = dialog.FormView();
        // The 31 day boxes have consecutive ids from IDC_FIRST_DAY_OF_MONTH; day % 2 ticks every
        // second one.
        for (int day = 0; day < 31; ++day) view.SetCheck(IDC_FIRST_DAY_OF_MONTH + day, day % 2);
        view.SetText(IDC_MONTHLY_MONTHS, L"3");
        view.SetText(IDC_MONTHLY_EVERY_MONTHS, L"4");
        view.SetSelection(IDC_WHICH_WEEK, 2);
        view.SetSelection(IDC_KIND_OF_DAY, 5);
        view.SetSelection(IDC_HOUR, 22);
        view.SetSelection(IDC_MINUTE, 45);
        view.SetCheck(IDC_SECOND_CHOICE, 1);
        // The answer is queued before Cancel, because the question about dropping the changes is
        // asked inside Press.
        tw::test::QueueMessageAnswer(wxYES);  // to drop the changes
        Press(dialog, wxID_CANCEL);
    });
    script.Start(50);
    EXPECT_EQ(dialog.ShowModal(), wxID_CANCEL);
    script.Stop();
    EXPECT_EQ(dialog.Logic.Data, before);
}

TEST(OptionWindows, HotKeyTypedIntoTheGeneralOptions) {
    COptionGeneralDlg dialog(nullptr);
    const int result = RunAndPressOk(dialog, [&dialog] {
        auto* edit = dynamic_cast<wxTextCtrl*>(dialog.FormView().Window(IDC_HOT_KEY));
        ASSERT_NE(edit, nullptr);
        // The field starts by showing the default hot key as text.
        EXPECT_EQ(edit->GetValue(), "Ctrl+Alt+M");
        wxKeyEvent press(wxEVT_KEY_DOWN);
        press.m_keyCode = WXK_F5;
        press.m_controlDown = true;
        press.m_shiftDown = true;
        press.SetEventObject(edit);
        // A synthetic key-down for Ctrl+Shift+F5 goes straight to the field's handler, which
        // rewrites the field's text.
        edit->GetEventHandler()->ProcessEvent(press);
        EXPECT_EQ(edit->GetValue(), "Ctrl+Shift+F5");
    });
    // Only after OK are the key and its modifiers stored in Logic.Options.
    ASSERT_EQ(result, wxID_OK);
    EXPECT_EQ(dialog.Logic.Options.Key, 0x74);
    EXPECT_EQ(dialog.Logic.Options.CombinationKey, 3);
}

TEST(OptionWindows, WorkForTellsOfTheRestartOnlyOnAChange) {
    for (const int choice : {IDC_WORK_FOR_ME, IDC_WORK_FOR_ALL}) {
        COptionWorkForDlg dialog(nullptr);
        // Messages are counted from this baseline, so only a message answered during this run
        // counts; just IDC_WORK_FOR_ALL must add one.
        const std::size_t before = tw::test::AnsweredMessages().size();
        ASSERT_EQ(RunAndPressOk(dialog, [&] { dialog.FormView().SetCheck(choice, 1); }), wxID_OK);
        EXPECT_EQ(tw::test::AnsweredMessages().size() - before, choice == IDC_WORK_FOR_ALL ? 1u : 0u);
    }
}

// "Email Settings..." of the upload page edits the task's own mail: no "Enable" box to skip
// the checks with, no run-log choices, and every field checked before the task takes it.
TEST(OptionWindows, TheTasksEmailSettingsAreAlwaysCheckedWhole) {
    TTask task;
    task.Type = 0;
    // The page edits this task; the checks at the end read the mail settings back from it.
    CTaskPageDialog pageDialog(nullptr, task_page::kTemplateUploadFiles, task);
    pageDialog.Show();
    CWizardPage& page = *pageDialog.Page();
    for (const int id : {task_page::IDC_UPLOAD, task_page::IDC_UPLOAD_MAIL}) {
        page.FormView().SetCheck(id, kChecked);
        // Each box is ticked and then the page's button handler is called, as a click on it would.
        page.OnButtonClicked(static_cast<unsigned>(id));
    }
    std::size_t answeredBefore = 0;
    // The script runs once on the next modal dialog shown; Ran() counts how many times it ran.
    tw::test::ModalScript script({[&](wxDialog& shown) {
        auto& mail = dynamic_cast<COptionSmtpDlg&>(shown);
        CWxFormView& view = mail.FormView();
        // The task's own mail dialog must hide the enable box and both run-log choices.
        for (const int id : {IDC_SMTP_ENABLE, IDC_MAIL_ATTACH_LOG, IDC_MAIL_ZIP_LOG}) {
            EXPECT_FALSE(view.Window(id)->IsShown()) << id;
        }
        // Unticking the hidden box changes nothing: the empty server is still refused.
        view.SetCheck(IDC_SMTP_ENABLE, kUnchecked);
        mail.OnButtonClicked(IDC_SMTP_ENABLE);
        // The baseline is taken just before OK, so the first message after it is the refusal of
        // the empty server.
        answeredBefore = tw::test::AnsweredMessages().size();
        Press(mail, wxID_OK);
        // A refused OK leaves the mail dialog modal.
        EXPECT_TRUE(mail.IsModal());
        view.SetText(IDC_SMTP_SERVER, L"mail.example");
        view.SetText(IDC_MAIL_FROM, L"backup@example.org");
        view.SetText(IDC_MAIL_TO, L"ann@example.org");
        view.SetText(IDC_MAIL_SUBJECT, L"Nightly backup");
        tw::test::ModalScript::Press(mail, wxID_OK);
    }});
    // Pressing "Email Settings..." opens the modal mail dialog; Press returns once the script has
    // closed it.
    Press(page, task_page::IDC_MAIL_SETTINGS);
    ASSERT_EQ(script.Ran(), 1u);
    ASSERT_GT(tw::test::AnsweredMessages().size(), answeredBefore);
    EXPECT_EQ(tw::test::AnsweredMessages()[answeredBefore].Text, "Please enter the SMTP Server.");
    EXPECT_EQ(task.BackupFilesOptions.SMTP.Host, L"mail.example");
    // The single recipient typed reaches the task as a list of one.
    ASSERT_EQ(task.BackupFilesOptions.Email.ToList.size(), 1u);
    EXPECT_EQ(task.BackupFilesOptions.Email.Subject, L"Nightly backup");
    pageDialog.Destroy();
}

class MailSettingsWindow : public tw::test::StoresTest {};

int FailingRunner(std::wstring& errorText, CTaskManager&, CTaskListItem&) {
    // It stands in for the SQL script runner: it gives an error text and returns 0.
    errorText = L"The test run failed on purpose.";
    return 0;
}

TEST_F(MailSettingsWindow, TypedSettingsMailTheErrorReportOfAFailingRun) {
    const std::string port = tw::test::PeerEnv("TW_SMTP_PORT");
    // An unset port means the SMTP peer is absent; the macro deals with that before anything else
    // runs.
    TW_REQUIRE_PEERS_FOUND(!port.empty(), "SMTP");
    // The process id in the subject lets the inspect script find this run's mail in a shared
    // maildir.
    const std::string subject = "tw-typed-mail-" + std::to_string(::getpid());
    // The test server's certificate comes from the test CA, which the data folder trusts.
    std::filesystem::copy_file(tw::test::PeerEnv("TW_TEST_CA"), tw::WideToPath(tw::TrustedCertificatesPath()),
                               std::filesystem::copy_options::overwrite_existing);

    COptionSmtpDlg dialog(nullptr);
    const int result = RunAndPressOk(dialog, [&] {
        // The fields are typed in the dialog's order, with each box ticked before the fields that
        // follow it.
        Tick(dialog, IDC_SMTP_ENABLE);
        Type(dialog, IDC_SMTP_SERVER, tw::test::PeerEnv("TW_SMTP_HOST"));
        Type(dialog, IDC_PORT, port);
        Tick(dialog, IDC_SMTP_AUTH);
        Type(dialog, IDC_USERNAME, tw::test::PeerEnv("TW_SMTP_USER"));
        Type(dialog, IDC_PASSWORD, tw::test::PeerEnv("TW_SMTP_PASSWORD"));
        Tick(dialog, IDC_SMTP_SSL);
        Type(dialog, IDC_MAIL_FROM, "tarnwell@example.org");
        // Two addresses joined by "; " must come back from options.dat as two entries of ToList.
        Type(dialog, IDC_MAIL_TO, "admin@example.org; ops@example.org");
        Type(dialog, IDC_MAIL_SUBJECT, subject);
        Tick(dialog, IDC_MAIL_ATTACH_LOG);
    });
    ASSERT_EQ(result, wxID_OK);

    // What the main frame does after OK: the options take the values and are saved.
    TOptions options;
    // The dialog's Logic is copied into a fresh TOptions, as the main frame does; SaveOptions
    // returns 0 on success.
    options.UseSMTP = dialog.Logic.UseSMTP;
    options.EmailErrorReport = dialog.Logic.EmailErrorReport;
    options.SMTPOptions = dialog.Logic.SMTP;
    options.EMail = dialog.Logic.Email;
    ASSERT_EQ(SaveOptions(tw::OptionsFilePath(), options), 0);
    TOptions reread;
    // The options are read back from the file and installed, so the run mails with what
    // options.dat holds, not with the copy in memory.
    ASSERT_EQ(tw::LoadOptionsInto(tw::OptionsFilePath(), reread), 0);
    EXPECT_EQ(reread.EMail.ToList.size(), 2u);
    tw::ReplaceOptions(reread);

    CHeadlessTaskHost host;
    CTaskManager manager;
    ASSERT_EQ(manager.Start(&host, 1), 1);
    // The SqlScript runner is replaced, so the run fails at once with FailingRunner's text.
    ReplaceTaskRunnerForTests(TaskType::SqlScript, &FailingRunner);
    TTask task;
    task.Name = L"typed mail";
    task.Type = 6;
    CTaskListItem scratch;
    // AddTask returns the manager's own item; the run and the log lookups use it, not the scratch
    // item.
    CTaskListItem* item = manager.AddTask(scratch, task);
    ASSERT_NE(item, nullptr);
    // The task's log folder must exist before the run writes its log.
    ASSERT_EQ(CreateTaskLogFolder(item->Task.ID), 0);
    ASSERT_EQ(manager.RunTaskNow(*item), 1);
    const auto logHas = [&](const wchar_t* text) {
        return tw::test::HasText(tw::test::CurrentRunLog(item->LogSetId), text);
    };
    // The wait ends on either outcome line of the run log; the result is only asserted after
    // cleanup.
    tw::test::PumpUntil([&] { return logHas(L"Successfully sent the email.") || logHas(L"Failed to send the email!"); });
    const bool sent = logHas(L"Successfully sent the email.");
    std::wstring runLog;
    // The whole run log is kept for the failure message below.
    for (const std::wstring& line : tw::test::TextsOf(tw::test::CurrentRunLog(item->LogSetId))) runLog += line + L"\n";
    // The tasks are cleared, the manager stopped and the runner restored before the assert, so a
    // failed send leaves nothing running or replaced for later tests.
    manager.ClearAllTasks();
    manager.Stop(1);
    ReplaceTaskRunnerForTests(TaskType::SqlScript, nullptr);
    ASSERT_TRUE(sent) << tw::WideToUtf8(runLog);

    std::string received;
    // The inspect script reads the maildir and prints details of the mail with this subject; the
    // checks below search that text.
    tw::test::RunCommand({"/usr/bin/python3", std::string(TW_SOURCE_DIR) + "/tests/servers/smtp_inspect.py",
                          tw::test::PeerEnv("TW_SMTP_MAILDIR"), subject},
                         &received);
    EXPECT_NE(received.find("\"login\": \"" + tw::test::PeerEnv("TW_SMTP_USER") + "\""), std::string::npos) << received;
    EXPECT_NE(received.find("\"tls\": true"), std::string::npos) << received;
    EXPECT_NE(received.find("ops@example.org"), std::string::npos) << received;
    EXPECT_NE(received.find("The test run failed on purpose."), std::string::npos) << received;
    // The attached log is named after the task, "typed mail".
    EXPECT_NE(received.find("\"filename\": \"Log of typed"), std::string::npos) << received;
}

}  // namespace option_windows_test
