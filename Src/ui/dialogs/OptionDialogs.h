// The global option dialogs, the mail settings and the compression settings. The opener fills
// the logic's record, runs the dialog modally and takes the record back on wxID_OK.
#pragma once

#include <memory>

#include "ui/controls/HotKeyCtrl.h"
#include "ui/dialogs/CompressionLogic.h"
#include "ui/dialogs/GeneralOptionsLogic.h"
#include "ui/dialogs/OptionDialog.h"
#include "ui/dialogs/SmallOptionLogic.h"
#include "ui/dialogs/SmtpLogic.h"

// Each class pairs a COptionDialog with a public logic object named Logic and overrides
// OnInitDialog and OnOK, the points where the logic loads the controls and checks them. Only the
// general dialog keeps state of its own, its hot-key control. Members are built after the base, so
// each Logic receives a fully built dialog.
class COptionGeneralDlg : public COptionDialog {
public:
    explicit COptionGeneralDlg(wxWindow* parent);
    // Takes the dialog in its constructor and reads and writes the controls through it.
    COptionGeneralLogic Logic;

protected:
    void OnInitDialog() override;
    void OnOK() override;

private:
    // Created in OnInitDialog only when the template has a text edit for the hot key; it is null
    // until then.
    std::unique_ptr<CHotKeyCtrl> hotKey_;
};

class COptionDataFolderDlg : public COptionDialog {
public:
    explicit COptionDataFolderDlg(wxWindow* parent);
    COptionDataFolderLogic Logic;

protected:
    void OnInitDialog() override;
    void OnOK() override;

private:
    // Opens a folder chooser and writes the chosen path into the data folder field.
    void OnBrowse();
};

class COptionTaskLogsDlg : public COptionDialog {
public:
    explicit COptionTaskLogsDlg(wxWindow* parent);
    COptionTaskLogsLogic Logic;

protected:
    void OnInitDialog() override;
    void OnOK() override;
};

class COptionWorkForDlg : public COptionDialog {
public:
    explicit COptionWorkForDlg(wxWindow* parent);
    COptionWorkForLogic Logic;

protected:
    void OnInitDialog() override;
    void OnOK() override;
};

class COptionSmtpDlg : public COptionDialog {
public:
    explicit COptionSmtpDlg(wxWindow* parent);
    COptionSmtpLogic Logic;

protected:
    void OnInitDialog() override;
    void OnOK() override;
};

class COptionCompressionDlg : public COptionDialog {
public:
    explicit COptionCompressionDlg(wxWindow* parent);
    COptionCompressionLogic Logic;

protected:
    void OnInitDialog() override;
    void OnOK() override;
};
