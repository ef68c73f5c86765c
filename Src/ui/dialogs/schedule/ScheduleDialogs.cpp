/*
 * Each of the four schedule dialogs is built from its own template and the given parent; how it
 * loads, checks and saves comes from CLogicDialog and its logic class.
 */
#include "ui/dialogs/schedule/ScheduleDialogs.h"

#include "res/templates/OptionTemplates.h"

CSchedulerMinutelyDlg::CSchedulerMinutelyDlg(wxWindow* parent) : CLogicDialog(SchedulerMinutelyTemplate(), parent) {}

CSchdulerDailyDlg::CSchdulerDailyDlg(wxWindow* parent) : CLogicDialog(SchedulerDailyTemplate(), parent) {}

CSchedulerWeeklyDlg::CSchedulerWeeklyDlg(wxWindow* parent) : CLogicDialog(SchedulerWeeklyTemplate(), parent) {}

CSchedulerMonthlyDlg::CSchedulerMonthlyDlg(wxWindow* parent) : CLogicDialog(SchedulerMonthlyTemplate(), parent) {}
