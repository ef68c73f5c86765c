#include "execution/schedule/NextRunCalculation.h"

#include <algorithm>
#include <bit>
#include <chrono>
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

// ---- Calendar arithmetic (proleptic Gregorian), free of any time zone ----

namespace chrono = std::chrono;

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

chrono::year_month ChronoMonth(CivilMonth m) { return chrono::year(m.year) / m.month; }

CivilMonth CivilOf(chrono::year_month m) {
    return {static_cast<int>(m.year()), static_cast<int>(static_cast<unsigned>(m.month()))};
}

// Days since 1970-01-01 of a date (month 1..12); a day past the month's end counts on.
long DaysFromCivil(int year, int month, int day) {
    const chrono::sys_days first = ChronoMonth({year, month}) / 1;
    return static_cast<long>((first + chrono::days(day - 1)).time_since_epoch().count());
}

// Days since 1970-01-01 back to a civil date.
CivilDate CivilFromDays(long days) {
    const chrono::year_month_day date{chrono::sys_days(chrono::days(days))};
    return {static_cast<int>(date.year()), static_cast<int>(static_cast<unsigned>(date.month())),
            static_cast<int>(static_cast<unsigned>(date.day()))};
}

// 0 Sunday .. 6 Saturday.
int WeekdayOfDay(long day) {
    return static_cast<int>(chrono::weekday(chrono::sys_days(chrono::days(day))).c_encoding());
}

int WeekdayOf(int year, int month, int day) { return WeekdayOfDay(DaysFromCivil(year, month, day)); }

int DaysInMonth(CivilMonth m) {
    return static_cast<int>(static_cast<unsigned>(chrono::year_month_day_last(ChronoMonth(m) / chrono::last).day()));
}

CivilMonth AddMonths(CivilMonth m, long count) { return CivilOf(ChronoMonth(m) + chrono::months(count)); }

long MonthsBetween(CivilMonth from, CivilMonth to) {
    return static_cast<long>((ChronoMonth(to) - ChronoMonth(from)).count());
}

// ---- Local wall clock ----

// The local wall clock of a moment as seconds counted like a UTC moment, so that local dates
// and times of day can be compared and subtracted without a time zone.
Time WallClock(Time t) {
    const std::time_t value = static_cast<std::time_t>(t);
    std::tm tm{};
    if (localtime_r(&value, &tm) == nullptr) return t;
    return DaysFromCivil(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday) * kDay + tm.tm_hour * 3600L + tm.tm_min * 60L +
           tm.tm_sec;
}

long LocalDay(Time t) { return FloorDiv(WallClock(t), kDay); }

// The chosen time of day: the local time of day of the stored value.
Time ClockOf(Time hms) {
    const Time wall = WallClock(hms);
    return wall - FloorDiv(wall, kDay) * kDay;
}

// The moment a run on a local day at a local time of day takes place. A time that the change
// to summer time skips runs at the first moment after the gap; a time that the change back
// repeats runs at its first occurrence only.
Time RunAt(long day, Time clock) {
    const Time wall = day * kDay + clock;
    const Time before = wall - (WallClock(wall - kDay) - (wall - kDay));
    const Time after = wall - (WallClock(wall + kDay) - (wall + kDay));
    const bool beforeFits = WallClock(before) == wall;
    const bool afterFits = WallClock(after) == wall;
    if (beforeFits && afterFits) return std::min(before, after);
    if (beforeFits) return before;
    if (afterFits) return after;
    // In a gap: the wall clock is before the wanted time at `low` and past it at `high`.
    Time low = std::min(before, after);
    Time high = std::max(before, after);
    while (high - low > 1) {
        const Time middle = low + (high - low) / 2;
        (WallClock(middle) < wall ? low : high) = middle;
    }
    return high;
}

// The first local day from the begin day on whose run is at or after `from`.
long FirstRunDay(Time from, long beginDay, Time clock) {
    if (from <= RunAt(beginDay, clock)) return beginDay;
    const long day = std::max(LocalDay(from), beginDay);
    return RunAt(day, clock) >= from ? day : day + 1;
}

// ---- Shared by the kinds ----

Time Anchor(const TSchedulerData& data, Time hms) { return data.BeginDate - data.BeginDate % kDay + hms % kDay; }

bool CountsRuns(const TSchedulerData& data) { return data.EndType == 1; }

