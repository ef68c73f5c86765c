#include "execution/NextRunCalculation.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <ctime>

namespace tw {
namespace {

using Time = std::int64_t;

constexpr Time kDay = 86400;
constexpr Time kWeek = 7 * kDay;
// Searches that may never succeed (a day no active month has, an occurrence no month holds,
// a number out of range in a stored file) give up after this many months or years.
constexpr long kStepLimit = 999;

// ---- Calendar arithmetic, free of any time zone ----

struct CivilMonth {
    int year = 1970;
    int month = 1;  // 1..12
};

struct CivilDate {
    int year = 1970;
    int month = 1;
    int day = 1;

    auto operator<=>(const CivilDate&) const = default;
};

long FloorDiv(long a, long b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0)) ? 1 : 0); }

// Days since 1970-01-01 of a proleptic Gregorian date.
long DaysFromCivil(int year, int month, int day)
{
    const long y = year - (month <= 2 ? 1 : 0);
    const long era = FloorDiv(y, 400);
    const long yearOfEra = y - era * 400;
    const long dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const long dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return era * 146097 + dayOfEra - 719468;
}

// 0 Sunday .. 6 Saturday; 1970-01-01 was a Thursday.
int WeekdayOf(int year, int month, int day)
{
    const long shifted = DaysFromCivil(year, month, day) + 4;
    return static_cast<int>(shifted - FloorDiv(shifted, 7) * 7);
}

int DaysInMonth(CivilMonth m)
{
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (m.year % 4 == 0 && m.year % 100 != 0) || m.year % 400 == 0;
    return m.month == 2 && leap ? 29 : kDays[m.month - 1];
}

CivilMonth AddMonths(CivilMonth m, long count)
{
    const long index = m.year * 12L + (m.month - 1) + count;
    const long year = FloorDiv(index, 12);
    return {static_cast<int>(year), static_cast<int>(index - year * 12) + 1};
}

long MonthsBetween(CivilMonth from, CivilMonth to)
{
    return (to.year - from.year) * 12L + (to.month - from.month);
}

// ---- Local calendar of a moment ----

struct LocalTime {
    int year = 1970;
    int month = 1;
    int day = 1;
    int weekday = 4;
    int hour = 0;
    int minute = 0;
    int second = 0;

    CivilMonth Month() const { return {year, month}; }
    CivilDate Date() const { return {year, month, day}; }
};

LocalTime ToLocal(Time t)
{
    const std::time_t value = static_cast<std::time_t>(t);
    std::tm tm{};
    if (localtime_r(&value, &tm) == nullptr) return {};
    return {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_wday,
            tm.tm_hour,        tm.tm_min,     tm.tm_sec};
}

// The moment of a local date at the local time of day of `clock`. A day beyond the month
// rolls into the next one; daylight saving is left to the conversion, so the local time of
// day stays while the count may move by the saving.
Time FromLocal(int year, int month, int day, const LocalTime& clock)
{
    std::tm tm{};
    tm.tm_year = year - 1900;
    tm.tm_mon = month - 1;
    tm.tm_mday = day;
    tm.tm_hour = clock.hour;
    tm.tm_min = clock.minute;
    tm.tm_sec = clock.second;
    tm.tm_isdst = -1;
    return static_cast<Time>(std::mktime(&tm));
}

// A date is valid when converting it and back changes none of its parts (the 31st of April,
// and a time of day that daylight saving skips, are not).
bool IsValidLocal(int year, int month, int day, const LocalTime& clock, Time& moment)
{
    moment = FromLocal(year, month, day, clock);
    const LocalTime back = ToLocal(moment);
    return back.year == year && back.month == month && back.day == day &&
           back.hour == clock.hour && back.minute == clock.minute && back.second == clock.second;
}

// ---- Shared by the kinds ----

Time Anchor(const TSchedulerData& data, Time hms) { return data.BeginDate - data.BeginDate % kDay + hms % kDay; }

// The first moment at or after `from` whose time of day (of the count) is `timeOfDay`.
Time NextAtTimeOfDay(Time from, Time timeOfDay)
{
    const Time day = from - from % kDay;
    return from % kDay > timeOfDay ? day + kDay + timeOfDay : day + timeOfDay;
}

