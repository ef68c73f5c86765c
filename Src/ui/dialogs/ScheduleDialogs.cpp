/*
 * Gives each schedule dialog class its own template. Loading, checking and closing all come from
 * CScheduleDialog, so these constructors add nothing else.
 */
#include "ui/dialogs/ScheduleDialogs.h"

#include "res/templates/OptionTemplates.h"

CSchedulerMinutelyDlg::CSchedulerMinutelyDlg(wxWindow* parent)
    : CScheduleDialog(SchedulerMinutelyTemplate(), parent) {}

CSchdulerDailyDlg::CSchdulerDailyDlg(wxWindow* parent) : CScheduleDialog(SchedulerDailyTemplate(), parent) {}

CSchedulerWeeklyDlg::CSchedulerWeeklyDlg(wxWindow* parent) : CScheduleDialog(SchedulerWeeklyTemplate(), parent) {}

CSchedulerMonthlyDlg::CSchedulerMonthlyDlg(wxWindow* parent) : CScheduleDialog(SchedulerMonthlyTemplate(), parent) {}
