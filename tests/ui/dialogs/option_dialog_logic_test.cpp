// The global option, mail, compression and schedule dialogs on the controls of their real
// templates, without a display: what OK refuses (message and focus, in order), what it stores,
// Reset to default and the rules between controls.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "TemplateFormView.h"
#include "core/program/ProgramGlobals.h"
#include "platform/PathText.h"
#include "res/templates/AdvancedSettingsFields.h"
#include "res/templates/ConnectionDialogIds.h"
#include "res/templates/OptionDialogIds.h"
#include "res/templates/OptionTemplates.h"
#include "stores/LoginPassword.h"
#include "stores/OptionsFile.h"
#include "support/TestSupport.h"
#include "ui/dialogs/options/AdvancedSettingsLogic.h"
#include "ui/dialogs/options/CompressionLogic.h"
#include "ui/dialogs/options/GeneralOptionsLogic.h"
#include "ui/dialogs/options/SmallOptionLogic.h"
#include "ui/dialogs/options/SmtpLogic.h"
#include "ui/dialogs/pages/TaskOptionLogic.h"
#include "ui/dialogs/schedule/ScheduleDialogLogic.h"

namespace {

// Builds the refusal every numeric field uses, e.g. Range(0, 99999, L"Sleep time", IDC_SLEEP)
// gives "Please enter a number between 0 and 99999 into Sleep time." with IDC_SLEEP as the focus.
TCheckFailure Range(int low, int high, const std::wstring& name, int focus) {
    return {L"Please enter a number between " + std::to_wstring(low) + L" and " + std::to_wstring(high) + L" into " +
                name + L".",
            focus};
}

// One OK check: change is applied to a freshly loaded form, and Ok() must give expected, nullopt
// meaning the dialog is accepted.
struct EditCase {
    const char* name;
    std::function<void(FakeFormView&)> change;
    TCheckResult expected;
};

TEST(GeneralOptions, OkChecksInOrder) {
    const std::vector<EditCase> cases{
        {"defaults pass", [](FakeFormView&) {}, std::nullopt},
        {"no date format", [](FakeFormView& v) { v[IDC_DATE_FORMAT].Selection = -1; },
         TCheckFailure{L"Please select the date format.", IDC_DATE_FORMAT}},
        {"no time format", [](FakeFormView& v) { v[IDC_TIME_FORMAT].Selection = -1; },
         TCheckFailure{L"Please select the time format.", IDC_TIME_FORMAT}},
        {"sleep 0 passes", [](FakeFormView& v) { v[IDC_SLEEP].Text = L"0"; }, std::nullopt},
        {"sleep above the range", [](FakeFormView& v) { v[IDC_SLEEP].Text = L"100000"; },
         Range(0, 99999, L"Sleep time", IDC_SLEEP)},
        {"sleep before the date format",
         [](FakeFormView& v) {
             // The bad sleep text loses to the missing time format, so the format selections are
             // checked before the sleep range.
             v[IDC_SLEEP].Text = L"x";
             v[IDC_TIME_FORMAT].Selection = -1;
         },
         TCheckFailure{L"Please select the time format.", IDC_TIME_FORMAT}},
        {"buffer unchecked is not checked", [](FakeFormView& v) { v[IDC_BUFFER_RECORDS].Text = L"0"; }, std::nullopt},
        {"buffer checked",
         [](FakeFormView& v) {
             // The record count is checked only while buffer mode is ticked; unticked, 0 passes.
             v[IDC_BUFFER_MODE].Check = 1;
             v[IDC_BUFFER_RECORDS].Text = L"0";
         },
         Range(1, 99999, L"Buffer Mode", IDC_BUFFER_RECORDS)},
        {"file buffer 0", [](FakeFormView& v) { v[IDC_FILE_BUFFER].Text = L"0"; },
         Range(1, 2147483646, L"File Buffer bytes", IDC_FILE_BUFFER)},
        {"file buffer at its top", [](FakeFormView& v) { v[IDC_FILE_BUFFER].Text = L"2147483646"; }, std::nullopt},
    };
    for (const EditCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A new form and logic per case, so each change is tried alone against the loaded
        // defaults.
        TemplateForm form(OptionGeneralTemplate());
        COptionGeneralLogic logic(form.impl);
        logic.Load();
        c.change(form.view);
        EXPECT_EQ(logic.Ok(), c.expected);
    }
}

TEST(GeneralOptions, HotKeyPasswordAndReset) {
    TemplateForm form(OptionGeneralTemplate());
    COptionGeneralLogic logic(form.impl);
    logic.Options.UsePercentage = 1;
    logic.Options.Username = L"admin";
    SetLoginPassword(logic.Options, L"old secret");
    const std::wstring oldHash = logic.Options.Password;
    logic.Load();
    // The hot key word holds the combination in the high byte and the key in the low one: 6 * 256
    // + 77 is CombinationKey 6 and Key 77, the pair Reset brings back below.
    EXPECT_EQ(logic.HotKeyWord, 6 * 256 + 77);
    // The stored hash is never shown; untouched, it is kept.
    EXPECT_EQ(form.view[IDC_PASSWORD].Text.find(L"pbkdf2"), std::wstring::npos);
    EXPECT_NE(form.view[IDC_PASSWORD].Text, L"");
    ASSERT_EQ(logic.Ok(), std::nullopt);
    EXPECT_EQ(logic.Options.Password, oldHash);

    // Ctrl+Shift+F5 and a typed password.
    logic.HotKeyWord = 3 * 256 + 0x74;
    // A typed password is stored as a new hash, and afterwards only the new text opens the login.
    form.view[IDC_PASSWORD].Text = L"new secret";
    ASSERT_EQ(logic.Ok(), std::nullopt);
    // 3 * 256 + 0x74 splits into Key 0x74 and CombinationKey 3.
    EXPECT_EQ(logic.Options.Key, 0x74);
    EXPECT_EQ(logic.Options.CombinationKey, 3);
    EXPECT_TRUE(tw::IsHashedLoginPassword(logic.Options.Password));
    EXPECT_TRUE(tw::LoginMatches(logic.Options, L"admin", L"new secret"));
    EXPECT_FALSE(tw::LoginMatches(logic.Options, L"admin", L"old secret"));
    // What options.dat keeps is the hash, and it still opens the login after a reload.
    tw::test::TempDir temp;
    const std::wstring file = tw::PathToWide(temp.path() / "options.dat");
    const std::wstring savedDataFolder = g_DataFolder;
    // SaveOptions runs with g_DataFolder pointed at the temp folder, and the global is restored
    // before the assertion, so a failed save still leaves it as it was.
    g_DataFolder = tw::PathToWide(temp.path()) + L"/";
    const int saved = SaveOptions(file, logic.Options);
    g_DataFolder = savedDataFolder;
    ASSERT_EQ(saved, 0);
    TOptions reread;
    ASSERT_EQ(tw::LoadOptionsInto(file, reread), 0);
    EXPECT_TRUE(tw::IsHashedLoginPassword(reread.Password));
    EXPECT_TRUE(tw::LoginMatches(reread, L"admin", L"new secret"));
    // The raw bytes of the file must not hold the typed password anywhere.
    EXPECT_EQ(tw::test::ReadFileBytes(temp.path() / "options.dat").find("new secret"), std::string::npos);

    form.view[IDC_SLEEP].Text = L"50";
    // Reset empties the login and sets the sleep to 0, while the percentage box stays ticked;
    // after OK the stored password is empty rather than a hash.
    logic.Reset();
    EXPECT_EQ(form.view[IDC_USERNAME].Text, L"");
    EXPECT_EQ(form.view[IDC_PASSWORD].Text, L"");
    EXPECT_EQ(form.view[IDC_SLEEP].Text, L"0");
    EXPECT_EQ(form.view[IDC_USE_PERCENTAGE].Check, 1);
    ASSERT_EQ(logic.Ok(), std::nullopt);
    EXPECT_EQ(logic.Options.Password, L"");
    EXPECT_EQ(logic.Options.Username, L"");
    EXPECT_EQ(logic.Options.Key, 77);
    EXPECT_EQ(logic.Options.CombinationKey, 6);
    EXPECT_EQ(logic.Options.UsePercentage, 1);
}

TEST(DataFolderOption, StoredAsTypedAndResetToDocuments) {
    tw::test::TempDir temp;
    TemplateForm form(OptionDataFolderTemplate());
    COptionDataFolderLogic logic(form.impl);
    logic.Load();
    // The path ends in "/" and neither x nor y exists yet.
    const std::wstring typed = tw::PathToWide(temp.path() / "x" / "y") + L"/";
    form.view[IDC_DATA_FOLDER].Text = typed;
    ASSERT_EQ(logic.Ok(), std::nullopt);
    // Folder keeps the trailing slash as typed, and OK has created both levels.
    EXPECT_EQ(logic.Folder, typed);
    EXPECT_TRUE(std::filesystem::is_directory(temp.path() / "x" / "y"));
    logic.Reset();
    // Only a non-empty default is checked, not its value.
    EXPECT_FALSE(form.view[IDC_DATA_FOLDER].Text.empty());
}

TEST(TaskLogsOption, OnlyTheChosenRuleIsCheckedAndResetGivesDefaults) {
    TemplateForm form(OptionTaskLogsTemplate());
    COptionTaskLogsLogic logic(form.impl);
    // Method 1 selects the by-days rule, as the enabled days field shows after Load.
    logic.DeleteLogMethod = 1;
    logic.DeleteLogNumberByDays = 7;
    logic.DeleteLogNumberByTimes = 5;
    logic.Load();
    EXPECT_TRUE(form.view[IDC_LOGS_DAYS].Enabled);
    EXPECT_FALSE(form.view[IDC_LOGS_COUNT].Enabled);
    form.view[IDC_LOGS_COUNT].Text = L"0";  // not the chosen rule: not checked, still stored
    form.view[IDC_LOGS_DAYS].Text = L"0";
    EXPECT_EQ(logic.Ok(), Range(1, 99999, L"Expired days", IDC_LOGS_DAYS));
    form.view[IDC_LOGS_DAYS].Text = L"9";
    ASSERT_EQ(logic.Ok(), std::nullopt);
    EXPECT_EQ(logic.DeleteLogNumberByDays, 9);
    // The count of the rule not chosen is stored as typed, 0, though it would fail its own range.
    EXPECT_EQ(logic.DeleteLogNumberByTimes, 0);

    // Clicking the count rule swaps which field is enabled, and the count field's 0 is now
    // refused.
    form.Click(IDC_LOGS_BY_COUNT);
    EXPECT_TRUE(form.view[IDC_LOGS_COUNT].Enabled);
    EXPECT_FALSE(form.view[IDC_LOGS_DAYS].Enabled);
    EXPECT_EQ(logic.Ok(), Range(1, 99999, L"Log Numbers", IDC_LOGS_COUNT));

    // Reset gives method 0 with both numbers at 30.
    logic.Reset();
    ASSERT_EQ(logic.Ok(), std::nullopt);
    EXPECT_EQ(logic.DeleteLogMethod, 0);
    EXPECT_EQ(logic.DeleteLogNumberByDays, 30);
    EXPECT_EQ(logic.DeleteLogNumberByTimes, 30);
}

TEST(WorkForOption, RestartNoticeOnlyOnAChange) {
    // Each click starts from a fresh form; Ok returns true only for the all-users click, since the
    // loaded choice is "only for me" and clicking it again changes nothing.
    for (const int clicked : {IDC_WORK_FOR_ME, IDC_WORK_FOR_ALL}) {
        TemplateForm form(OptionWorkForTemplate());
        COptionWorkForLogic logic(form.impl);
        logic.Load(L"ann");
        // The name given to Load appears in the label in parentheses.
        EXPECT_EQ(form.view[IDC_WORK_FOR_ME].Text, L"Only for me (ann)");
        form.Click(clicked);
        EXPECT_EQ(logic.Ok(), clicked == IDC_WORK_FOR_ALL);
        EXPECT_EQ(logic.WorkForUser, clicked == IDC_WORK_FOR_ALL ? 1 : 0);
    }
    EXPECT_FALSE(CurrentUserName().empty());
}

// Mail settings typed in, as a user fills the dialog.
void TypeMail(FakeFormView& v) {
    v[IDC_SMTP_ENABLE].Check = 1;
    v[IDC_SMTP_SERVER].Text = L"smtp.example.com";
    v[IDC_PORT].Text = L"587";
    v[IDC_MAIL_FROM].Text = L"backup@example.com";
    v[IDC_MAIL_TO].Text = L"ann@example.com; bob@example.org";
    // The blanks around the CC address are trimmed by OK, which also adds the closing ";".
    v[IDC_MAIL_CC].Text = L"  carol@example.net ";
}

TEST(SmtpOptions, OkChecksInOrder) {
    // A line break after a ";" in To gets the same refusal as any malformed list.
    const TCheckFailure badTo{
        L"Please enter one or more valid email addresses into To field , separated by semicolons ( \";\").",
        IDC_MAIL_TO};
    const std::vector<EditCase> cases{
        {"typed settings pass", [](FakeFormView&) {}, std::nullopt},
        {"no server", [](FakeFormView& v) { v[IDC_SMTP_SERVER].Text = L""; },
         TCheckFailure{L"Please enter the SMTP Server.", IDC_SMTP_SERVER}},
        {"port 0", [](FakeFormView& v) { v[IDC_PORT].Text = L"0"; }, Range(1, 65535, L"SMTP Port", IDC_PORT)},
        {"authentication without a user", [](FakeFormView& v) { v[IDC_SMTP_AUTH].Check = 1; },
         TCheckFailure{L"Please enter the Username.", IDC_USERNAME}},
        {"proxy without settings", [](FakeFormView& v) { v[IDC_USE_PROXY].Check = 1; },
         TCheckFailure{L"Please set the Options if you want to Use Proxy Server.", IDC_PROXY_OPTIONS}},
        {"no sender", [](FakeFormView& v) { v[IDC_MAIL_FROM].Text = L""; },
         TCheckFailure{L"Please enter the From.", IDC_MAIL_FROM}},
        {"two senders", [](FakeFormView& v) { v[IDC_MAIL_FROM].Text = L"a@example.com;b@example.com"; },
         TCheckFailure{L"Please enter a valid email addresse into From field .", IDC_MAIL_FROM}},
        {"no recipient", [](FakeFormView& v) { v[IDC_MAIL_TO].Text = L""; },
         TCheckFailure{L"Please enter the To.", IDC_MAIL_TO}},
        {"a header smuggled into To", [](FakeFormView& v) { v[IDC_MAIL_TO].Text = L"ann@example.com; \r\nX: y"; },
         badTo},
        {"bad BCC", [](FakeFormView& v) { v[IDC_MAIL_BCC].Text = L"x@y"; },
         TCheckFailure{
             L"Please enter one or more valid email addresses into BCC field , separated by semicolons ( \";\").",
             IDC_MAIL_BCC}},
        {"disabled: nothing is checked",
         [](FakeFormView& v) {
             // With SMTP off, OK checks none of the fields, so even an empty server passes.
             v[IDC_SMTP_ENABLE].Check = 0;
             v[IDC_SMTP_SERVER].Text = L"";
         },
         std::nullopt},
    };
    for (const EditCase& c : cases) {
        SCOPED_TRACE(c.name);
        TemplateForm form(OptionSmtpTemplate());
        COptionSmtpLogic logic(form.impl);
        logic.Load();
        // TypeMail fills valid settings before the change, so each case's change is the only thing
        // wrong.
        TypeMail(form.view);
        c.change(form.view);
        EXPECT_EQ(logic.Ok(), c.expected);
    }
}

TEST(SmtpOptions, StoresRecipientsAndReportBits) {
    TemplateForm form(OptionSmtpTemplate());
    COptionSmtpLogic logic(form.impl);
    logic.Email.ToList = {{L"old", L"old@example.com"}};
    // 2 loads as zip ticked and attach unticked; ticking attach then stores 3, so attach adds 1
    // and zip adds 2.
    logic.EmailErrorReport = 2;
    logic.Load();
    // Each loaded recipient's address is shown followed by ";".
    EXPECT_EQ(form.view[IDC_MAIL_TO].Text, L"old@example.com;");
    EXPECT_EQ(form.view[IDC_MAIL_ATTACH_LOG].Check, 0);
    EXPECT_EQ(form.view[IDC_MAIL_ZIP_LOG].Check, 1);
    TypeMail(form.view);
    form.view[IDC_MAIL_ATTACH_LOG].Check = 1;
    ASSERT_EQ(logic.Ok(), std::nullopt);
    EXPECT_EQ(logic.UseSMTP, 1);
    EXPECT_EQ(logic.EmailErrorReport, 3);
    EXPECT_EQ(logic.SMTP.Host, L"smtp.example.com");
    EXPECT_EQ(logic.SMTP.Port, 587);
    // FromName is the part of the sender before "@".
    EXPECT_EQ(logic.Email.FromName, L"backup");
    EXPECT_EQ(logic.Email.ToList,
              (std::vector<TMailRecipient>{{L"ann", L"ann@example.com"}, {L" bob", L" bob@example.org"}}));
    // OK writes the normalised CC text back into its control.
    EXPECT_EQ(form.view[IDC_MAIL_CC].Text, L"carol@example.net;");
    EXPECT_EQ(logic.Email.CCList, (std::vector<TMailRecipient>{{L"carol", L"carol@example.net"}}));
    EXPECT_TRUE(logic.Email.BCCList.empty());
}

TEST(SmtpOptions, TaskModeHidesTheGlobalBoxesAndChecksEverything) {
    TemplateForm form(OptionSmtpTemplate());
    COptionSmtpLogic logic(form.impl);
    // GlobalMode 0 is the per-task form: the enable, attach and zip boxes are hidden and the
    // fields are checked as if SMTP were on.
    logic.GlobalMode = 0;
    logic.Load();
    for (const int id : {IDC_SMTP_ENABLE, IDC_MAIL_ATTACH_LOG, IDC_MAIL_ZIP_LOG}) EXPECT_FALSE(form.view[id].Shown);
    EXPECT_EQ(logic.Ok(), (TCheckFailure{L"Please enter the SMTP Server.", IDC_SMTP_SERVER}));
    TypeMail(form.view);
    form.view[IDC_SMTP_ENABLE].Check = 0;  // hidden: it does not count
    ASSERT_EQ(logic.Ok(), std::nullopt);
    // UseSMTP is stored as 1 although the hidden enable box is unticked.
    EXPECT_EQ(logic.UseSMTP, 1);
}

TEST(CompressionOptions, FormatRuleEncryptionAndPassword) {
    TemplateForm form(OptionCompressionTemplate());
    COptionCompressionLogic logic(form.impl);
    logic.Compress.EncryptMethod = 4;
    logic.Compress.Strength = 256;
    logic.Compress.UseEncrypt = 1;
    logic.Compress.Password = L"pw";
    logic.Load();
    // Method 4 at 256 loads as encryption entry 3, the same mapping EncryptionIndexOf uses.
    EXPECT_EQ(form.view[IDC_ENCRYPTION].Selection, 3);
    EXPECT_EQ(form.view[IDC_COMPRESS_LEVEL].Selection, 6);
    ASSERT_EQ(logic.Ok(), std::nullopt);
    EXPECT_EQ(logic.Compress.EncryptMethod, 4);
    EXPECT_EQ(logic.Compress.Strength, 256);

    form.view[IDC_PASSWORD].Text = L"";
    // With encryption on, an empty password is refused.
    EXPECT_EQ(logic.Ok(), (TCheckFailure{L"Please enter the Password.", IDC_PASSWORD}));
    form.view[IDC_ENCRYPTION].Selection = 0;
    form.view[IDC_PASSWORD].Text = L"pw";
    ASSERT_EQ(logic.Ok(), std::nullopt);
    // Entry 0 stores method -1 and strength 0.
    EXPECT_EQ(logic.Compress.EncryptMethod, -1);
    EXPECT_EQ(logic.Compress.Strength, 0);

    // A changed password is typed twice alike before the task takes it.
    form.view[IDC_PASSWORD].Text = L"secret";
    form.view[IDC_CONFIRM_PASSWORD].Text = L"secrte";
    // A mismatch fails with focus on the confirm box and keeps the old password; only a matching
    // pair replaces it.
    EXPECT_EQ(logic.Ok(), (TCheckFailure{L"The two passwords are not the same.\n\nPlease type the password again "
                                         L"into Confirm Password.",
                                         IDC_CONFIRM_PASSWORD}));
    EXPECT_EQ(logic.Compress.Password, L"pw");
    form.view[IDC_CONFIRM_PASSWORD].Text = L"secret";
    ASSERT_EQ(logic.Ok(), std::nullopt);
    EXPECT_EQ(logic.Compress.Password, L"secret");

    // GZIP: no level, encryption or self-extractor, and no password asked.
    form.view[IDC_COMPRESS_FORMAT].Selection = 1;
    // ApplyFormatRule sets the enabled states from the chosen format; the test calls it after
    // changing Selection.
    logic.ApplyFormatRule();
    for (const int id : std::initializer_list<int>{IDC_COMPRESS_LEVEL, IDC_USE_ENCRYPTION, IDC_ENCRYPTION, IDC_PASSWORD,
                                                   IDC_CONFIRM_PASSWORD, IDC_SELF_EXTRACTING})
        EXPECT_FALSE(form.view[id].Enabled) << id;
    form.view[IDC_PASSWORD].Text = L"";
    // With those controls off, an empty password passes and format 1 is stored.
    ASSERT_EQ(logic.Ok(), std::nullopt);
    EXPECT_EQ(logic.Compress.CompressFormat, 1);

    form.view[IDC_COMPRESS_FORMAT].Selection = 0;
    form.view[IDC_USE_ENCRYPTION].Check = 0;
    // Back on format 0 the encryption box is enabled again, but the method list stays off while
    // that box is unticked.
    logic.ApplyFormatRule();
    EXPECT_TRUE(form.view[IDC_USE_ENCRYPTION].Enabled);
    EXPECT_FALSE(form.view[IDC_ENCRYPTION].Enabled);
}

// Schedules: the zone is fixed so that the chosen time of day has one meaning.
class ScheduleDialogs : public ::testing::Test {
private:
    // Each test gets its own zone scope, in force for the whole test and undone with the fixture.
    tw::test::ZoneScope zone_{"Europe/Berlin"};
};

TEST_F(ScheduleDialogs, MinutelyRange) {
    for (const auto& [text, passes] :
         {std::pair{L"0", false}, {L"100000", false}, {L"", false}, {L"1", true}, {L"99999", true}}) {
        TemplateForm form(SchedulerMinutelyTemplate());
        CSchedulerMinutelyLogic logic(form.impl);
        logic.Load();
        form.view[IDC_EVERY_MINUTES].Text = text;
        const TCheckResult result = logic.Ok();
        if (passes)
            EXPECT_EQ(result, std::nullopt);
        else
            EXPECT_EQ(result, Range(1, 99999, L"minute(s)", IDC_EVERY_MINUTES));
    }
}

TEST_F(ScheduleDialogs, DailyEveryThreeDaysAtAChosenTime) {
    TemplateForm form(SchedulerDailyTemplate());
    CSchedulerDailyLogic logic(form.impl);
    logic.Data.DailyHMS = 0;
    logic.Load();
    EXPECT_EQ(form.view[IDC_HOUR].Selection, 1);  // 1970-01-01 00:00 UTC is 01:00 in Berlin
    form.view[IDC_DAILY_DAYS].Text = L"3";
    form.view[IDC_KIND_OF_DAY].Selection = 4;
    // 07:05 in Berlin on the loaded day is 06:05 UTC, so the chosen time is stored as UTC on the
    // date of the loaded value.
    form.view[IDC_HOUR].Selection = 7;
    form.view[IDC_MINUTE].Selection = 5;
    ASSERT_EQ(logic.Ok(), std::nullopt);
    // DailyType 0 is the first choice, the one whose day count is enabled.
    EXPECT_EQ(logic.Data.DailyType, 0);
    EXPECT_EQ(logic.Data.DailyDays, 3);
    EXPECT_EQ(logic.Data.DailyWhatDay, 4);
    EXPECT_EQ(logic.Data.DailyHMS, tw::test::Utc(1970, 1, 1, 6, 5));

    // The second choice disables the day count and then requires a kind of day.
    form.Click(IDC_SECOND_CHOICE);
    EXPECT_FALSE(form.view[IDC_DAILY_DAYS].Enabled);
    form.view[IDC_KIND_OF_DAY].Selection = -1;
    EXPECT_EQ(logic.Ok(), (TCheckFailure{L"Please select the Every type.", IDC_KIND_OF_DAY}));
}

TEST_F(ScheduleDialogs, WeeklyMaskAndChecks) {
    TemplateForm form(SchedulerWeeklyTemplate());
    CSchedulerWeeklyLogic logic(form.impl);
    logic.Data.WeekWhatDayOfWeek = 0x01;
    logic.Load();
    // The loaded mask 0x01 shows as the Saturday box ticked.
    EXPECT_EQ(form.view[IDC_SATURDAY].Check, 1);
    form.view[IDC_SATURDAY].Check = 0;
    // With no day ticked the refusal puts focus on the Sunday box.
    EXPECT_EQ(logic.Ok(), (TCheckFailure{L"Please select at least one day.", IDC_SUNDAY}));
    form.view[IDC_MONDAY].Check = 1;
    form.view[IDC_FRIDAY].Check = 1;
    form.view[IDC_WEEKLY_WEEKS].Text = L"0";
    EXPECT_EQ(logic.Ok(), Range(1, 99999, L"week(s)", IDC_WEEKLY_WEEKS));
    form.view[IDC_WEEKLY_WEEKS].Text = L"2";
    ASSERT_EQ(logic.Ok(), std::nullopt);
    // Monday and Friday store 0x22, the mask WeekdayMask gives for boxes 1 and 5.
    EXPECT_EQ(logic.Data.WeekWhatDayOfWeek, 0x22);
    EXPECT_EQ(logic.Data.WeeklyWeeks, 2);
    form.Click(IDC_SECOND_CHOICE);
    // Under the second choice the week-of-month list must have a selection.
    form.view[IDC_WHICH_WEEK].Selection = -1;
    EXPECT_EQ(logic.Ok(), (TCheckFailure{L"Please select the which week of month.", IDC_WHICH_WEEK}));
}

TEST_F(ScheduleDialogs, MonthlyMaskAndChecks) {
    TemplateForm form(SchedulerMonthlyTemplate());
    CSchedulerMonthlyLogic logic(form.impl);
    logic.Load();
    // The loaded data has no day ticked, so OK refuses at once.
    EXPECT_EQ(logic.Ok(), (TCheckFailure{L"Please select at least one day.", IDC_FIRST_DAY_OF_MONTH}));
    form.view[IDC_FIRST_DAY_OF_MONTH].Check = 1;
    // The day boxes have consecutive IDs, so + 30 is the thirty-first day, and the two boxes store
    // bits 0 and 30.
    form.view[IDC_FIRST_DAY_OF_MONTH + 30].Check = 1;
    ASSERT_EQ(logic.Ok(), std::nullopt);
    EXPECT_EQ(logic.Data.MonthlyDayOfMonth32, 0x40000001);
    form.Click(IDC_SECOND_CHOICE);
    // The second choice disables the day boxes and enables the month count, which has the usual 1
    // to 99999 range.
    EXPECT_FALSE(form.view[IDC_FIRST_DAY_OF_MONTH + 15].Enabled);
    EXPECT_TRUE(form.view[IDC_MONTHLY_EVERY_MONTHS].Enabled);
    form.view[IDC_MONTHLY_EVERY_MONTHS].Text = L"100000";
    EXPECT_EQ(logic.Ok(), Range(1, 99999, L"The month(s)", IDC_MONTHLY_EVERY_MONTHS));
    form.view[IDC_MONTHLY_EVERY_MONTHS].Text = L"2";
    form.view[IDC_WHICH_WEEK].Selection = 4;
    form.view[IDC_KIND_OF_DAY].Selection = 2;
    ASSERT_EQ(logic.Ok(), std::nullopt);
    // MonthlyType 1 records the second choice, with week 4 and day kind 2 copied from the two
    // selections.
    EXPECT_EQ(logic.Data.MonthlyType, 1);
    EXPECT_EQ(logic.Data.MonthlyEveryMonths, 2);
    EXPECT_EQ(logic.Data.MonthlyWhatNumberWeek, 4);
    EXPECT_EQ(logic.Data.MonthlyWhatDayOfWeek, 2);
}

}  // namespace