Time StartFrom(Time from, Time anchor) { return from <= anchor ? anchor : NextAtTimeOfDay(from, anchor % kDay); }

bool CountsRuns(const TSchedulerData& data) { return data.EndType == 1; }

bool RunCountExceeded(const TSchedulerData& data, Time index)
{
    return CountsRuns(data) && index > data.OccurrencesToEnd;
}

Time WithinRunCount(const TSchedulerData& data, Time candidate, Time index)
{
    return RunCountExceeded(data, index) ? 0 : candidate;
}

Time NextFixedInterval(Time from, const TSchedulerData& data, Time hms, Time interval)
{
    // A zero or negative interval from a damaged file would divide by zero or run backwards.
    if (interval <= 0) return 0;
    const Time anchor = Anchor(data, hms);
    if (from <= anchor) return WithinRunCount(data, anchor, 1);
    const Time span = from - anchor;
    const Time rest = span % interval;
    if (rest != 0) return WithinRunCount(data, from + interval - rest, span / interval + 2);
    return WithinRunCount(data, from, span / interval + 1);
}

// ---- Weekday masks: Sunday 0x40 down to Saturday 0x01 ----

bool WeekdaySelected(int mask, int weekday) { return (mask & (0x40 >> weekday)) != 0; }

// The first selected weekday at or after `weekday`, or 7 when there is none.
int FirstSelectedWeekday(int mask, int weekday)
{
    for (int i = std::max(weekday, 0); i < 7; ++i)
        if (WeekdaySelected(mask, i)) return i;
    return 7;
}

int SelectedWeekdaysBetween(int mask, int first, int last)
{
    int count = 0;
    for (int i = std::max(first, 0); i <= std::min(last, 6); ++i) count += WeekdaySelected(mask, i) ? 1 : 0;
    return count;
}

// ---- Day-of-month masks: day d is bit 31 - d ----

std::uint32_t DayBits(int first, int last)
{
    first = std::max(first, 1);
    last = std::min(last, 31);
    if (last < first) return 0;
    return ((1u << (last - first + 1)) - 1) << (31 - last);
}

int SelectedDaysBetween(std::uint32_t mask, int first, int last) { return std::popcount(mask & DayBits(first, last)); }

// The first selected day of the month at or after `fromDay` that the month has, or 0.
int FirstSelectedDay(std::uint32_t mask, CivilMonth month, int fromDay)
{
    for (int day = std::max(fromDay, 1); day <= DaysInMonth(month); ++day)
        if (mask & DayBits(day, day)) return day;
    return 0;
}

// ---- Days of a kind: 0 any day, 1 weekday, 2 weekend day, 3 even, 4 odd, 5..11 Sunday..Saturday ----

bool IsDayKind(int kind) { return kind >= 0 && kind <= 11; }

bool PassesDayKind(int kind, CivilMonth month, int day)
{
    const int weekday = WeekdayOf(month.year, month.month, day);
    switch (kind) {
    case 0: return true;
    case 1: return weekday >= 1 && weekday <= 5;
    case 2: return weekday == 0 || weekday == 6;
    case 3: return day % 2 == 0;
    case 4: return day % 2 == 1;
    default: return weekday == kind - 5;
    }
}

// The `number`-th (0 first .. 3 fourth, 4 last) day of the kind in the month, or 0.
int NthDayOfKind(CivilMonth month, int number, int kind)
{
    const int last = DaysInMonth(month);
    if (number == 4) {
        for (int day = last; day >= last - 6; --day)
            if (PassesDayKind(kind, month, day)) return day;
        return 0;
    }
    int first = 1;
    int windowLast = 7;
    int wanted = number + 1;
    if (kind == 2 && number >= 2) {
        first = 8;
        windowLast = 14;
        wanted = number - 1;
    } else if (kind == 3) {
        windowLast = 8;
    } else if (kind >= 5) {
        first = 7 * number + 1;
        windowLast = 7 * number + 7;
        wanted = 1;
    }
    int seen = 0;
    for (int day = std::max(first, 1); day <= std::min(windowLast, last); ++day)
        if (PassesDayKind(kind, month, day) && ++seen == wanted) return day;
    return 0;
}

// ---- Rows of a month: its calendar weeks, row 0 holding the 1st ----

