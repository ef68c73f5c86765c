/*
 * Runs the wizard's scheduler page. OnInitDialog puts date pickers into the template areas, loads
 * the task's schedule into the radios and pickers, and wires the radio groups, dependants and
 * settings buttons. Each settings button opens that kind's dialog on a copy of the schedule and
 * copies back only that kind's fields on OK. ValidateAndSave checks the stored settings first and
 * writes the dates and chosen radios into the task only when the check passes. EnterPage stamps
 * the current time into both dates on the first visit to a new task.
 */
#include "ui/dialogs/pages/TaskSchedulerPage.h"

#include <wx/datectrl.h>

#include <memory>

#include "core/text/TextHelpers.h"
#include "res/templates/TaskPageIds.h"
#include "res/templates/TaskPageTemplates.h"
#include "ui/dialogs/pages/TaskPageChecks.h"
#include "ui/dialogs/pages/TaskPagePlaces.h"
#include "ui/dialogs/schedule/ScheduleDialogs.h"

namespace {

// The stored value is read as seconds since the epoch and shown as a local date.
wxDateTime DateOf(std::int64_t time) { return wxDateTime(static_cast<time_t>(time)); }

std::int64_t PickedOn(const wxDatePickerCtrl& picker, std::int64_t stored) {
    const wxDateTime day = picker.GetValue();
    // wxDateTime months start at 0, hence the +1 that WithDate expects. The time of day still
    // comes from `stored`.
    return WithDate(stored, day.GetYear(), static_cast<int>(day.GetMonth()) + 1, day.GetDay());
}

template <class TDialog>
bool EditKind(wxWindow* parent, int kind, TSchedulerData& schedule) {
    // The dialog edits a copy of the whole schedule. Cancel leaves the task's schedule untouched,
    // and OK copies back only the fields of `kind`.
    TDialog dialog(parent);
    dialog.Logic.Data = schedule;
    if (dialog.ShowModal() != wxID_OK) return false;
    CopyKindFields(kind, dialog.Logic.Data, schedule);
    return true;
}

}  // namespace

CWizardTaskSchedulerPage::CWizardTaskSchedulerPage(CTaskSheet& sheet, wxWindow* parent)
    : CWizardPage(SchedulerPageTemplate(), sheet, parent) {}

void CWizardTaskSchedulerPage::OnInitDialog() {
    CWizardPage::OnInitDialog();
    // The pickers must exist before ShowDates runs below, because ShowDates uses them without
    // checking.
    begin_ = new wxDatePickerCtrl(AreaOf(this, IDC_BEGIN_DATE), wxID_ANY);
    end_ = new wxDatePickerCtrl(AreaOf(this, IDC_END_DATE), wxID_ANY);
    FillArea(begin_);
    FillArea(end_);
    KeepAreaHeight(begin_->GetParent());
    KeepAreaHeight(end_->GetParent());

    TTask& task = GetTaskRecord();
    const TSchedulerData& schedule = task.SchedulerData;
    BindInt(IDC_RUN_MANUALLY, task.UseScheduler);
    // Any stored type outside 1 to 4 is shown as index 0, the once radio, which is hidden on the
    // next line.
    const int kind = schedule.SchedulerType >= 1 && schedule.SchedulerType <= 4 ? schedule.SchedulerType : 0;
    SetRadioIndex(IDC_ONCE, kind);
    FormView().Show(IDC_ONCE, false);
    // EndType 1 or 2 selects its radio, and anything else selects "no end".
    SetRadioIndex(IDC_NO_END, schedule.EndType == 1 || schedule.EndType == 2 ? schedule.EndType : 0);
    BindInt(IDC_OCCURRENCES, task.SchedulerData.OccurrencesToEnd);
    ShowDates();
    AddButtonGroup({IDC_RUN_MANUALLY, IDC_RUN_SCHEDULED, kEndOfIds});
    AddButtonGroup({IDC_ONCE, IDC_MINUTELY, IDC_DAILY, IDC_WEEKLY, IDC_MONTHLY, kEndOfIds});
    AddButtonGroup({IDC_NO_END, IDC_END_AFTER, IDC_END_AT_DATE, kEndOfIds});
    AddDependant(IDC_MINUTELY, IDC_MINUTELY_SETTINGS);
    AddDependant(IDC_DAILY, IDC_DAILY_SETTINGS);
    AddDependant(IDC_WEEKLY, IDC_WEEKLY_SETTINGS);
    AddDependant(IDC_MONTHLY, IDC_MONTHLY_SETTINGS);
    AddDependant(IDC_END_AFTER, IDC_OCCURRENCES);
    AddDependant(IDC_END_AT_DATE, IDC_END_DATE);
    AddDependants(IDC_RUN_SCHEDULED, {IDC_BEGIN_DATE, IDC_ONCE, IDC_MINUTELY, IDC_DAILY, IDC_WEEKLY, IDC_MONTHLY,
                                      IDC_NO_END, IDC_END_AFTER, IDC_END_AT_DATE, kEndOfIds});
    // The kind numbers 1 to 4 match those CopyKindFields and the stored SchedulerType use.
    OnButton(IDC_MINUTELY_SETTINGS, [this] { OnKindSettings(1); });
    OnButton(IDC_DAILY_SETTINGS, [this] { OnKindSettings(2); });
    OnButton(IDC_WEEKLY_SETTINGS, [this] { OnKindSettings(3); });
    OnButton(IDC_MONTHLY_SETTINGS, [this] { OnKindSettings(4); });
    Layout();
}

