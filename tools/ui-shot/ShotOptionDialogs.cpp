// The option, mail, compression and schedule dialogs with values a user would have set.
#include "ShotWindows.h"

#include "res/templates/OptionDialogIds.h"
#include "ui/dialogs/pages/OptionDialogs.h"
#include "ui/dialogs/schedule/ScheduleDialogs.h"

// Returns a dialog for each option, scheduler and related template id it knows, with sample values
// written into its Logic before return, and nullptr for any other id so the caller can go on to
// its other factories.
wxTopLevelWindow* CreateOptionDialogForShot(int id) {
    switch (id) {
        case IDD_OPTION_GENERAL: {
            auto* dialog = new COptionGeneralDlg(nullptr);
            // Values are written after construction and before the caller shows the window;
            // nothing is shown here.
            dialog->Logic.Options.Username = L"admin";
            dialog->Logic.Options.Key = 0x74;  // Ctrl+Shift+F5
            dialog->Logic.Options.CombinationKey = 3;
            return dialog;
        }
        case IDD_OPTION_DATA_FOLDER: {
            auto* dialog = new COptionDataFolderDlg(nullptr);
            dialog->Logic.Folder = L"/home/ann/Documents/Tarnwell/";
            return dialog;
        }
        case IDD_OPTION_TASK_LOGS: {
            auto* dialog = new COptionTaskLogsDlg(nullptr);
            // Only this one value is changed; the rest of the logic stays as the constructor left
            // it.
            dialog->Logic.DeleteLogMethod = 1;
            return dialog;
        }
        case IDD_OPTION_WORK_FOR:
            // Dialogs returned straight from their constructor get no sample values from this
            // function.
            return new COptionWorkForDlg(nullptr);
        case IDD_OPTION_SMTP: {
            auto* dialog = new COptionSmtpDlg(nullptr);
            dialog->Logic.UseSMTP = 1;
            dialog->Logic.EmailErrorReport = 1;
            dialog->Logic.SMTP.Host = L"smtp.example.com";
            dialog->Logic.SMTP.Port = 587;
            dialog->Logic.SMTP.AuthenticationMethod = 1;
            dialog->Logic.SMTP.Username = L"backup";
            dialog->Logic.SMTP.UseSSLEncode = 1;
            dialog->Logic.Email.FromAddress = L"backup@example.com";
            // ToList holds name and address pairs; two are given so the list has more than one
            // row.
            dialog->Logic.Email.ToList = {{L"ann", L"ann@example.com"}, {L"ops", L"ops@example.com"}};
            dialog->Logic.Email.Subject = L"Backup failed";
            return dialog;
        }
        case IDD_OPTION_COMPRESSION: {
            auto* dialog = new COptionCompressionDlg(nullptr);
            dialog->Logic.Compress.UseEncrypt = 1;
            dialog->Logic.Compress.EncryptMethod = 4;
            dialog->Logic.Compress.Strength = 256;
            return dialog;
        }
        case IDD_SCHEDULER_MINUTELY:
            return new CSchedulerMinutelyDlg(nullptr);
        case IDD_SCHEDULER_DAILY:
            return new CSchdulerDailyDlg(nullptr);
        case IDD_SCHEDULER_WEEKLY: {
            auto* dialog = new CSchedulerWeeklyDlg(nullptr);
            dialog->Logic.Data.WeekWhatDayOfWeek = 0x22;
            return dialog;
        }
        case IDD_SCHEDULER_MONTHLY: {
            auto* dialog = new CSchedulerMonthlyDlg(nullptr);
            dialog->Logic.Data.MonthlyDayOfMonth32 = 0x40000001;
            return dialog;
        }
        case IDD_OPTION_MYSQL_ADV:
            return new COptionMysqlAdvDlg(nullptr);
        case IDD_OPTION_RESTORE_ADV:
            return new COptionRestoreAdvDlg(nullptr);
        case IDD_OPTION_BACKUP:
            return new COptionBackupDlg(nullptr);
        case IDD_OPTION_BACKUP_FILE:
            return new COptionBackupFileDlg(nullptr);
        case IDD_ENTER_DATABASE:
            return new CEnterDatabaseDlg(nullptr);
        case IDD_BACKUP_TABLESPACES: {
            auto* dialog = new CBackupTablespacesDlg(nullptr);
            dialog->Logic.BackupWording = 0;
            return dialog;
        }
        default:
            // Any other id, unknown ones included, gives nullptr rather than a default dialog.
            return nullptr;
    }
}