int RowOfDay(CivilMonth month, int day)
{
    const int weekday = WeekdayOf(month.year, month.month, day);
    return (day - 1) / 7 + (weekday < (day - 1) % 7 ? 1 : 0);
}

// ---- Walks over the run days of months ----

// One walk: the months it visits and where the answer may begin.
struct MonthWalk {
    CivilMonth firstMonth;
    int firstDay = 1;         // days before it in the first month are not runs
    long monthStep = 1;
    long stepLimit = 0;       // months visited after the first
    CivilDate answerFrom;     // the first run on or after this day is the answer
    LocalTime clock;          // the answer's local time of day
};

// Visits each month's run days in order and counts them. The count runs from the walk's
// first month; the answer is the first run on or after `answerFrom`, at the walk's time of
// day, so that ending after a number of runs never moves a run.
template <class RunDays>
Time WalkRuns(const TSchedulerData& data, const MonthWalk& walk, RunDays runDays)
{
    CivilMonth month = walk.firstMonth;
    int firstDay = walk.firstDay;
    Time index = 0;
    for (long step = 0; step <= walk.stepLimit; ++step) {
        bool exceeded = false;
        int answerDay = 0;
        runDays(month, firstDay, [&](int day) {
            ++index;
            if (RunCountExceeded(data, index)) {
                exceeded = true;
                return true;
            }
            if (CivilDate{month.year, month.month, day} < walk.answerFrom) return false;
            answerDay = day;
            return true;
        });
        if (exceeded) return 0;
        if (answerDay != 0) return FromLocal(month.year, month.month, answerDay, walk.clock);
        month = AddMonths(month, walk.monthStep);
        firstDay = 1;
    }
    return 0;
}

// The walk of the week-of-month and day-of-kind schedules: from `start`, or with an end
// after a number of runs from the anchor so that every run is counted.
MonthWalk WalkFrom(const TSchedulerData& data, Time anchor, Time start, long monthStep)
{
    const LocalTime startLocal = ToLocal(start);
    const LocalTime beginLocal = CountsRuns(data) ? ToLocal(anchor) : startLocal;
    MonthWalk walk;
    walk.firstMonth = beginLocal.Month();
    walk.firstDay = beginLocal.day;
    walk.monthStep = monthStep;
    walk.stepLimit = MonthsBetween(walk.firstMonth, startLocal.Month()) / monthStep + kStepLimit;
    walk.answerFrom = startLocal.Date();
    walk.clock = startLocal;
    return walk;
}

// ---- Daily by kind of day ----

// Monday to Friday among `days` consecutive days from weekday `first` through weekday `last`.
Time WeekdaysAmong(Time days, int first, int last)
{
    const Time weeks = days / 7;
    const Time rest = days % 7;
    if (rest == 0) return 5 * weeks;
    if (last < first) return 5 * weeks + rest - 2;
    return 5 * weeks + rest - (first == 0 ? 1 : 0) - (last == 6 ? 1 : 0);
}

// Days with an even (parity 0) or odd (parity 1) day of the month from one local date
// through another.
Time DaysOfParity(CivilDate first, CivilDate last, int parity)
{
    Time count = 0;
    CivilMonth month{first.year, first.month};
    int from = first.day;
    for (;;) {
        const bool lastMonth = month.year == last.year && month.month == last.month;
        const int to = lastMonth ? last.day : DaysInMonth(month);
        if (to >= from)
            count += parity == 0 ? to / 2 - (from - 1) / 2 : (to + 1) / 2 - from / 2;
        if (lastMonth || MonthsBetween(month, {last.year, last.month}) <= 0) break;
        month = AddMonths(month, 1);
        from = 1;
    }
    return count;
}

// Moves the candidate to the next day of the wanted parity by local calendar days.
Time StepToParity(Time candidate, int parity)
{
    for (LocalTime local = ToLocal(candidate); local.day % 2 != parity; local = ToLocal(candidate))
        candidate = FromLocal(local.year, local.month, local.day + 1, local);
    return candidate;
}

// ---- Yearly by date ----