bool RunCountExceeded(const TSchedulerData& data, Time index) {
    return CountsRuns(data) && index > data.OccurrencesToEnd;
}

Time WithinRunCount(const TSchedulerData& data, Time candidate, Time index) {
    return RunCountExceeded(data, index) ? 0 : candidate;
}

// Every N minutes is a fixed interval of the count, whatever the local clock does.
Time NextFixedInterval(Time from, const TSchedulerData& data, Time hms, Time interval) {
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
int FirstSelectedWeekday(int mask, int weekday) {
    for (int i = std::max(weekday, 0); i < 7; ++i)
        if (WeekdaySelected(mask, i)) return i;
    return 7;
}

int SelectedWeekdaysBetween(int mask, int first, int last) {
    int count = 0;
    for (int i = std::max(first, 0); i <= std::min(last, 6); ++i) count += WeekdaySelected(mask, i) ? 1 : 0;
    return count;
}

// ---- Day-of-month masks: day d is bit 31 - d ----

std::uint32_t DayBits(int first, int last) {
    first = std::max(first, 1);
    last = std::min(last, 31);
    if (last < first) return 0;
    return ((1u << (last - first + 1)) - 1) << (31 - last);
}

int SelectedDaysBetween(std::uint32_t mask, int first, int last) { return std::popcount(mask & DayBits(first, last)); }

// The first selected day of the month at or after `fromDay` that the month has, or 0.
int FirstSelectedDay(std::uint32_t mask, CivilMonth month, int fromDay) {
    for (int day = std::max(fromDay, 1); day <= DaysInMonth(month); ++day)
        if (mask & DayBits(day, day)) return day;
    return 0;
}

// ---- Days of a kind: 0 any day, 1 weekday, 2 weekend day, 3 even, 4 odd, 5..11 Sunday..Saturday ----

bool IsDayKind(int kind) { return kind >= 0 && kind <= 11; }

bool PassesDayKind(int kind, CivilMonth month, int day) {
    const int weekday = WeekdayOf(month.year, month.month, day);
    switch (kind) {
        case 0:
            return true;
        case 1:
            return weekday >= 1 && weekday <= 5;
        case 2:
            return weekday == 0 || weekday == 6;
        case 3:
            return day % 2 == 0;
        case 4:
            return day % 2 == 1;
        default:
            return weekday == kind - 5;
    }
}

// The `number`-th (0 first .. 3 fourth, 4 last) day of the kind in the month, or 0.
int NthDayOfKind(CivilMonth month, int number, int kind) {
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

int RowOfDay(CivilMonth month, int day) {
    const int weekday = WeekdayOf(month.year, month.month, day);
    return (day - 1) / 7 + (weekday < (day - 1) % 7 ? 1 : 0);
}

// ---- Walks over the run days of months ----

// One walk: the months it visits and where the answer may begin.
struct MonthWalk {
    CivilMonth firstMonth;
    int firstDay = 1;  // days before it in the first month are not runs
    long monthStep = 1;
    long stepLimit = 0;    // months visited after the first
    CivilDate answerFrom;  // the first run on or after this day is the answer
    Time clock = 0;        // the answer's local time of day
};

// Visits each month's run days in order and counts them. The count runs from the walk's
// first month; the answer is the first run on or after `answerFrom`, so that ending after a
// number of runs never moves a run.
template <class RunDays>
Time WalkRuns(const TSchedulerData& data, const MonthWalk& walk, RunDays runDays) {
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
        if (answerDay != 0) return RunAt(DaysFromCivil(month.year, month.month, answerDay), walk.clock);
        month = AddMonths(month, walk.monthStep);
        firstDay = 1;
    }
    return 0;
}

// The walk of the week-of-month and day-of-kind schedules: from the start day, or with an end
// after a number of runs from the begin day so that every run is counted.
MonthWalk WalkFrom(const TSchedulerData& data, long beginDay, long startDay, Time clock, long monthStep) {
    const CivilDate start = CivilFromDays(startDay);
    const CivilDate first = CountsRuns(data) ? CivilFromDays(beginDay) : start;
    MonthWalk walk;
    walk.firstMonth = {first.year, first.month};
    walk.firstDay = first.day;
    walk.monthStep = monthStep;
    walk.stepLimit = MonthsBetween(walk.firstMonth, {start.year, start.month}) / monthStep + kStepLimit;
    walk.answerFrom = start;
    walk.clock = clock;
    return walk;
}

// ---- Daily by kind of day ----

// Monday to Friday among the days before `day`, counted from a Monday (1969-12-29).
long WeekdaysBefore(long day) {
    const long sinceMonday = day + 3;
    const long weeks = FloorDiv(sinceMonday, 7);
    return weeks * 5 + std::min<long>(sinceMonday - weeks * 7, 5);
}

long WeekdaysBetween(long first, long last) { return WeekdaysBefore(last + 1) - WeekdaysBefore(first); }

// Days with an even (parity 0) or odd (parity 1) day of the month from one local date
// through another.
Time DaysOfParity(CivilDate first, CivilDate last, int parity) {
    Time count = 0;
    CivilMonth month{first.year, first.month};
    int from = first.day;
    for (;;) {
        const bool lastMonth = month.year == last.year && month.month == last.month;
        const int to = lastMonth ? last.day : DaysInMonth(month);
        if (to >= from) count += parity == 0 ? to / 2 - (from - 1) / 2 : (to + 1) / 2 - from / 2;
        if (lastMonth || MonthsBetween(month, {last.year, last.month}) <= 0) break;
        month = AddMonths(month, 1);
        from = 1;
    }
    return count;
}

// ---- Yearly by date ----

bool DateExists(int year, int month, int day) {
    return month >= 1 && month <= 12 && day >= 1 && day <= DaysInMonth({year, month});
}

// The first year from `year` on in which the date exists and is not before `notBefore`.
bool FirstValidYear(const TSchedulerData& data, int year, const CivilDate& notBefore, int& foundYear) {
    for (long step = 0; step <= kStepLimit; ++step, ++year) {
        if (DateExists(year, data.YearWhatMonth, data.YearWhatDay) &&
            CivilDate{year, data.YearWhatMonth, data.YearWhatDay} >= notBefore) {
            foundYear = year;
            return true;
        }
    }
    return false;
}

}  // namespace
}  // namespace tw

