// The global option dialogs, the mail settings and the compression settings. The opener fills
// the logic's record, runs the dialog modally and takes the record back on wxID_OK.
#pragma once

#include <memory>

#include "ui/controls/widgets/HotKeyCtrl.h"
#include "ui/dialogs/options/AdvancedSettingsLogic.h"
#include "ui/dialogs/options/CompressionLogic.h"
#include "ui/dialogs/options/GeneralOptionsLogic.h"
#include "ui/dialogs/options/LogicDialog.h"
#include "ui/dialogs/options/OptionDialog.h"
#include "ui/dialogs/options/SmallOptionLogic.h"
#include "ui/dialogs/options/SmtpLogic.h"
#include "ui/dialogs/pages/TaskOptionLogic.h"

// Its logic and the Logic member come from the CLogicDialog template; this dialog adds a hot-key
// wrapper.
class COptionGeneralDlg : public CLogicDialog<COptionGeneralLogic> {
public:
    explicit COptionGeneralDlg(wxWindow* parent);

protected:
    void OnInitDialog() override;

private:
    // Owned wrapper around the hot-key text edit; created in OnInitDialog only when that edit
    // exists.
    std::unique_ptr<CHotKeyCtrl> hotKey_;
};

class COptionDataFolderDlg : public CLogicDialog<COptionDataFolderLogic> {
public:
    explicit COptionDataFolderDlg(wxWindow* parent);

private:
    void OnBrowse();
};

class COptionTaskLogsDlg : public CLogicDialog<COptionTaskLogsLogic> {
public:
    explicit COptionTaskLogsDlg(wxWindow* parent);
};

// Unlike the other dialogs, this one derives from COptionDialog, and its Logic is built from the
// dialog itself and loaded in OnInitDialog with the user name.
class COptionWorkForDlg : public COptionDialog {
public:
    explicit COptionWorkForDlg(wxWindow* parent);
    COptionWorkForLogic Logic;

protected:
    void OnInitDialog() override;
    // Shows the restart notice when the logic's Ok() returns true, then closes through the base.
    void OnOK() override;
};

// The opener sets GlobalMode and the records on Logic before ShowModal; the proxy button edits
// Logic.SMTP.
class COptionSmtpDlg : public CLogicDialog<COptionSmtpLogic> {
public:
    explicit COptionSmtpDlg(wxWindow* parent);
};

// Reapplies the format rule whenever the format combo box changes.
class COptionCompressionDlg : public CLogicDialog<COptionCompressionLogic> {
public:
    explicit COptionCompressionDlg(wxWindow* parent);
};

class COptionMysqlAdvDlg : public CLogicDialog<COptionMysqlAdvLogic> {
public:
    explicit COptionMysqlAdvDlg(wxWindow* parent);
};

class COptionRestoreAdvDlg : public CLogicDialog<COptionRestoreAdvLogic> {
public:
    explicit COptionRestoreAdvDlg(wxWindow* parent);
};

class COptionBackupDlg : public CLogicDialog<COptionBackupLogic> {
public:
    explicit COptionBackupDlg(wxWindow* parent);
};

class COptionBackupFileDlg : public CLogicDialog<COptionBackupFileLogic> {
public:
    explicit COptionBackupFileDlg(wxWindow* parent);
};

class CEnterDatabaseDlg : public CLogicDialog<CEnterDatabaseLogic> {
public:
    explicit CEnterDatabaseDlg(wxWindow* parent);

protected:
    // Moves focus to the database-name edit after the base initialisation.
    void OnInitDialog() override;
};

class CBackupTablespacesDlg : public CLogicDialog<CBackupTablespacesLogic> {
public:
    explicit CBackupTablespacesDlg(wxWindow* parent);
};
