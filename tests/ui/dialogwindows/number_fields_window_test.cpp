// Every number field of the dialogs and pages, with real mouse clicks on its up-down control
// and real keys: the buttons count from the value the field shows, never take the focus, and
// the field takes digits only.
#include <gtest/gtest.h>
#include <wx/spinbutt.h>
#include <wx/uiaction.h>

#include <cctype>
#include <functional>
#include <memory>
#include <ostream>
#include <string>

#include "GuiTest.h"
#include "PageControlIds.h"
#include "res/templates/ConnectionDialogIds.h"
#include "res/templates/OptionDialogIds.h"
#include "ui/controls/widgets/VexaNumberEdit.h"
#include "ui/dialogs/connection/MysqlConfigDlg.h"
#include "ui/dialogs/connection/SettingsDialogs.h"
#include "ui/dialogs/pages/OptionDialogs.h"
#include "ui/dialogs/schedule/ScheduleDialogs.h"
#include "ui/dialogs/wizard/TaskPageDialog.h"
#include "ui/widgets/WidgetTest.h"

namespace number_fields_window_test {

using tw::test::PumpUntil;
using tw::test::Settle;

struct NumberField {
    const char* Window;
    std::function<wxDialog*()> Open;
    int Id;
};

void PrintTo(const NumberField& field, std::ostream* out) { *out << field.Window; }

// The scheduler page edits a task that must outlive its window.
TTask& SchedulerTask() {
    static TTask task;
    return task;
}

std::vector<NumberField> AllNumberFields() {
    const auto connection = [] { return new CMysqlConfigDlg(nullptr, TConnection{}, std::nullopt); };
    return {
        {"connection", connection, IDC_PORT},
        {"proxy", [] { return new COptionProxyServerDlg(nullptr); }, IDC_PORT},
        {"ssh", [] { return new COptionSshDlg(nullptr); }, IDC_SSH_PORT},
        {"ftp port", [] { return new COptionFtpDlg(nullptr); }, IDC_PORT},
        {"ftp tries", [] { return new COptionFtpDlg(nullptr); }, IDC_FTP_TRY},
        {"ftp wait", [] { return new COptionFtpDlg(nullptr); }, IDC_FTP_WAIT},
        {"smtp", [] { return new COptionSmtpDlg(nullptr); }, IDC_PORT},
        {"general records", [] { return new COptionGeneralDlg(nullptr); }, IDC_BUFFER_RECORDS},
        {"general sleep", [] { return new COptionGeneralDlg(nullptr); }, IDC_SLEEP},
        {"general buffer", [] { return new COptionGeneralDlg(nullptr); }, IDC_FILE_BUFFER},
        {"log days", [] { return new COptionTaskLogsDlg(nullptr); }, IDC_LOGS_DAYS},
        {"log count", [] { return new COptionTaskLogsDlg(nullptr); }, IDC_LOGS_COUNT},
        {"minutely", [] { return new CSchedulerMinutelyDlg(nullptr); }, IDC_EVERY_MINUTES},
        {"daily", [] { return new CSchdulerDailyDlg(nullptr); }, IDC_DAILY_DAYS},
        {"weekly", [] { return new CSchedulerWeeklyDlg(nullptr); }, IDC_WEEKLY_WEEKS},
        {"monthly days", [] { return new CSchedulerMonthlyDlg(nullptr); }, IDC_MONTHLY_MONTHS},
        {"monthly every", [] { return new CSchedulerMonthlyDlg(nullptr); }, IDC_MONTHLY_EVERY_MONTHS},
        {"full backups", [] { return new COptionBackupDlg(nullptr); }, IDC_FULL_BACKUP_TIMES},
        {"delete days", [] { return new COptionBackupFileDlg(nullptr); }, IDC_DELETE_DAYS},
        {"delete count", [] { return new COptionBackupFileDlg(nullptr); }, IDC_DELETE_COUNT},
        {"dump net buffer", [] { return new COptionMysqlAdvDlg(nullptr); }, 2452},
        {"dump packet", [] { return new COptionMysqlAdvDlg(nullptr); }, 2455},
        {"dump rows", [] { return new COptionMysqlAdvDlg(nullptr); }, 2197},
        {"restore net buffer", [] { return new COptionRestoreAdvDlg(nullptr); }, 2452},
        {"restore packet", [] { return new COptionRestoreAdvDlg(nullptr); }, 2455},
        {"occurrences", [] { return new CTaskPageDialog(nullptr, task_page::kTemplateScheduler, SchedulerTask()); },
         task_page::IDC_OCCURRENCES},
    };
}

// The up-down control draws "-" in its left half and "+" in its right half.
void ClickButton(const wxSpinButton& upDown, bool plus) {
    const wxRect area = upDown.GetScreenRect();
    const int x = plus ? area.GetRight() - area.GetWidth() / 4 : area.GetLeft() + area.GetWidth() / 4;
    tw::test::ClickAt(wxPoint(x, area.GetTop() + area.GetHeight() / 2));
}

class NumberFieldWindow : public testing::TestWithParam<NumberField> {};

TEST_P(NumberFieldWindow, ButtonsAndFieldAreOneValue) {
    ASSERT_TRUE(tw::test::LoadProgramUiTexts());
    const NumberField& field = GetParam();
    wxDialog* dialog = field.Open();
    dialog->Move(40, 40);
    dialog->Show();
    dialog->Raise();
    ASSERT_TRUE(PumpUntil([dialog] { return dialog->IsShownOnScreen(); }));
    Settle();
    auto* edit = dynamic_cast<CVexaLimitNumberEdit*>(dialog->FindWindow(field.Id));
    ASSERT_NE(edit, nullptr) << field.Window;
    wxSpinButton* upDown = edit->GetUpDown();
    ASSERT_NE(upDown, nullptr) << field.Window;
    // The field's rule may leave it off until a box is ticked: the buttons follow the field.
    edit->Enable();
    dialog->UpdateWindowUI(wxUPDATE_UI_RECURSE);
    ASSERT_TRUE(upDown->IsEnabled());

    // The value as the dialog writes it from its record.
    edit->ChangeValue("41");
    ClickButton(*upDown, true);
    ASSERT_TRUE(PumpUntil([edit] { return edit->GetValue() == "42"; })) << field.Window << ": " << edit->GetValue();
    ClickButton(*upDown, false);
    ClickButton(*upDown, false);
    ASSERT_TRUE(PumpUntil([edit] { return edit->GetValue() == "40"; })) << field.Window << ": " << edit->GetValue();
    EXPECT_NE(wxWindow::FindFocus(), upDown) << field.Window;

    // Keys reach the field: letters are refused, digits and the arrow keys taken.
    edit->SetFocus();
    ASSERT_TRUE(PumpUntil([edit] { return edit->HasFocus(); })) << field.Window;
    edit->SetInsertionPointEnd();
    wxUIActionSimulator input;
    input.Text("x5");
    ASSERT_TRUE(PumpUntil([edit] { return edit->GetValue() == "405"; })) << field.Window << ": " << edit->GetValue();
    input.Char(WXK_UP);
    ASSERT_TRUE(PumpUntil([edit] { return edit->GetValue() == "406"; })) << field.Window << ": " << edit->GetValue();
    EXPECT_EQ(upDown->GetValue(), 406) << field.Window;
    dialog->Destroy();
    Settle();
}

INSTANTIATE_TEST_SUITE_P(EveryField, NumberFieldWindow, testing::ValuesIn(AllNumberFields()),
                         [](const testing::TestParamInfo<NumberField>& info) {
                             std::string name = info.param.Window;
                             for (char& c : name) c = std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                             return name;
                         });

// At text scale 2 a field keeps its text whole: a number field, a field beside a "..." button
// (both keep their own height beside their helper) and a plain field are as tall as a line of
// their text and its margins.
TEST(TextFieldsWindow, FieldsFollowTheTextScale) {
    ASSERT_TRUE(tw::test::LoadProgramUiTexts());
    const tw::test::DesktopTextScale large(2.0);
    const struct {
        const char* what;
        std::function<wxDialog*()> open;
        int id;
    } fields[] = {
        {"ftp port", [] { return new COptionFtpDlg(nullptr); }, IDC_PORT},
        {"ftp key", [] { return new COptionFtpDlg(nullptr); }, IDC_PRIVATE_KEY},
        {"ftp host", [] { return new COptionFtpDlg(nullptr); }, IDC_FTP_HOST},
        {"general sleep", [] { return new COptionGeneralDlg(nullptr); }, IDC_SLEEP},
    };
    for (const auto& field : fields) {
        SCOPED_TRACE(field.what);
        wxDialog* dialog = field.open();
        dialog->Show();
        ASSERT_TRUE(PumpUntil([dialog] { return dialog->IsShownOnScreen(); }));
        wxWindow* edit = dialog->FindWindow(field.id);
        ASSERT_NE(edit, nullptr);
        EXPECT_GE(edit->GetSize().y, edit->GetCharHeight() + 8) << "its text stands cut";
        dialog->Destroy();
        Settle();
    }
}

}  // namespace number_fields_window_test
