/*
 * Load and Ok logic for the minutely, daily, weekly and monthly schedule panels, working on the
 * form view from impl_.Owner(). Load fills the lists, binds integer fields of Data to controls,
 * groups the two choice buttons and names the controls each one enables, and fills and selects the
 * hour and minute lists. Ok checks the controls of the chosen option and returns the first failure
 * with the control to focus. Only after all checks pass does it save the bound values and write
 * the fields kept by hand: selections, day masks and start time. std::nullopt means the panel is
 * accepted.
 */
#include "ui/dialogs/schedule/ScheduleDialogLogic.h"

#include <cstdio>

#include "res/templates/OptionDialogIds.h"
#include "ui/dialogs/schedule/ScheduleMasks.h"

namespace {

// Check boxes of the weekdays, Sunday first as the mask counts them.
constexpr int kWeekdayBoxes[7] = {IDC_SUNDAY,   IDC_MONDAY, IDC_TUESDAY, IDC_WEDNESDAY,
                                  IDC_THURSDAY, IDC_FRIDAY, IDC_SATURDAY};

// The 31 day boxes are taken as consecutive ids: day 1 is IDC_FIRST_DAY_OF_MONTH and day 31 is
// IDC_FIRST_DAY_OF_MONTH + 30.
constexpr int DayBox(int day) { return IDC_FIRST_DAY_OF_MONTH + day - 1; }

std::wstring TwoDigits(int n) {
    wchar_t text[8];
    // Pads to two digits, so 7 gives "07".
    std::swprintf(text, 8, L"%02d", n);
    return text;
}

// The failure text is the same for weekdays and days of the month; only the control to focus
// differs.
const TCheckFailure kNoDay(int focus) { return {L"Please select at least one day.", focus}; }

}  // namespace

void CScheduleLogicBase::FillList(int id, std::initializer_list<const wchar_t*> items) {
    for (const wchar_t* item : items) impl_.Owner().AppendItem(id, item);
}

void CScheduleLogicBase::LoadStartTime(std::int64_t hms) {
    CFormView& view = impl_.Owner();
    // The lists are filled in order, so a selection index equals the hour or minute.
    for (int hour = 0; hour < 24; ++hour) view.AppendItem(IDC_HOUR, TwoDigits(hour));
    for (int minute = 0; minute < 60; ++minute) view.AppendItem(IDC_MINUTE, TwoDigits(minute));
    const TClockChoice clock = ClockChoiceOf(hms);
    view.SetSelection(IDC_HOUR, clock.Hour);
    view.SetSelection(IDC_MINUTE, clock.Minute);
}

std::int64_t CScheduleLogicBase::ChosenStartTime(std::int64_t hms) const {
    const CFormView& view = impl_.Owner();
    // A missing selection (-1) counts as 0.
    return WithClockChoice(hms, {std::max(view.GetSelection(IDC_HOUR), 0), std::max(view.GetSelection(IDC_MINUTE), 0)});
}

TCheckResult CScheduleLogicBase::RequireCount(int id, const wchar_t* label) const {
    // Counts must lie between 1 and 99999.
    return RequireNumberInRange(impl_.Owner(), id, label, 1, 99999);
}

void CSchedulerMinutelyLogic::Load() { impl_.BindInt(IDC_EVERY_MINUTES, Data.MinutelyMinutes); }

TCheckResult CSchedulerMinutelyLogic::Ok() {
    if (auto failed = RequireCount(IDC_EVERY_MINUTES, L"minute(s)")) return failed;
    impl_.SaveBoundValues();
    return std::nullopt;
}

void CSchedulerDailyLogic::Load() {
    FillList(IDC_KIND_OF_DAY, {L"day", L"week day", L"weekend day", L"even day", L"odd day"});
    impl_.Owner().SetSelection(IDC_KIND_OF_DAY,
                               Data.DailyWhatDay >= 0 && Data.DailyWhatDay < 5 ? Data.DailyWhatDay : -1);
    impl_.BindInt(IDC_FIRST_CHOICE, Data.DailyType);
    impl_.BindInt(IDC_DAILY_DAYS, Data.DailyDays);
    LoadStartTime(Data.DailyHMS);
    // kEndOfIds ends the id list.
    impl_.AddButtonGroup({IDC_FIRST_CHOICE, IDC_SECOND_CHOICE, kEndOfIds});
    impl_.AddDependant(IDC_FIRST_CHOICE, IDC_DAILY_DAYS);
    impl_.AddDependant(IDC_SECOND_CHOICE, IDC_KIND_OF_DAY);
}

TCheckResult CSchedulerDailyLogic::Ok() {
    const CFormView& view = impl_.Owner();
    // Only the field of the checked choice is validated.
    if (view.GetCheck(IDC_FIRST_CHOICE) == kChecked) {
        if (auto failed = RequireCount(IDC_DAILY_DAYS, L"day(s)")) return failed;
    }
    if (view.GetCheck(IDC_SECOND_CHOICE) == kChecked) {
        if (auto failed = RequireSelection(view, IDC_KIND_OF_DAY, L"Every type")) return failed;
    }
    impl_.SaveBoundValues();
    // With nothing selected, the stored kind is kept.
    if (const int kind = view.GetSelection(IDC_KIND_OF_DAY); kind >= 0) Data.DailyWhatDay = kind;
    Data.DailyHMS = ChosenStartTime(Data.DailyHMS);
    return std::nullopt;
}