// The first year from `year` on in which the date is valid and not before `notBefore`.
bool FirstValidYear(const TSchedulerData& data, int year, Time notBefore, const LocalTime& clock, int& foundYear,
                    Time& moment)
{
    for (long step = 0; step <= kStepLimit; ++step, ++year) {
        if (IsValidLocal(year, data.YearWhatMonth, data.YearWhatDay, clock, moment) && moment >= notBefore) {
            foundYear = year;
            return true;
        }
    }
    return false;
}

}  // namespace
}  // namespace tw

using namespace tw;

Time CScheduleCalculator::NextRunTime(Time from, const TSchedulerData& data)
{
    if (data.EndType == 2 && from > data.EndDate) return 0;
    Time next = 0;
    switch (data.SchedulerType) {
    case 1: next = NextMinutely(from, data); break;
    case 2: next = NextDaily(from, data); break;
    case 3: next = NextWeekly(from, data); break;
    case 4: next = NextMonthly(from, data); break;
    case 5: next = NextYearly(from, data); break;
    default: return 0;
    }
    if (data.EndType == 2 && next > data.EndDate) return 0;
    return next;
}

Time CScheduleCalculator::NextMinutely(Time from, const TSchedulerData& data)
{
    return NextFixedInterval(from, data, data.MinutelyHMS, Time{data.MinutelyMinutes} * 60);
}

Time CScheduleCalculator::NextDaily(Time from, const TSchedulerData& data)
{
    switch (data.DailyType) {
    case 0: return NextDailyEveryNDays(from, data);
    case 1: return NextDailyByDayType(from, data);
    default: return 0;
    }
}

Time CScheduleCalculator::NextDailyEveryNDays(Time from, const TSchedulerData& data)
{
    return NextFixedInterval(from, data, data.DailyHMS, Time{data.DailyDays} * kDay);
}

Time CScheduleCalculator::NextDailyByDayType(Time from, const TSchedulerData& data)
{
    const Time anchor = Anchor(data, data.DailyHMS);
    Time candidate = anchor;
    Time days = 1;  // from the anchor's day through the candidate's day
    if (from > anchor) {
        const Time span = from - anchor;
        const Time rest = span % kDay;
        candidate = rest != 0 ? from - rest + kDay : from;
        days = span / kDay + 1 + (rest != 0 ? 1 : 0);
    }
    const int anchorWeekday = ToLocal(anchor).weekday;
    const int weekday = ToLocal(candidate).weekday;
    Time index = 0;
    switch (data.DailyWhatDay) {
    case 0: index = days; break;
    case 1:
    case 2: {
        Time shift = 0;
        if (data.DailyWhatDay == 1)
            shift = weekday == 0 ? 1 : (weekday == 6 ? 2 : 0);
        else if (weekday >= 1 && weekday <= 5)
            shift = 6 - weekday;
        candidate += shift * kDay;
        days += shift;
        const Time weekdays = WeekdaysAmong(days, anchorWeekday, ToLocal(candidate).weekday);
        index = data.DailyWhatDay == 1 ? weekdays : days - weekdays;
        break;
    }
    case 3:
    case 4: {
        const int parity = data.DailyWhatDay == 3 ? 0 : 1;
        candidate = StepToParity(candidate, parity);
        index = DaysOfParity(ToLocal(anchor).Date(), ToLocal(candidate).Date(), parity);
        break;
    }
    default: return 0;
    }
    return WithinRunCount(data, candidate, index);
}

Time CScheduleCalculator::NextWeekly(Time from, const TSchedulerData& data)
{
    // Only the seven low bits name weekdays; a mask without any of them has no run.
    if ((data.WeekWhatDayOfWeek & 0x7F) == 0) return 0;
    switch (data.WeeklyType) {
    case 0: return NextWeeklyEveryNWeeks(from, data);
    case 1: return NextWeeklyInWeekOfMonth(from, data);
    default: return 0;
    }
}

