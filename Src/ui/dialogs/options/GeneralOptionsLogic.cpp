/*
 * Drives the general options page. Bind packs the two hot-key bytes into one word and puts a
 * placeholder in the password edit when a hash is stored. Ok unpacks the word, runs the checks in
 * order, saves the bound values and hashes a newly typed password. Reset restores a fresh record's
 * defaults field by field and binds again.
 */
#include "ui/dialogs/options/GeneralOptionsLogic.h"

#include "res/templates/ConnectionDialogIds.h"
#include "res/templates/OptionDialogIds.h"
#include "stores/LoginPassword.h"

const std::wstring COptionGeneralLogic::kKeptPassword(8, L'\x01');

void COptionGeneralLogic::Load() {
    CFormView& view = impl_.Owner();
    for (const wchar_t* item : {L"Mon, Jan 1, Year", L"Mon, 1 Jan, Year", L"Mon, YYYY-MM-DD"})
        view.AppendItem(IDC_DATE_FORMAT, item);
    for (const wchar_t* item : {L"20:00:00", L"08:00:00 PM"}) view.AppendItem(IDC_TIME_FORMAT, item);
    Bind();
}

void COptionGeneralLogic::Bind() {
    // Example: CombinationKey 0x02 and Key 0x41 give 0x0241; anything above a byte in either is
    // cut off.
    HotKeyWord = (Options.CombinationKey & 0xFF) * 256 + (Options.Key & 0xFF);
    // With no stored password the edit starts empty; with a stored hash the edit shows the
    // placeholder, never the hash.
    passwordText_ = Options.Password.empty() ? std::wstring() : kKeptPassword;
    impl_.BindInt(IDC_DATE_FORMAT, Options.DataFormat);
    impl_.BindInt(IDC_TIME_FORMAT, Options.TimeFormat);
    impl_.BindString(IDC_USERNAME, Options.Username);
    impl_.BindString(IDC_PASSWORD, passwordText_);
    impl_.BindInt(IDC_BUFFER_MODE, Options.UseBufferMode);
    impl_.BindInt(IDC_BUFFER_RECORDS, Options.HowmanyRecordsInBuffer);
    impl_.BindInt(IDC_SLEEP, Options.Delay);
    impl_.BindInt(IDC_FILE_BUFFER, Options.FileBuffSize);
    impl_.BindInt(IDC_AUTO_STARTUP, Options.AutoStartup);
    impl_.BindInt(IDC_NO_SHUTDOWN, Options.ShutdownWithRunning);
    impl_.BindInt(IDC_USE_PERCENTAGE, Options.UsePercentage);
    impl_.AddDependant(IDC_BUFFER_MODE, IDC_BUFFER_RECORDS);
}

TCheckResult COptionGeneralLogic::Ok() {
    const CFormView& view = impl_.Owner();
    // The reverse of Bind: 0x0241 gives Key 0x41 and CombinationKey 0x02.
    Options.Key = HotKeyWord & 0xFF;
    Options.CombinationKey = (HotKeyWord >> 8) & 0xFF;
    if (auto failed = RequireSelection(view, IDC_DATE_FORMAT, L"date format")) return failed;
    if (auto failed = RequireSelection(view, IDC_TIME_FORMAT, L"time format")) return failed;
    if (auto failed = RequireNumberInRange(view, IDC_SLEEP, L"Sleep time", 0, 99999)) return failed;
    // The record count is required only while buffer mode is checked.
    if (view.GetCheck(IDC_BUFFER_MODE) == kChecked) {
        if (auto failed = RequireNumberInRange(view, IDC_BUFFER_RECORDS, L"Buffer Mode", 1, 99999)) return failed;
    }
    // The upper bound 2147483646 sits one below the value ReadDecimalDigits clamps to, so an
    // overlong number is refused.
    if (auto failed = RequireNumberInRange(view, IDC_FILE_BUFFER, L"File Buffer bytes", 1, 2147483646)) return failed;
    impl_.SaveBoundValues();
    // The stored hash stays while the edit is untouched; anything typed is hashed.
    if (passwordText_ != kKeptPassword) SetLoginPassword(Options, passwordText_);
    return std::nullopt;
}

void COptionGeneralLogic::Reset() {
    // Kept across the reset; the other fields are copied from a default TOptions one by one, so
    // any field not listed here keeps its value.
    const int usePercentage = Options.UsePercentage;
    const TOptions defaults;
    Options.Username = defaults.Username;
    Options.Password = defaults.Password;
    Options.DataFormat = defaults.DataFormat;
    Options.TimeFormat = defaults.TimeFormat;
    Options.Key = defaults.Key;
    Options.CombinationKey = defaults.CombinationKey;
    Options.UseBufferMode = defaults.UseBufferMode;
    Options.HowmanyRecordsInBuffer = defaults.HowmanyRecordsInBuffer;
    Options.ShutdownWithRunning = defaults.ShutdownWithRunning;
    Options.AutoStartup = defaults.AutoStartup;
    Options.Delay = defaults.Delay;
    Options.FileBuffSize = defaults.FileBuffSize;
    Options.UsePercentage = usePercentage;
    Bind();
}