using namespace tw;

Time CScheduleCalculator::NextRunTime(Time from, const TSchedulerData& data) {
    if (data.EndType == 2 && from > data.EndDate) return 0;
    Time next = 0;
    switch (data.SchedulerType) {
        case 1:
            next = NextMinutely(from, data);
            break;
        case 2:
            next = NextDaily(from, data);
            break;
        case 3:
            next = NextWeekly(from, data);
            break;
        case 4:
            next = NextMonthly(from, data);
            break;
        case 5:
            next = NextYearly(from, data);
            break;
        default:
            return 0;
    }
    if (data.EndType == 2 && next > data.EndDate) return 0;
    return next;
}

Time CScheduleCalculator::NextMinutely(Time from, const TSchedulerData& data) {
    return NextFixedInterval(from, data, data.MinutelyHMS, Time{data.MinutelyMinutes} * 60);
}

Time CScheduleCalculator::NextDaily(Time from, const TSchedulerData& data) {
    switch (data.DailyType) {
        case 0:
            return NextDailyEveryNDays(from, data);
        case 1:
            return NextDailyByDayType(from, data);
        default:
            return 0;
    }
}

Time CScheduleCalculator::NextDailyEveryNDays(Time from, const TSchedulerData& data) {
    const long every = data.DailyDays;
    if (every <= 0) return 0;
    const Time clock = ClockOf(data.DailyHMS);
    const long begin = LocalDay(data.BeginDate);
    const long periods = (FirstRunDay(from, begin, clock) - begin + every - 1) / every;
    return WithinRunCount(data, RunAt(begin + periods * every, clock), periods + 1);
}

Time CScheduleCalculator::NextDailyByDayType(Time from, const TSchedulerData& data) {
    const Time clock = ClockOf(data.DailyHMS);
    const long begin = LocalDay(data.BeginDate);
    long day = FirstRunDay(from, begin, clock);
    Time index = 0;
    switch (data.DailyWhatDay) {
        case 0:
            index = day - begin + 1;
            break;
        case 1:
            while (WeekdayOfDay(day) == 0 || WeekdayOfDay(day) == 6) ++day;
            index = WeekdaysBetween(begin, day);
            break;
        case 2:
            while (WeekdayOfDay(day) != 0 && WeekdayOfDay(day) != 6) ++day;
            index = day - begin + 1 - WeekdaysBetween(begin, day);
            break;
        case 3:
        case 4: {
            const int parity = data.DailyWhatDay == 3 ? 0 : 1;
            while (CivilFromDays(day).day % 2 != parity) ++day;
            index = DaysOfParity(CivilFromDays(begin), CivilFromDays(day), parity);
            break;
        }
        default:
            return 0;
    }
    return WithinRunCount(data, RunAt(day, clock), index);
}