namespace {

// Every control of the dump options changed as a user would, OK, and each field compared with
// the one the binding table names.
TEST(MysqlAdvOptions, EveryControlReachesItsField) {
    TemplateForm form(OptionMysqlAdvTemplate());
    COptionMysqlAdvLogic logic(form.impl);
    logic.Load();
    // Each control gets a value unlike its default and unlike any other field's: a flag is
    // flipped, a number becomes 100 + ID % 100 (ID 2197 gives 197), a text becomes "t" plus the ID
    // and a list takes entry 3.
    int fields = 0;
    for (const TAdvancedField& field : AdvancedSettingsFields()) {
        FakeControl& control = form.view[field.Id];
        ++fields;
        switch (field.Kind) {
            case TAdvancedKind::Flag:
                control.Check = 1 - control.Check;
                break;
            case TAdvancedKind::Number:
                control.Text = std::to_wstring(100 + field.Id % 100);
                break;
            case TAdvancedKind::Text:
                control.Text = L"t" + std::to_wstring(field.Id);
                break;
            case TAdvancedKind::List:
                control.Selection = 3;
                break;
        }
    }
    // The binding table has 52 entries; a control added to it changes this count.
    EXPECT_EQ(fields, 52);
    // Every value is turned on for the checks to pass.
    for (const int id : {2430, 2431, 2429, 2437, 2438, 2442, 2440, 2441, 2402, 2471}) form.view[id].Check = 1;
    ASSERT_EQ(logic.Ok(), std::nullopt);
    const TAdvancedSettings defaults;
    for (const TAdvancedField& field : AdvancedSettingsFields()) {
        SCOPED_TRACE(field.Id);
        switch (field.Kind) {
            case TAdvancedKind::Flag:
                // The ten boxes forced on above end at 1 whatever their default; every other flag
                // must be the inverse of its default.
                if (field.Id == 2430 || field.Id == 2431 || field.Id == 2429 || field.Id == 2437 || field.Id == 2438 ||
                    field.Id == 2442 || field.Id == 2440 || field.Id == 2441 || field.Id == 2402 || field.Id == 2471)
                    EXPECT_EQ(logic.Settings.*field.Int, 1);
                else
                    EXPECT_EQ(logic.Settings.*field.Int, 1 - defaults.*field.Int);
                break;
            case TAdvancedKind::Number:
                EXPECT_EQ(logic.Settings.*field.Int, 100 + field.Id % 100);
                break;
            case TAdvancedKind::Text:
                EXPECT_EQ(logic.Settings.*field.Text, L"t" + std::to_wstring(field.Id));
                break;
            case TAdvancedKind::List:
                EXPECT_EQ(logic.Settings.*field.Int, 3);
                break;
        }
    }
    // Reset followed by OK must give back a default-built TAdvancedSettings, field for field.
    logic.Reset();
    ASSERT_EQ(logic.Ok(), std::nullopt);
    EXPECT_EQ(logic.Settings, defaults);
}

TEST(MysqlAdvOptions, EnablePairsAndChecksInOrder) {
    struct Pair {
        int box, value;
    };
    // Each pair is a box and the value control it enables; the first ten boxes are the ones forced
    // on in the previous test.
    const Pair pairs[] = {{2402, 2197}, {2430, 2452}, {2431, 2455}, {2429, 2457}, {2437, 2464}, {2438, 2466},
                          {2442, 2468}, {2440, 2465}, {2441, 2467}, {2471, 2444}, {2448, 2451}};
    for (const Pair& pair : pairs) {
        SCOPED_TRACE(pair.value);
        TemplateForm form(OptionMysqlAdvTemplate());
        COptionMysqlAdvLogic logic(form.impl);
        logic.Load();
        // The box is unticked by setting Check, so UpdateDependants is called to bring the value
        // control in line; a Click then must enable it again.
        form.view[pair.box].Check = 0;
        form.impl.UpdateDependants(pair.box);
        EXPECT_FALSE(form.view[pair.value].Enabled);
        form.Click(pair.box);
        EXPECT_TRUE(form.view[pair.value].Enabled);
    }

    const std::vector<EditCase> cases{
        {"defaults pass", [](FakeFormView&) {}, std::nullopt},
        {"net buffer off is not checked", [](FakeFormView& v) { v[2452].Text = L"x"; }, std::nullopt},
        {"net buffer",
         [](FakeFormView& v) {
             v[2430].Check = 1;
             v[2452].Text = L"x";
         },
         Range(0, 2147483647, L"Net buffer length", 2452)},
        {"max packet",
         [](FakeFormView& v) {
             v[2431].Check = 1;
             v[2455].Text = L"";
         },
         Range(0, 2147483647, L"Max allowed packet", 2455)},
        {"where", [](FakeFormView& v) { v[2429].Check = 1; },
         TCheckFailure{L"Please enter the SELECT...FROM...WHERE.", 2457}},
        {"fields terminated", [](FakeFormView& v) { v[2464].Text = L""; },
         TCheckFailure{L"Please enter the Fields terminated by.", 2464}},
        {"fields enclosed", [](FakeFormView& v) { v[2466].Text = L""; },
         TCheckFailure{L"Please enter the Fields enclosed by.", 2466}},
        {"optionally enclosed", [](FakeFormView& v) { v[2468].Text = L""; },
         TCheckFailure{L"Please enter the Fields optionally enclosed by.", 2468}},
        {"escaped", [](FakeFormView& v) { v[2465].Text = L""; },
         TCheckFailure{L"Please enter the Fields escaped by.", 2465}},
        {"lines", [](FakeFormView& v) { v[2467].Text = L""; },
         TCheckFailure{L"Please enter the Lines terminated by.", 2467}},
        {"zero rows per insert pass", [](FakeFormView& v) { v[2197].Text = L"0"; }, std::nullopt},
        {"rows per insert", [](FakeFormView& v) { v[2197].Text = L"100000"; },
         Range(0, 99999, L"rows per INSERT statement", 2197)},
        {"compatible without a choice",
         [](FakeFormView& v) {
             // Once box 2471 is ticked, the compatible list must have a selection.
             v[2471].Check = 1;
             v[2444].Selection = -1;
         },
         TCheckFailure{L"Please select the Compatible Options.", 2444}},
        {"the first failure wins",
         [](FakeFormView& v) {
             // Both fields are empty, yet the "Fields enclosed by" refusal comes back, so 2466 is
             // checked before 2467.
             v[2467].Text = L"";
             v[2466].Text = L"";
         },
         TCheckFailure{L"Please enter the Fields enclosed by.", 2466}},
    };
    for (const EditCase& c : cases) {
        SCOPED_TRACE(c.name);
        TemplateForm form(OptionMysqlAdvTemplate());
        COptionMysqlAdvLogic logic(form.impl);
        logic.Load();
        c.change(form.view);
        EXPECT_EQ(logic.Ok(), c.expected);
    }
}

TEST(RestoreAdvOptions, BuffersCheckedWhenOnAndResetWhole) {
    TemplateForm form(OptionRestoreAdvTemplate());
    COptionRestoreAdvLogic logic(form.impl);
    // AddDropTables is changed before Load, yet Reset still restores the whole default set.
    logic.Settings.AddDropTables = 0;
    logic.Load();
    // The net buffer field starts disabled; clicking 2430 enables it and its text is then range
    // checked.
    EXPECT_FALSE(form.view[2452].Enabled);
    form.Click(2430);
    form.view[2452].Text = L"abc";
    EXPECT_EQ(logic.Ok(), Range(0, 2147483647, L"Net buffer length", 2452));
    form.view[2452].Text = L"65536";
    ASSERT_EQ(logic.Ok(), std::nullopt);
    EXPECT_EQ(logic.Settings.NetBufferLength, 65536);
    logic.Reset();
    EXPECT_EQ(logic.Settings, TAdvancedSettings{});
}

}  // namespace

