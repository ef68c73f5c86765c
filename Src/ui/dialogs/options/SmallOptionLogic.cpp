/*
 * Holds three small option pages. The data folder page checks the typed folder and stores the text
 * as typed. The task logs page binds a three-button group and checks only the number of the chosen
 * rule. The work-for page remembers the choice at opening so Ok can tell whether it changed.
 * CurrentUserName looks up the effective user's account name.
 */
#include "ui/dialogs/options/SmallOptionLogic.h"

#include <pwd.h>
#include <unistd.h>

#include <vector>

#include "platform/TextCodec.h"
#include "res/templates/OptionDialogIds.h"
#include "stores/DataFolder.h"
#include "ui/dialogs/options/DataFolderCheck.h"

void COptionDataFolderLogic::Load() { impl_.BindString(IDC_DATA_FOLDER, Folder); }

TCheckResult COptionDataFolderLogic::Ok() {
    // Reads the control rather than Folder, because the bound value is saved only after the check.
    if (auto failed = CheckDataFolder(impl_.Owner().GetText(IDC_DATA_FOLDER), IDC_DATA_FOLDER)) return failed;
    impl_.SaveBoundValues();
    return std::nullopt;
}

void COptionDataFolderLogic::Reset() {
    QueryMyDocumentsPath(Folder);
    // Bound again so the control shows the new path.
    impl_.BindString(IDC_DATA_FOLDER, Folder);
}

void COptionTaskLogsLogic::Load() {
    impl_.AddButtonGroup({IDC_LOGS_UNLIMITED, IDC_LOGS_BY_DAYS, IDC_LOGS_BY_COUNT, kEndOfIds});
    impl_.BindInt(IDC_LOGS_UNLIMITED, DeleteLogMethod);
    impl_.BindInt(IDC_LOGS_DAYS, DeleteLogNumberByDays);
    impl_.BindInt(IDC_LOGS_COUNT, DeleteLogNumberByTimes);
    impl_.AddDependant(IDC_LOGS_BY_DAYS, IDC_LOGS_DAYS);
    impl_.AddDependant(IDC_LOGS_BY_COUNT, IDC_LOGS_COUNT);
}

TCheckResult COptionTaskLogsLogic::Ok() {
    const CFormView& view = impl_.Owner();
    if (view.GetCheck(IDC_LOGS_BY_DAYS) == kChecked) {
        if (auto failed = RequireNumberInRange(view, IDC_LOGS_DAYS, L"Expired days", 1, 99999)) return failed;
    }
    if (view.GetCheck(IDC_LOGS_BY_COUNT) == kChecked) {
        if (auto failed = RequireNumberInRange(view, IDC_LOGS_COUNT, L"Log Numbers", 1, 99999)) return failed;
    }
    impl_.SaveBoundValues();
    return std::nullopt;
}

void COptionTaskLogsLogic::Reset() {
    DeleteLogMethod = 0;
    DeleteLogNumberByTimes = 30;
    DeleteLogNumberByDays = 30;
    // Load runs again to bind these defaults to the controls.
    Load();
}

std::wstring CurrentUserName() {
    const long suggested = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    // When sysconf reports no size (-1), a 16384-byte buffer is used.
    std::vector<char> buffer(suggested > 0 ? static_cast<std::size_t>(suggested) : 16384);
    passwd entry{};
    passwd* found = nullptr;
    // A failed lookup or a uid with no entry gives an empty name.
    if (::getpwuid_r(::geteuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || found == nullptr) return {};
    return tw::Utf8ToWide(found->pw_name);
}

void COptionWorkForLogic::Load(const std::wstring& userName) {
    impl_.Owner().SetText(IDC_WORK_FOR_ME, L"Only for me (" + userName + L")");
    // Taken before binding; Reset does not renew it, so Ok still compares against the value at
    // opening.
    atOpening_ = WorkForUser;
    impl_.AddButtonGroup({IDC_WORK_FOR_ME, IDC_WORK_FOR_ALL, kEndOfIds});
    impl_.BindInt(IDC_WORK_FOR_ME, WorkForUser);
}

bool COptionWorkForLogic::Ok() {
    impl_.SaveBoundValues();
    // Example: opened at 0 and saved as 1, this returns true.
    return WorkForUser != atOpening_;
}

void COptionWorkForLogic::Reset() {
    WorkForUser = 0;
    impl_.BindInt(IDC_WORK_FOR_ME, WorkForUser);
}