Time CScheduleCalculator::NextWeekly(Time from, const TSchedulerData& data) {
    // Only the seven low bits name weekdays; a mask without any of them has no run.
    if ((data.WeekWhatDayOfWeek & 0x7F) == 0) return 0;
    switch (data.WeeklyType) {
        case 0:
            return NextWeeklyEveryNWeeks(from, data);
        case 1:
            return NextWeeklyInWeekOfMonth(from, data);
        default:
            return 0;
    }
}

Time CScheduleCalculator::NextWeeklyEveryNWeeks(Time from, const TSchedulerData& data) {
    const long every = data.WeeklyWeeks;
    const int mask = data.WeekWhatDayOfWeek & 0x7F;
    if (every <= 0 || mask == 0) return 0;
    const Time clock = ClockOf(data.WeeklyHMS);
    const long begin = LocalDay(data.BeginDate);
    const int beginWeekday = WeekdayOfDay(begin);
    const long weekStart = begin - beginWeekday;  // the Sunday of the begin day's week

    long day = FirstRunDay(from, begin, clock);
    long week = 0;
    int weekday = 7;
    // Within two steps: either a selected day of an active week, or the next active week's first.
    for (int step = 0; step < 3 && weekday == 7; ++step) {
        week = (day - weekStart) / 7;
        if (week % every == 0) weekday = FirstSelectedWeekday(mask, WeekdayOfDay(day));
        if (weekday == 7) day = weekStart + (week / every + 1) * every * 7;
    }
    if (weekday == 7) return 0;
    day = weekStart + week * 7 + weekday;
    const Time index = std::popcount(static_cast<unsigned>(mask)) * (week / every + 1) -
                       SelectedWeekdaysBetween(mask, weekday + 1, 6) -
                       SelectedWeekdaysBetween(mask, 0, beginWeekday - 1);
    return WithinRunCount(data, RunAt(day, clock), index);
}