namespace {

TEST(BackupOptions, NumberCheckedEvenWhenItsFieldIsOff) {
    TemplateForm form(OptionBackupTemplate());
    COptionBackupLogic logic(form.impl);
    logic.Load();
    // The default rule loads as no full backups, with the times field disabled.
    EXPECT_EQ(form.view[IDC_NO_FULL_BACKUPS].Check, 1);
    EXPECT_FALSE(form.view[IDC_FULL_BACKUP_TIMES].Enabled);
    // The disabled times field is still range checked, so its 0 is refused.
    form.view[IDC_FULL_BACKUP_TIMES].Text = L"0";
    EXPECT_EQ(logic.Ok(), Range(1, 999999, L"Incremental/Differential backups times", IDC_FULL_BACKUP_TIMES));
    form.Click(IDC_FULL_BACKUP_EVERY);
    EXPECT_TRUE(form.view[IDC_FULL_BACKUP_TIMES].Enabled);
    form.view[IDC_FULL_BACKUP_TIMES].Text = L"5";
    ASSERT_EQ(logic.Ok(), std::nullopt);
    // Clicking the every rule stores FullBackupMode 1 and the count 5.
    EXPECT_EQ(logic.FullBackupMode, 1);
    EXPECT_EQ(logic.FullBackupEvery, 5);
}

TEST(BackupFileOptions, ExclusiveDeletionRulesChecksAndWholeReset) {
    TemplateForm form(OptionBackupFileTemplate());
    COptionBackupFileLogic logic(form.impl);
    logic.Files.DataToNewPath = L"/backups/";
    logic.Files.DeleteBackupFileByDays = 1;
    logic.Load();
    // The name format box offers five entries and shows the default pattern as its text.
    EXPECT_EQ(form.view[IDC_NAME_FORMAT].Items.size(), 5u);
    EXPECT_EQ(form.view[IDC_NAME_FORMAT].Text, L"%TASKNAME%_%HOST%_%DATE%_%TIME%");
    EXPECT_TRUE(form.view[IDC_DELETE_DAYS].Enabled);
    // The deletion rules exclude each other: choosing by count unticks by days and disables its
    // field.
    form.Click(IDC_DELETE_BY_COUNT);
    EXPECT_EQ(form.view[IDC_DELETE_BY_DAYS].Check, 0);
    EXPECT_FALSE(form.view[IDC_DELETE_DAYS].Enabled);
    EXPECT_TRUE(form.view[IDC_DELETE_COUNT].Enabled);

    form.view[IDC_NAME_FORMAT].Text = L"";
    EXPECT_EQ(logic.Ok(), (TCheckFailure{L"Please enter the File Name Format.", IDC_NAME_FORMAT}));
    form.view[IDC_NAME_FORMAT].Text = L"%DATABASE%_nightly";
    form.view[IDC_DELETE_DAYS].Text = L"0";  // its rule is off: not checked
    form.view[IDC_DELETE_COUNT].Text = L"0";
    EXPECT_EQ(logic.Ok(), Range(1, 99999, L"full backup copies", IDC_DELETE_COUNT));
    form.view[IDC_DELETE_COUNT].Text = L"3";
    ASSERT_EQ(logic.Ok(), std::nullopt);
    // The name format is stored in SplitFileWithNoNameFormat, and the rule flags become 0 for days
    // and 1 for count.
    EXPECT_EQ(logic.Files.SplitFileWithNoNameFormat, L"%DATABASE%_nightly");
    EXPECT_EQ(logic.Files.DeleteBackupFileByDays, 0);
    EXPECT_EQ(logic.Files.DeleteBackupFileByTimes, 1);
    EXPECT_EQ(logic.Files.DeleteBuckupFileNumberByTimes, 3);

    logic.Reset();
    ASSERT_EQ(logic.Ok(), std::nullopt);
    // Reset undoes the loaded folder and day rule as well, giving a default-built
    // TBackupFilesOptions.
    EXPECT_EQ(logic.Files, TBackupFilesOptions{});
}

TEST(SmallDialogs, EmptyDatabaseNameRefusedAndRestoreWording) {
    TemplateForm name(EnterDatabaseTemplate());
    CEnterDatabaseLogic enter(name.impl);
    enter.Load();
    // The name field loads empty, so OK refuses at once.
    EXPECT_EQ(enter.Ok(), (TCheckFailure{L"Please enter the Database name.", IDC_DATABASE_NAME}));
    name.view[IDC_DATABASE_NAME].Text = L"shop";
    ASSERT_EQ(enter.Ok(), std::nullopt);
    EXPECT_EQ(enter.DatabaseName, L"shop");

    for (const int wording : {1, 0}) {
        TemplateForm form(BackupTablespacesTemplate());
        CBackupTablespacesLogic logic(form.impl);
        // Wording 1 gives the backup labels and leaves the caption empty; wording 0 gives the
        // restore labels and caption.
        logic.BackupWording = wording;
        logic.Choice = 2;
        logic.Load();
        // Choice 2 loads as the selected-tablespaces option; clicking the all option then stores
        // Choice 1.
        EXPECT_EQ(form.view[IDC_SELECTED_TABLESPACES].Check, 1);
        EXPECT_EQ(form.view[IDC_NO_TABLESPACES].Text,
                  wording ? L"Don't back up any Tablespaces" : L"Don't restore any Tablespaces");
        EXPECT_EQ(form.view[IDC_ALL_TABLESPACES].Text,
                  wording ? L"Back up ALL of Tablespaces" : L"Restore ALL of Tablespaces");
        EXPECT_EQ(form.view.Caption, wording ? L"" : L"Restore Tablespaces");
        form.Click(IDC_ALL_TABLESPACES);
        ASSERT_EQ(logic.Ok(), std::nullopt);
        EXPECT_EQ(logic.Choice, 1);
    }
}

}  // namespace
