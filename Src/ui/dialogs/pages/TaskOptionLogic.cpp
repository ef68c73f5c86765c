/*
 * Form logic for the task option dialogs. Load binds the record's fields to controls and sets up
 * groups and dependants. Ok checks the entered text and numbers in order, returns the first
 * failure, and saves the bound values only when every check passes. Reset, for backup files,
 * replaces the record and binds it again.
 */
#include "ui/dialogs/pages/TaskOptionLogic.h"

#include "res/templates/OptionDialogIds.h"

void COptionBackupLogic::Load() {
    impl_.AddButtonGroup({IDC_NO_FULL_BACKUPS, IDC_FULL_BACKUP_EVERY, kEndOfIds});
    impl_.BindInt(IDC_NO_FULL_BACKUPS, FullBackupMode);
    impl_.BindInt(IDC_FULL_BACKUP_TIMES, FullBackupEvery);
    impl_.AddDependant(IDC_FULL_BACKUP_EVERY, IDC_FULL_BACKUP_TIMES);
}

TCheckResult COptionBackupLogic::Ok() {
    // Values outside 1 to 999999 fail, even when the "no full backups" choice hides the number.
    if (auto failed = RequireNumberInRange(impl_.Owner(), IDC_FULL_BACKUP_TIMES,
                                           L"Incremental/Differential backups times", 1, 999999))
        return failed;
    impl_.SaveBoundValues();
    return std::nullopt;
}

void COptionBackupFileLogic::Load() {
    // The name-format choices are added once in Load, not in Bind, so a Reset does not list them
    // twice.
    for (const wchar_t* item :
         {L"%TASKNAME%_%HOST%_%DATE%_%TIME%", L"%TASKNAME%_%DATE%_%TIME%", L"%HOST%_%DATE%_%TIME%",
          L"%HOST%_%DATABASE%_%DATE%_%TIME%", L"%DATABASE%_%DATE%_%TIME%"})
        impl_.Owner().AppendItem(IDC_NAME_FORMAT, item);
    impl_.AddButtonGroup({IDC_DELETE_BY_DAYS, IDC_DELETE_BY_COUNT, kEndOfIds});
    Bind();
}

void COptionBackupFileLogic::Bind() {
    CFormView& view = impl_.Owner();
    impl_.BindInt(IDC_ONE_FILE, Files.SplitFileWith);
    // The name format is set as plain text rather than bound; Ok copies it back into the record by
    // hand.
    view.SetText(IDC_NAME_FORMAT, Files.SplitFileWithNoNameFormat);
    impl_.BindInt(IDC_NEW_FOLDER_EACH_TIME, Files.CreateNewFolderStoringFiles);
    impl_.BindInt(IDC_DELETE_BY_DAYS, Files.DeleteBackupFileByDays);
    impl_.BindInt(IDC_DELETE_DAYS, Files.DeleteBuckupFileNumberByDays);
    impl_.BindInt(IDC_DELETE_BY_COUNT, Files.DeleteBackupFileByTimes);
    impl_.BindInt(IDC_DELETE_COUNT, Files.DeleteBuckupFileNumberByTimes);
    impl_.AddDependant(IDC_DELETE_BY_DAYS, IDC_DELETE_DAYS);
    impl_.AddDependant(IDC_DELETE_BY_COUNT, IDC_DELETE_COUNT);
}

TCheckResult COptionBackupFileLogic::Ok() {
    const CFormView& view = impl_.Owner();
    if (auto failed = RequireText(view, IDC_NAME_FORMAT, L"File Name Format")) return failed;
    // A day limit is checked only when deleting by days is chosen; a disabled field may hold any
    // text.
    if (view.GetCheck(IDC_DELETE_BY_DAYS) == kChecked) {
        if (auto failed = RequireNumberInRange(view, IDC_DELETE_DAYS, L"days", 1, 99999)) return failed;
    }
    if (view.GetCheck(IDC_DELETE_BY_COUNT) == kChecked) {
        if (auto failed = RequireNumberInRange(view, IDC_DELETE_COUNT, L"full backup copies", 1, 99999)) return failed;
    }
    // The text is copied after every check passes, in the same step as the bound values.
    Files.SplitFileWithNoNameFormat = view.GetText(IDC_NAME_FORMAT);
    impl_.SaveBoundValues();
    return std::nullopt;
}

void COptionBackupFileLogic::Reset() {
    // Bind runs again so the controls show the defaults.
    Files = TBackupFilesOptions{};
    Bind();
}

void CEnterDatabaseLogic::Load() { impl_.BindString(IDC_DATABASE_NAME, DatabaseName); }

TCheckResult CEnterDatabaseLogic::Ok() {
    if (auto failed = RequireText(impl_.Owner(), IDC_DATABASE_NAME, L"Database name")) return failed;
    impl_.SaveBoundValues();
    return std::nullopt;
}

void CBackupTablespacesLogic::Load() {
    CFormView& view = impl_.Owner();
    // With wording 0 the caption and the three choices speak of restoring instead of backing up.
    if (BackupWording == 0) {
        view.SetCaption(L"Restore Tablespaces");
        view.SetText(IDC_NO_TABLESPACES, L"Don't restore any Tablespaces");
        view.SetText(IDC_ALL_TABLESPACES, L"Restore ALL of Tablespaces");
        view.SetText(IDC_SELECTED_TABLESPACES, L"Restore Tablespaces for selected databases and tables");
    }
    impl_.BindInt(IDC_NO_TABLESPACES, Choice);
}

TCheckResult CBackupTablespacesLogic::Ok() {
    // There is nothing to check: the radio choice is always one of the three.
    impl_.SaveBoundValues();
    return std::nullopt;
}