Time CScheduleCalculator::NextWeeklyInWeekOfMonth(Time from, const TSchedulerData& data) {
    const int mask = data.WeekWhatDayOfWeek & 0x7F;
    if (mask == 0) return 0;
    const Time clock = ClockOf(data.WeeklyHMS);
    const long begin = LocalDay(data.BeginDate);
    const MonthWalk walk = WalkFrom(data, begin, FirstRunDay(from, begin, clock), clock, 1);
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

Time CScheduleCalculator::NextMonthly(Time from, const TSchedulerData& data) {
    switch (data.MonthlyType) {
        case 0:
            return data.MonthlyDayOfMonth32 == 0 ? 0 : NextMonthlyByDayMask(from, data);
        case 1:
            return NextMonthlyByWeekday(from, data);
        default:
            return 0;
    }
}

Time CScheduleCalculator::NextMonthlyByDayMask(Time from, const TSchedulerData& data) {
    const long every = data.MonthlyMonths;
    if (every <= 0) return 0;
    const std::uint32_t mask = static_cast<std::uint32_t>(data.MonthlyDayOfMonth32) & 0x7FFFFFFFu;
    const Time clock = ClockOf(data.MonthlyHMS);
    const long beginDay = LocalDay(data.BeginDate);
    const CivilDate begin = CivilFromDays(beginDay);
    const CivilDate start = CivilFromDays(FirstRunDay(from, beginDay, clock));

    CivilMonth month{start.year, start.month};
    int firstDay = start.day;
    const long months = MonthsBetween({begin.year, begin.month}, month);
    Time periods = months / every + 1;
    if (const long offset = months % every; offset != 0) {
        month = AddMonths(month, every - offset);
        firstDay = 1;
        ++periods;
    }
    int day = FirstSelectedDay(mask, month, firstDay);
    for (long step = 0; day == 0; ++step) {
        if (step >= kStepLimit) return 0;
        month = AddMonths(month, every);
        ++periods;
        day = FirstSelectedDay(mask, month, 1);
    }

    Time index = 0;
    CivilMonth active{begin.year, begin.month};
    for (Time i = 0; i < periods; ++i, active = AddMonths(active, every))
        index += SelectedDaysBetween(mask, 1, DaysInMonth(active));
    index -= SelectedDaysBetween(mask, day + 1, DaysInMonth(month));
    index -= SelectedDaysBetween(mask, 1, begin.day - 1);
    return WithinRunCount(data, RunAt(DaysFromCivil(month.year, month.month, day), clock), index);
}

Time CScheduleCalculator::NextMonthlyByWeekday(Time from, const TSchedulerData& data) {
    const long every = data.MonthlyEveryMonths;
    const int kind = data.MonthlyWhatDayOfWeek;
    if (every <= 0 || !IsDayKind(kind)) return 0;
    const Time clock = ClockOf(data.MonthlyHMS);
    const long begin = LocalDay(data.BeginDate);
    long start = FirstRunDay(from, begin, clock);
    const CivilDate beginDate = CivilFromDays(begin);
    const CivilDate startDate = CivilFromDays(start);
    const CivilMonth startMonth{startDate.year, startDate.month};
    if (const long offset = MonthsBetween({beginDate.year, beginDate.month}, startMonth) % every; offset != 0) {
        const CivilMonth next = AddMonths(startMonth, every - offset);
        start = DaysFromCivil(next.year, next.month, 1);
    }
    const MonthWalk walk = WalkFrom(data, begin, start, clock, every);
    const int number = data.MonthlyWhatNumberWeek;
    return WalkRuns(data, walk, [&](CivilMonth month, int firstDay, auto&& visit) {
        const int day = NthDayOfKind(month, number, kind);
        if (day != 0 && day >= firstDay) visit(day);
    });
}

Time CScheduleCalculator::NextYearly(Time from, const TSchedulerData& data) {
    switch (data.YearlyType) {
        case 0:
            return NextYearlyByDate(from, data);
        case 1:
            return NextYearlyByWeekday(from, data);
        default:
            return 0;
    }
}

Time CScheduleCalculator::NextYearlyByDate(Time from, const TSchedulerData& data) {
    const Time clock = ClockOf(data.YearlyHMS);
    const long beginDay = LocalDay(data.BeginDate);
    const CivilDate begin = CivilFromDays(beginDay);
    const CivilDate start = CivilFromDays(FirstRunDay(from, beginDay, clock));
    int firstYear = 0;
    int year = 0;
    if (!FirstValidYear(data, begin.year, begin, firstYear) || !FirstValidYear(data, start.year, start, year)) return 0;
    // The runs are the years in which the date exists, so the 29th of February counts once
    // every leap year.
    Time index = 0;
    for (int y = firstYear; y <= year; ++y) index += DateExists(y, data.YearWhatMonth, data.YearWhatDay) ? 1 : 0;
    return WithinRunCount(data, RunAt(DaysFromCivil(year, data.YearWhatMonth, data.YearWhatDay), clock), index);
}

Time CScheduleCalculator::NextYearlyByWeekday(Time from, const TSchedulerData& data) {
    const int kind = data.YearWhatDayOfWeek;
    const int runMonth = data.YearWhatMonthOfSomeDay;
    if (!IsDayKind(kind) || runMonth < 1 || runMonth > 12) return 0;
    const Time clock = ClockOf(data.YearlyHMS);
    const long begin = LocalDay(data.BeginDate);
    MonthWalk walk = WalkFrom(data, begin, FirstRunDay(from, begin, clock), clock, 12);
    // The walk visits the run month of each year; a run month before the walk's first day
    // holds no run in that year.
    const CivilDate first{walk.firstMonth.year, walk.firstMonth.month, walk.firstDay};
    walk.firstMonth = {first.year, runMonth};
    walk.firstDay = first.month < runMonth ? 1 : (first.month == runMonth ? first.day : 32);
    const int number = data.YearWhatNumberWeek;
    return WalkRuns(data, walk, [&](CivilMonth month, int firstDay, auto&& visit) {
        const int day = NthDayOfKind(month, number, kind);
        if (day != 0 && day >= firstDay) visit(day);
    });
}
