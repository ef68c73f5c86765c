// The four schedule dialogs. The opener copies the task's schedule into the logic, runs the
// dialog modally and takes the copy back only on wxID_OK.
#pragma once

#include "ui/dialogs/options/LogicDialog.h"
#include "ui/dialogs/schedule/ScheduleDialogLogic.h"

class CSchedulerMinutelyDlg : public CLogicDialog<CSchedulerMinutelyLogic> {
public:
    explicit CSchedulerMinutelyDlg(wxWindow* parent);
};

class CSchdulerDailyDlg : public CLogicDialog<CSchedulerDailyLogic> {
public:
    explicit CSchdulerDailyDlg(wxWindow* parent);
};

class CSchedulerWeeklyDlg : public CLogicDialog<CSchedulerWeeklyLogic> {
public:
    explicit CSchedulerWeeklyDlg(wxWindow* parent);
};

class CSchedulerMonthlyDlg : public CLogicDialog<CSchedulerMonthlyLogic> {
public:
    explicit CSchedulerMonthlyDlg(wxWindow* parent);
};