Time CScheduleCalculator::NextWeeklyEveryNWeeks(Time from, const TSchedulerData& data)
{
    const Time period = Time{data.WeeklyWeeks} * kWeek;
    const int mask = data.WeekWhatDayOfWeek & 0x7F;
    if (period <= 0 || mask == 0) return 0;
    const Time anchor = Anchor(data, data.WeeklyHMS);
    const Time timeOfDay = anchor % kDay;
    const int anchorWeekday = ToLocal(anchor).weekday;
    const Time weekStart = anchor - anchorWeekday * kDay - timeOfDay;

    if (from <= anchor) {
        const int day = FirstSelectedWeekday(mask, anchorWeekday);
        if (day < 7) return WithinRunCount(data, anchor + (day - anchorWeekday) * kDay, 1);
        return WithinRunCount(data, weekStart + period + FirstSelectedWeekday(mask, 0) * kDay + timeOfDay, 1);
    }

    const Time sincePeriods = from - weekStart;
    const Time periodsBefore = sincePeriods / period;
    const bool inActiveWeek = sincePeriods % period < kWeek;
    int weekday = ToLocal(from).weekday;
    Time dayOffset = 0;
    if (from % kDay > timeOfDay) {
        ++weekday;
        dayOffset = kDay;
    }
    int day = inActiveWeek ? FirstSelectedWeekday(mask, weekday) : 7;
    Time candidate = 0;
    Time periods = 0;
    if (day < 7) {
        candidate = from - from % kDay + dayOffset + (day - weekday) * kDay + timeOfDay;
        periods = periodsBefore + 1;
    } else {
        day = FirstSelectedWeekday(mask, 0);
        candidate = weekStart + (periodsBefore + 1) * period + day * kDay + timeOfDay;
        periods = periodsBefore + 2;
    }
    const Time index = std::popcount(static_cast<unsigned>(mask)) * periods -
                       SelectedWeekdaysBetween(mask, day + 1, 6) - SelectedWeekdaysBetween(mask, 0, anchorWeekday - 1);
    return WithinRunCount(data, candidate, index);
}

Time CScheduleCalculator::NextWeeklyInWeekOfMonth(Time from, const TSchedulerData& data)
{
    const int mask = data.WeekWhatDayOfWeek & 0x7F;
    if (mask == 0) return 0;
    const Time anchor = Anchor(data, data.WeeklyHMS);
    const MonthWalk walk = WalkFrom(data, anchor, StartFrom(from, anchor), 1);
    return WalkRuns(data, walk, [&](CivilMonth month, int firstDay, auto&& visit) {
        const int last = DaysInMonth(month);
        const int row = data.WeekWhatNumber == 4 ? RowOfDay(month, last) : data.WeekWhatNumber;
        if (RowOfDay(month, std::min(firstDay, last)) > row) return;
        const int firstWeekday = WeekdayOf(month.year, month.month, 1);
        const int rowFirst = std::max({1, 7 * row - firstWeekday + 1, firstDay});
        const int rowLast = std::min(last, 7 * row - firstWeekday + 7);
        for (int day = rowFirst; day <= rowLast; ++day)
            if (WeekdaySelected(mask, WeekdayOf(month.year, month.month, day)) && visit(day)) return;
    });
}

Time CScheduleCalculator::NextMonthly(Time from, const TSchedulerData& data)
{
    switch (data.MonthlyType) {
    case 0: return data.MonthlyDayOfMonth32 == 0 ? 0 : NextMonthlyByDayMask(from, data);
    case 1: return NextMonthlyByWeekday(from, data);
    default: return 0;
    }
}

Time CScheduleCalculator::NextMonthlyByDayMask(Time from, const TSchedulerData& data)
{
    const long every = data.MonthlyMonths;
    if (every <= 0) return 0;
    const std::uint32_t mask = static_cast<std::uint32_t>(data.MonthlyDayOfMonth32) & 0x7FFFFFFFu;
    const Time anchor = Anchor(data, data.MonthlyHMS);
    const LocalTime anchorLocal = ToLocal(anchor);

    CivilMonth month = anchorLocal.Month();
    int firstDay = anchorLocal.day;
    Time periods = 1;
    if (from > anchor) {
        const LocalTime fromLocal = ToLocal(from);
        const long months = MonthsBetween(anchorLocal.Month(), fromLocal.Month());
        periods = months / every + 1;
        month = fromLocal.Month();
        firstDay = fromLocal.day + (from % kDay > anchor % kDay ? 1 : 0);
        if (const long offset = months % every; offset != 0) {
            month = AddMonths(month, every - offset);
            firstDay = 1;
            ++periods;
        }
    }
    int day = FirstSelectedDay(mask, month, firstDay);
    for (long step = 0; day == 0; ++step) {
        if (step >= kStepLimit) return 0;
        month = AddMonths(month, every);
        ++periods;
        day = FirstSelectedDay(mask, month, 1);
    }
    const Time candidate = FromLocal(month.year, month.month, day, anchorLocal);
    if (from <= anchor) return WithinRunCount(data, candidate, 1);

    Time index = 0;
    CivilMonth active = anchorLocal.Month();
    for (Time i = 0; i < periods; ++i, active = AddMonths(active, every))
        index += SelectedDaysBetween(mask, 1, DaysInMonth(active));
    index -= SelectedDaysBetween(mask, day + 1, DaysInMonth(month));
    index -= SelectedDaysBetween(mask, 1, anchorLocal.day - 1);
    return WithinRunCount(data, candidate, index);
}