void CWizardTaskSchedulerPage::ShowDates() {
    const TSchedulerData& schedule = GetTaskRecord().SchedulerData;
    begin_->SetValue(DateOf(schedule.BeginDate));
    end_->SetValue(DateOf(schedule.EndDate));
}

int CWizardTaskSchedulerPage::EnterPage() {
    // Only a new task's first visit stamps the current time into both dates; an edited task keeps
    // its stored dates.
    if (FirstEntry && !IsEditMode()) {
        TSchedulerData& schedule = GetTaskRecord().SchedulerData;
        schedule.BeginDate = schedule.EndDate = CurrentLocalTime64();
        ShowDates();
    }
    return CWizardPage::EnterPage();
}

void CWizardTaskSchedulerPage::OnKindSettings(int kind) {
    TSchedulerData& schedule = GetTaskRecord().SchedulerData;
    switch (kind) {
        case 1:
            EditKind<CSchedulerMinutelyDlg>(this, kind, schedule);
            break;
        case 2:
            EditKind<CSchdulerDailyDlg>(this, kind, schedule);
            break;
        case 3:
            EditKind<CSchedulerWeeklyDlg>(this, kind, schedule);
            break;
        // Kind 4, and any other value, opens the monthly dialog.
        default:
            EditKind<CSchedulerMonthlyDlg>(this, kind, schedule);
            break;
    }
}

int CWizardTaskSchedulerPage::ValidateAndSave() {
    TSchedulerData& schedule = GetTaskRecord().SchedulerData;
    // A failed check returns 0 before anything on the task is changed.
    if (!Passed(CheckSchedulerPage(FormView(), schedule))) return 0;
    // Each picked day is combined with the stored time of day of that date.
    schedule.BeginDate = PickedOn(*begin_, schedule.BeginDate);
    schedule.EndDate = PickedOn(*end_, schedule.EndDate);
    const int kind = GetRadioIndex(IDC_ONCE);
    // A radio index outside 0 to 4, for example -1 when nothing is selected, is stored as 0. The
    // end type is treated the same way with 0 to 2.
    schedule.SchedulerType = kind >= 0 && kind <= 4 ? kind : 0;
    const int end = GetRadioIndex(IDC_NO_END);
    schedule.EndType = end >= 0 && end <= 2 ? end : 0;
    return CWizardPage::ValidateAndSave();
}
