// The four schedule dialogs. The opener copies the task's schedule into the logic, runs the
// dialog modally and takes the copy back only on wxID_OK.
#pragma once

#include "ui/controls/VexaCustomDialog.h"
#include "ui/dialogs/OptionDialog.h"
#include "ui/dialogs/ScheduleDialogLogic.h"

template <class TLogic>
class CScheduleDialog : public COptionDialog {
public:
    CScheduleDialog(const TDialogTemplate& dialog, wxWindow* parent) : COptionDialog(dialog, parent), Logic(*this) {}
    TLogic Logic;

protected:
    void OnInitDialog() override {
        COptionDialog::OnInitDialog();
        Logic.Load();
    }
    void OnOK() override {
        if (Passed(Logic.Ok())) COptionDialog::OnOK();
    }
};

class CSchedulerMinutelyDlg : public CScheduleDialog<CSchedulerMinutelyLogic> {
public:
    explicit CSchedulerMinutelyDlg(wxWindow* parent);
};

class CSchdulerDailyDlg : public CScheduleDialog<CSchedulerDailyLogic> {
public:
    explicit CSchdulerDailyDlg(wxWindow* parent);
};

class CSchedulerWeeklyDlg : public CScheduleDialog<CSchedulerWeeklyLogic> {
public:
    explicit CSchedulerWeeklyDlg(wxWindow* parent);
};

class CSchedulerMonthlyDlg : public CScheduleDialog<CSchedulerMonthlyLogic> {
public:
    explicit CSchedulerMonthlyDlg(wxWindow* parent);
};