void CSchedulerWeeklyLogic::Load() {
    CFormView& view = impl_.Owner();
    FillList(IDC_WHICH_WEEK, {L"first", L"second", L"third", L"fourth", L"last"});
    view.SetSelection(IDC_WHICH_WEEK, Data.WeekWhatNumber >= 0 && Data.WeekWhatNumber < 5 ? Data.WeekWhatNumber : -1);
    // Index 0 of the mask's days is Sunday, matching kWeekdayBoxes.
    const auto days = WeekdaysOfMask(Data.WeekWhatDayOfWeek);
    for (int day = 0; day < 7; ++day) view.SetCheck(kWeekdayBoxes[day], days[day] ? kChecked : kUnchecked);
    impl_.BindInt(IDC_FIRST_CHOICE, Data.WeeklyType);
    impl_.BindInt(IDC_WEEKLY_WEEKS, Data.WeeklyWeeks);
    LoadStartTime(Data.WeeklyHMS);
    impl_.AddButtonGroup({IDC_FIRST_CHOICE, IDC_SECOND_CHOICE, kEndOfIds});
    impl_.AddDependant(IDC_FIRST_CHOICE, IDC_WEEKLY_WEEKS);
    impl_.AddDependant(IDC_SECOND_CHOICE, IDC_WHICH_WEEK);
}

TCheckResult CSchedulerWeeklyLogic::Ok() {
    const CFormView& view = impl_.Owner();
    if (view.GetCheck(IDC_FIRST_CHOICE) == kChecked) {
        if (auto failed = RequireCount(IDC_WEEKLY_WEEKS, L"week(s)")) return failed;
    }
    if (view.GetCheck(IDC_SECOND_CHOICE) == kChecked) {
        if (auto failed = RequireSelection(view, IDC_WHICH_WEEK, L"which week of month")) return failed;
    }
    std::array<bool, 7> days{};
    for (int day = 0; day < 7; ++day) days[day] = view.GetCheck(kWeekdayBoxes[day]) == kChecked;
    const std::int16_t mask = WeekdayMask(days);
    // At least one weekday is required whichever choice is checked, and the focus goes to the
    // Sunday box.
    if (mask == 0) return kNoDay(IDC_SUNDAY);
    impl_.SaveBoundValues();
    // The selection is stored as it is, -1 when nothing is chosen.
    Data.WeekWhatNumber = view.GetSelection(IDC_WHICH_WEEK);
    Data.WeekWhatDayOfWeek = mask;
    Data.WeeklyHMS = ChosenStartTime(Data.WeeklyHMS);
    return std::nullopt;
}

void CSchedulerMonthlyLogic::Load() {
    CFormView& view = impl_.Owner();
    FillList(IDC_WHICH_WEEK, {L"first", L"second", L"third", L"fourth", L"last"});
    FillList(IDC_KIND_OF_DAY, {L"day", L"week day", L"weekend day", L"even day", L"odd day", L"sunday", L"monday",
                               L"tuesday", L"wednesday", L"thursday", L"friday", L"saturday"});
    // Unlike the daily panel, the monthly lists bind their selections directly to Data.
    impl_.BindInt(IDC_WHICH_WEEK, Data.MonthlyWhatNumberWeek);
    impl_.BindInt(IDC_KIND_OF_DAY, Data.MonthlyWhatDayOfWeek);
    // Index 0 of the mask's days is day 1 of the month.
    const auto days = DaysOfMask(Data.MonthlyDayOfMonth32);
    for (int day = 1; day <= 31; ++day) view.SetCheck(DayBox(day), days[day - 1] ? kChecked : kUnchecked);
    impl_.BindInt(IDC_FIRST_CHOICE, Data.MonthlyType);
    impl_.BindInt(IDC_MONTHLY_MONTHS, Data.MonthlyMonths);
    impl_.BindInt(IDC_MONTHLY_EVERY_MONTHS, Data.MonthlyEveryMonths);
    LoadStartTime(Data.MonthlyHMS);
    impl_.AddButtonGroup({IDC_FIRST_CHOICE, IDC_SECOND_CHOICE, kEndOfIds});
    TIdList first{IDC_MONTHLY_MONTHS};
    for (int day = 1; day <= 31; ++day) first.push_back(DayBox(day));
    // The first choice enables the months field and all 31 day boxes. This list is set directly,
    // so UpdateDependants follows to apply it.
    CVexaCustomImpl::SetIdList(impl_.Dependants(), IDC_FIRST_CHOICE, first);
    impl_.UpdateDependants(IDC_FIRST_CHOICE);
    impl_.AddDependants(IDC_SECOND_CHOICE, {IDC_WHICH_WEEK, IDC_KIND_OF_DAY, IDC_MONTHLY_EVERY_MONTHS, kEndOfIds});
}

TCheckResult CSchedulerMonthlyLogic::Ok() {
    const CFormView& view = impl_.Owner();
    std::array<bool, 31> days{};
    for (int day = 1; day <= 31; ++day) days[day - 1] = view.GetCheck(DayBox(day)) == kChecked;
    // The mask is computed before the checks and stored whichever choice is checked.
    const std::int32_t mask = DayOfMonthMask(days);
    if (view.GetCheck(IDC_FIRST_CHOICE) == kChecked) {
        if (auto failed = RequireCount(IDC_MONTHLY_MONTHS, L"Days of every which month(s)")) return failed;
        // With the first choice checked, at least one day is required, and the focus goes to the
        // day 1 box.
        if (mask == 0) return kNoDay(DayBox(1));
    }
    if (view.GetCheck(IDC_SECOND_CHOICE) == kChecked) {
        // The second choice needs only its month count; its list selections are saved through
        // their bindings.
        if (auto failed = RequireCount(IDC_MONTHLY_EVERY_MONTHS, L"The month(s)")) return failed;
    }
    impl_.SaveBoundValues();
    Data.MonthlyDayOfMonth32 = mask;
    Data.MonthlyHMS = ChosenStartTime(Data.MonthlyHMS);
    return std::nullopt;
}