Time CScheduleCalculator::NextMonthlyByWeekday(Time from, const TSchedulerData& data)
{
    const long every = data.MonthlyEveryMonths;
    const int kind = data.MonthlyWhatDayOfWeek;
    if (every <= 0 || !IsDayKind(kind)) return 0;
    const Time anchor = Anchor(data, data.MonthlyHMS);
    Time start = StartFrom(from, anchor);
    const LocalTime startLocal = ToLocal(start);
    if (const long offset = MonthsBetween(ToLocal(anchor).Month(), startLocal.Month()) % every; offset != 0) {
        const CivilMonth next = AddMonths(startLocal.Month(), every - offset);
        start = FromLocal(next.year, next.month, 1, startLocal);
    }
    const MonthWalk walk = WalkFrom(data, anchor, start, every);
    const int number = data.MonthlyWhatNumberWeek;
    return WalkRuns(data, walk, [&](CivilMonth month, int firstDay, auto&& visit) {
        const int day = NthDayOfKind(month, number, kind);
        if (day != 0 && day >= firstDay) visit(day);
    });
}

Time CScheduleCalculator::NextYearly(Time from, const TSchedulerData& data)
{
    switch (data.YearlyType) {
    case 0: return NextYearlyByDate(from, data);
    case 1: return NextYearlyByWeekday(from, data);
    default: return 0;
    }
}

Time CScheduleCalculator::NextYearlyByDate(Time from, const TSchedulerData& data)
{
    const Time anchor = Anchor(data, data.YearlyHMS);
    const LocalTime anchorLocal = ToLocal(anchor);
    int firstYear = 0;
    Time first = 0;
    if (!FirstValidYear(data, anchorLocal.year, anchor, anchorLocal, firstYear, first)) return 0;
    if (from <= anchor) return WithinRunCount(data, first, 1);

    int year = 0;
    Time candidate = 0;
    if (!FirstValidYear(data, ToLocal(from).year, from, anchorLocal, year, candidate)) return 0;
    // The runs are the years in which the date exists, so the 29th of February counts once
    // every leap year.
    Time index = 0;
    for (int y = firstYear; y <= year; ++y) {
        Time moment = 0;
        index += IsValidLocal(y, data.YearWhatMonth, data.YearWhatDay, anchorLocal, moment) ? 1 : 0;
    }
    return WithinRunCount(data, candidate, index);
}

Time CScheduleCalculator::NextYearlyByWeekday(Time from, const TSchedulerData& data)
{
    const int kind = data.YearWhatDayOfWeek;
    const int runMonth = data.YearWhatMonthOfSomeDay;
    if (!IsDayKind(kind) || runMonth < 1 || runMonth > 12) return 0;
    const Time anchor = Anchor(data, data.YearlyHMS);
    MonthWalk walk = WalkFrom(data, anchor, StartFrom(from, anchor), 12);
    // The walk visits the run month of each year; a run month before the walk's first day
    // holds no run in that year.
    const CivilDate begin{walk.firstMonth.year, walk.firstMonth.month, walk.firstDay};
    walk.firstMonth = {begin.year, runMonth};
    walk.firstDay = begin.month < runMonth ? 1 : (begin.month == runMonth ? begin.day : 32);
    const int number = data.YearWhatNumberWeek;
    return WalkRuns(data, walk, [&](CivilMonth month, int firstDay, auto&& visit) {
        const int day = NthDayOfKind(month, number, kind);
        if (day != 0 && day >= firstDay) visit(day);
    });
}
