// The next run of each schedule kind, in a zone without offset, one with daylight saving and
// one with a half-hour offset. The day and the time of day come from the count (UTC), the
// weekday, day of the month and month from the local calendar; the per-zone expectations pin
// that mix.
#include "execution/NextRunCalculation.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>
#include <vector>

#include "support/TestSupport.h"

namespace {

using Time = std::int64_t;
using tw::test::Utc;

// A time of day carried by a whole time value, as the schedule dialogs store it.
Time Hms(int hour, int minute = 0) { return Utc(2001, 2, 3, hour, minute); }

std::string Show(Time t)
{
    if (t == 0) return "no run";
    const std::time_t value = static_cast<std::time_t>(t);
    std::tm tm{};
    gmtime_r(&value, &tm);
    char text[40];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S UTC", &tm);
    return text;
}

enum Zone { kUtc, kNewYork, kKolkata };
const char* const kZoneNames[] = {"UTC", "America/New_York", "Asia/Kolkata"};

// The expected run in each zone.
struct Expected {
    Time utc, newYork, kolkata;
    Time In(int zone) const { return zone == kNewYork ? newYork : zone == kKolkata ? kolkata : utc; }
};
Expected All(Time t) { return {t, t, t}; }
const Expected kNone = All(0);

// One case of a table: the table's schedule, changed by `variant`, ending after `runs` runs
// or at `endDate` when they are set.
struct Row {
    const char* name;
    void (*variant)(TSchedulerData&);
    Time from;
    Expected expected;
    int runs = 0;
    Time endDate = 0;
};

class NextRunTest : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override
    {
        if (const char* tz = std::getenv("TZ")) savedTz_ = tz;
        setenv("TZ", kZoneNames[GetParam()], 1);
        tzset();
        // A missing zone file would silently fall back to UTC and hide the zone cases.
        const std::time_t winter = static_cast<std::time_t>(Utc(2026, 1, 15, 12));
        std::tm local{};
        localtime_r(&winter, &local);
        const long offsets[] = {0, -5 * 3600, 5 * 3600 + 1800};
        ASSERT_EQ(local.tm_gmtoff, offsets[GetParam()]) << "zone data missing for " << kZoneNames[GetParam()];
    }

    void TearDown() override
    {
        if (savedTz_)
            setenv("TZ", savedTz_->c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }

    void Check(void (*base)(TSchedulerData&), const std::vector<Row>& rows) const
    {
        for (const Row& row : rows) {
            SCOPED_TRACE(row.name);
            TSchedulerData data;
            base(data);
            if (row.variant) row.variant(data);
            if (row.runs > 0) {
                data.EndType = 1;
                data.OccurrencesToEnd = row.runs;
            }
            if (row.endDate != 0) {
                data.EndType = 2;
                data.EndDate = row.endDate;
            }
            EXPECT_EQ(Show(CScheduleCalculator::NextRunTime(row.from, data)), Show(row.expected.In(GetParam())));
        }
    }

private:
    std::optional<std::string> savedTz_;
};

std::string ZoneTestName(const ::testing::TestParamInfo<int>& info)
{
    const char* const names[] = {"Utc", "NewYork", "Kolkata"};
    return names[info.param];
}

INSTANTIATE_TEST_SUITE_P(Zones, NextRunTest, ::testing::Values(kUtc, kNewYork, kKolkata), ZoneTestName);

// ---- Every N minutes: anchor 2026-01-05 10:17:00 UTC, every 60 minutes ----

void EveryHourAt17(TSchedulerData& d)
{
    d.SchedulerType = 1;
    d.BeginDate = Utc(2026, 1, 5, 3);
    d.MinutelyHMS = Hms(10, 17);
    d.MinutelyMinutes = 60;
}

TEST_P(NextRunTest, EveryNMinutes)
{
    Check(EveryHourAt17, {
        {"from the anchor", nullptr, Utc(2026, 1, 5, 10, 17), All(Utc(2026, 1, 5, 10, 17))},
        {"a second after the anchor", nullptr, Utc(2026, 1, 5, 10, 17, 1), All(Utc(2026, 1, 5, 11, 17))},
        {"on the grid", nullptr, Utc(2026, 1, 5, 11, 17), All(Utc(2026, 1, 5, 11, 17))},
        {"before the begin day", nullptr, Utc(2026, 1, 1), All(Utc(2026, 1, 5, 10, 17))},
        {"the grid ignores summer time", nullptr, Utc(2026, 3, 8, 7), All(Utc(2026, 3, 8, 7, 17))},
        {"second of two runs", nullptr, Utc(2026, 1, 5, 11, 17), All(Utc(2026, 1, 5, 11, 17)), 2},
        {"third of two runs", nullptr, Utc(2026, 1, 5, 11, 17, 1), kNone, 2},
        {"run on the end date", nullptr, Utc(2026, 1, 5, 10, 30), All(Utc(2026, 1, 5, 11, 17)), 0,
         Utc(2026, 1, 5, 11, 17)},
        {"run after the end date", nullptr, Utc(2026, 1, 5, 10, 30), kNone, 0, Utc(2026, 1, 5, 11, 16, 59)},
        {"from after the end date", nullptr, Utc(2026, 1, 5, 10, 30), kNone, 0, Utc(2026, 1, 5, 10)},
        {"zero minutes", [](TSchedulerData& d) { d.MinutelyMinutes = 0; }, Utc(2026, 1, 5, 12), kNone},
        {"negative minutes", [](TSchedulerData& d) { d.MinutelyMinutes = -5; }, Utc(2026, 1, 5, 12), kNone},
    });
}

// ---- Every N days: anchor 2026-03-01 08:00 UTC, every 2 days ----

void EveryTwoDaysAt8(TSchedulerData& d)
{
    d.SchedulerType = 2;
    d.DailyType = 0;
    d.DailyDays = 2;
    d.BeginDate = Utc(2026, 3, 1, 15);
    d.DailyHMS = Hms(8);
}

TEST_P(NextRunTest, EveryNDays)
{
    const Time anchor = Utc(2026, 3, 1, 8);
    Check(EveryTwoDaysAt8, {
        {"a second after the anchor", nullptr, anchor + 1, All(Utc(2026, 3, 3, 8))},
        {"on a run", nullptr, Utc(2026, 3, 5, 8), All(Utc(2026, 3, 5, 8))},
        {"the interval ignores summer time", nullptr, Utc(2026, 3, 9, 9), All(Utc(2026, 3, 11, 8))},
        {"the only run", nullptr, anchor - 3600, All(anchor), 1},
        {"second of one run", nullptr, anchor + 1, kNone, 1},
        {"before the end date", nullptr, anchor + 1, All(Utc(2026, 3, 3, 8)), 0, Utc(2026, 3, 4)},
        {"after the end date", nullptr, anchor + 1, kNone, 0, Utc(2026, 3, 2)},
        {"zero days", [](TSchedulerData& d) { d.DailyDays = 0; }, anchor + 1, kNone},
        {"unknown daily type", [](TSchedulerData& d) { d.DailyType = 2; }, anchor + 1, kNone},
    });
}

// ---- Daily by kind of day: anchor Friday 2026-01-02 12:00 UTC, the same date in every zone ----

void DailyByKindAtNoon(TSchedulerData& d)
{
    d.SchedulerType = 2;
    d.DailyType = 1;
    d.BeginDate = Utc(2026, 1, 2);
    d.DailyHMS = Hms(12);
}

void Weekdays(TSchedulerData& d) { d.DailyWhatDay = 1; }
void WeekendDays(TSchedulerData& d) { d.DailyWhatDay = 2; }
void EvenDaysFrom31st(TSchedulerData& d)
{
    d.DailyWhatDay = 3;
    d.BeginDate = Utc(2026, 1, 31);
}
void OddDaysFrom31st(TSchedulerData& d)
{
    d.DailyWhatDay = 4;
    d.BeginDate = Utc(2026, 1, 31);
}

// 20:00 UTC on Friday is already Saturday 01:30 in Kolkata.
void WeekdaysAt20(TSchedulerData& d)
{
    d.DailyWhatDay = 1;
    d.DailyHMS = Hms(20);
}

// 04:30 UTC is the evening before in New York in winter and just after midnight in summer;
// summer time begins there on Sunday 8 March 2026.
void WeekdaysAt0430FromSaturday7March(TSchedulerData& d)
{
    d.DailyWhatDay = 1;
    d.BeginDate = Utc(2026, 3, 7);
    d.DailyHMS = Hms(4, 30);
}

TEST_P(NextRunTest, DailyByKindOfDay)
{
    Check(DailyByKindAtNoon, {
        {"every day, third run", nullptr, Utc(2026, 1, 3, 13), All(Utc(2026, 1, 4, 12)), 3},
        {"every day, fourth of three", nullptr, Utc(2026, 1, 4, 13), kNone, 3},
        {"weekdays from a Saturday", Weekdays, Utc(2026, 1, 3, 10), All(Utc(2026, 1, 5, 12))},
        {"weekdays, Monday is the second run", Weekdays, Utc(2026, 1, 3, 13), All(Utc(2026, 1, 5, 12)), 2},
        {"weekdays, Monday beyond one run", Weekdays, Utc(2026, 1, 3, 13), kNone, 1},
        {"weekend from a Monday, third run", WeekendDays, Utc(2026, 1, 5, 13), All(Utc(2026, 1, 10, 12)), 3},
        {"weekend, beyond two runs", WeekendDays, Utc(2026, 1, 5, 13), kNone, 2},
        {"even days from an anchor on the 31st", EvenDaysFrom31st, Utc(2026, 1, 30), All(Utc(2026, 2, 2, 12)), 1},
        {"odd days, third run", OddDaysFrom31st, Utc(2026, 2, 1, 13), All(Utc(2026, 2, 3, 12)), 3},
        {"odd days, beyond two runs", OddDaysFrom31st, Utc(2026, 2, 1, 13), kNone, 2},
        {"unknown kind of day", [](TSchedulerData& d) { d.DailyWhatDay = 5; }, Utc(2026, 1, 3), kNone},
        // Kolkata sees Saturday and moves the run to Sunday 20:00 UTC, its Monday.
        {"weekdays at 20:00 UTC", WeekdaysAt20, Utc(2026, 1, 1),
         {Utc(2026, 1, 2, 20), Utc(2026, 1, 2, 20), Utc(2026, 1, 4, 20)}},
        // New York sees Friday evening in the anchor.
        {"weekdays at 04:30 UTC, anchor Saturday", WeekdaysAt0430FromSaturday7March, Utc(2026, 3, 7),
         {Utc(2026, 3, 9, 4, 30), Utc(2026, 3, 7, 4, 30), Utc(2026, 3, 9, 4, 30)}},
        // Sunday 04:30 UTC is still Saturday in New York: moved two days, to Tuesday.
        {"weekdays at 04:30 UTC across the change to summer time", WeekdaysAt0430FromSaturday7March,
         Utc(2026, 3, 7, 4, 30, 1), {Utc(2026, 3, 9, 4, 30), Utc(2026, 3, 10, 4, 30), Utc(2026, 3, 9, 4, 30)}},
        // Stepping to an even day keeps the local time of day, so the count moves by the saving.
        {"even day after the change to summer time",
         [](TSchedulerData& d) {
             d.DailyWhatDay = 3;
             d.BeginDate = Utc(2026, 3, 7);
         },
         Utc(2026, 3, 1), {Utc(2026, 3, 8, 12), Utc(2026, 3, 8, 11), Utc(2026, 3, 8, 12)}},
    });
}

// ---- Every N weeks: every 2 weeks on Monday and Thursday from Wednesday 2026-01-07 12:00 UTC ----

void MondayThursdayEveryTwoWeeks(TSchedulerData& d)
{
    d.SchedulerType = 3;
    d.WeeklyType = 0;
    d.WeeklyWeeks = 2;
    d.WeekWhatDayOfWeek = 0x20 | 0x04;
    d.BeginDate = Utc(2026, 1, 7);
    d.WeeklyHMS = Hms(12);
}

// Weekly at 10:00 UTC from Monday 2026-01-05; Tuesday 20:00 UTC is Wednesday 01:30 in Kolkata,
// a day whose run would still come, but the UTC time of day is past the anchor's.
void WednesdaysAt10(TSchedulerData& d)
{
    d.WeeklyWeeks = 1;
    d.WeekWhatDayOfWeek = 0x08;
    d.BeginDate = Utc(2026, 1, 5);
    d.WeeklyHMS = Hms(10);
}
void ThursdaysAt10(TSchedulerData& d)
{
    WednesdaysAt10(d);
    d.WeekWhatDayOfWeek = 0x04;
}

TEST_P(NextRunTest, EveryNWeeks)
{
    Check(MondayThursdayEveryTwoWeeks, {
        {"first run is that Thursday", nullptr, Utc(2026, 1, 1), All(Utc(2026, 1, 8, 12)), 1},
        {"after Thursday the next period's Monday", nullptr, Utc(2026, 1, 8, 12, 0, 1), All(Utc(2026, 1, 19, 12)),
         2},
        {"the second week of a period has no run", nullptr, Utc(2026, 1, 12, 10), All(Utc(2026, 1, 19, 12))},
        {"third run", nullptr, Utc(2026, 1, 19, 12, 0, 1), All(Utc(2026, 1, 22, 12)), 3},
        {"beyond two runs", nullptr, Utc(2026, 1, 19, 12, 0, 1), kNone, 2},
        {"only days before the anchor's weekday", [](TSchedulerData& d) { d.WeekWhatDayOfWeek = 0x20; },
         Utc(2026, 1, 1), All(Utc(2026, 1, 19, 12))},
        {"after the end date", nullptr, Utc(2026, 1, 8, 13), kNone, 0, Utc(2026, 1, 15)},
        {"no weekday", [](TSchedulerData& d) { d.WeekWhatDayOfWeek = 0; }, Utc(2026, 1, 1), kNone},
        {"only bits above Sunday", [](TSchedulerData& d) { d.WeekWhatDayOfWeek = 0x80; }, Utc(2026, 1, 1), kNone},
        {"zero weeks", [](TSchedulerData& d) { d.WeeklyWeeks = 0; }, Utc(2026, 1, 9), kNone},
        {"unknown weekly type", [](TSchedulerData& d) { d.WeeklyType = 2; }, Utc(2026, 1, 9), kNone},
        // 00:00 UTC on Tuesday is still Monday evening in New York: the weekday counts from
        // Monday while the days are added to Tuesday, so the Thursday run lands on Friday.
        {"Thursdays from a Tuesday at 00:00 UTC",
         [](TSchedulerData& d) {
             d.WeeklyWeeks = 1;
             d.WeekWhatDayOfWeek = 0x04;
         },
         Utc(2026, 3, 10), {Utc(2026, 3, 12, 12), Utc(2026, 3, 13, 12), Utc(2026, 3, 12, 12)}},
        // Kolkata skips a week for Wednesdays and runs Thursdays on Wednesday.
        {"Wednesdays from Tuesday 20:00 UTC", WednesdaysAt10, Utc(2026, 1, 6, 20),
         {Utc(2026, 1, 7, 10), Utc(2026, 1, 7, 10), Utc(2026, 1, 14, 10)}},
        {"Thursdays from Tuesday 20:00 UTC", ThursdaysAt10, Utc(2026, 1, 6, 20),
         {Utc(2026, 1, 8, 10), Utc(2026, 1, 8, 10), Utc(2026, 1, 7, 10)}},
    });
}

// ---- Week of the month: from Tuesday 2026-09-01 12:00 UTC (08:00 summer time in New York) ----

void WeekOfMonthFromSeptember(TSchedulerData& d)
{
    d.SchedulerType = 3;
    d.WeeklyType = 1;
    d.BeginDate = Utc(2026, 9, 1);
    d.WeeklyHMS = Hms(12);
}

void LastWeekFriday(TSchedulerData& d)
{
    d.WeekWhatNumber = 4;
    d.WeekWhatDayOfWeek = 0x02;
}
void FirstWeekMonday(TSchedulerData& d)
{
    d.WeekWhatNumber = 0;
    d.WeekWhatDayOfWeek = 0x20;
}
void SecondWeekWednesdayFromFebruary(TSchedulerData& d)
{
    d.WeekWhatNumber = 1;
    d.WeekWhatDayOfWeek = 0x08;
    d.BeginDate = Utc(2026, 2, 1);
}

TEST_P(NextRunTest, WeekOfMonth)
{
    Check(WeekOfMonthFromSeptember, {
        // September 2026 ends on a Wednesday: its last row has no Friday.
        {"last week Friday skips September", LastWeekFriday, Utc(2026, 9, 1), All(Utc(2026, 10, 30, 12))},
        {"last week Friday, the only run", LastWeekFriday, Utc(2026, 9, 1), All(Utc(2026, 10, 30, 12)), 1},
        // November to March hold no Friday in their last row.
        {"last week Friday after October", LastWeekFriday, Utc(2026, 10, 30, 12, 0, 1), All(Utc(2027, 4, 30, 12)),
         2},
        {"last week Friday beyond one run", LastWeekFriday, Utc(2026, 10, 30, 12, 0, 1), kNone, 1},
        {"after the end date", LastWeekFriday, Utc(2026, 9, 1), kNone, 0, Utc(2026, 10, 1)},
        // The first rows of September and October hold no Monday; November's run keeps the
        // local time of day, an hour later in UTC once New York's summer time is over.
        {"first week Monday", FirstWeekMonday, Utc(2026, 8, 1),
         {Utc(2026, 11, 2, 12), Utc(2026, 11, 2, 13), Utc(2026, 11, 2, 12)}},
        {"second week Wednesday", SecondWeekWednesdayFromFebruary, Utc(2026, 1, 1), All(Utc(2026, 2, 11, 12))},
        {"second week Wednesday after its row", SecondWeekWednesdayFromFebruary, Utc(2026, 2, 12),
         {Utc(2026, 3, 11, 12), Utc(2026, 3, 11, 11), Utc(2026, 3, 11, 12)}},
        {"no row of that number",
         [](TSchedulerData& d) {
             d.WeekWhatNumber = 7;
             d.WeekWhatDayOfWeek = 0x7F;
         },
         Utc(2026, 9, 1), kNone},
    });
}

// First-week Mondays from a winter anchor (07:00 in New York): February, March and June 2026.
void FirstWeekMondayFromJanuary(TSchedulerData& d)
{
    WeekOfMonthFromSeptember(d);
    FirstWeekMonday(d);
    d.BeginDate = Utc(2026, 1, 5);
}

TEST_P(NextRunTest, EndAfterRunsKeepsTheRunOfTheOtherSeason)
{
    Check(FirstWeekMondayFromJanuary, {
        {"without an end", nullptr, Utc(2026, 6, 1, 10), All(Utc(2026, 6, 1, 12))},
        {"third run of three", nullptr, Utc(2026, 6, 1, 10), All(Utc(2026, 6, 1, 12)), 3},
        {"third run of two", nullptr, Utc(2026, 6, 1, 10), kNone, 2},
    });
}

// ---- Monthly by days: the 31st from Saturday 2026-01-31 12:00 UTC (07:00 winter time in New York) ----

void On31st(TSchedulerData& d)
{
    d.SchedulerType = 4;
    d.MonthlyType = 0;
    d.MonthlyDayOfMonth32 = 0x00000001;
    d.MonthlyMonths = 1;
    d.BeginDate = Utc(2026, 1, 31);
    d.MonthlyHMS = Hms(12);
}

// Days 1 and 15 every 2 months from 20 January: January's are before the anchor.
void FirstAndFifteenthEveryTwoMonths(TSchedulerData& d)
{
    d.MonthlyDayOfMonth32 = 0x40000000 | 0x00010000;
    d.MonthlyMonths = 2;
    d.BeginDate = Utc(2026, 1, 20);
}

void On31stEveryYearFromApril(TSchedulerData& d)
{
    d.MonthlyMonths = 12;
    d.BeginDate = Utc(2026, 4, 10);
}

TEST_P(NextRunTest, MonthlyByDays)
{
    Check(On31st, {
        {"the anchor", nullptr, Utc(2026, 1, 1), All(Utc(2026, 1, 31, 12))},
        // February has no 31st; the run keeps 07:00 local, 11:00 UTC in New York's summer.
        {"the 31st skips February", nullptr, Utc(2026, 1, 31, 12, 0, 1),
         {Utc(2026, 3, 31, 12), Utc(2026, 3, 31, 11), Utc(2026, 3, 31, 12)}, 2},
        {"the 31st beyond one run", nullptr, Utc(2026, 1, 31, 12, 0, 1), kNone, 1},
        {"the 31st skips April", nullptr, Utc(2026, 4, 2),
         {Utc(2026, 5, 31, 12), Utc(2026, 5, 31, 11), Utc(2026, 5, 31, 12)}},
        // 00:00 UTC on 1 April is still 31 March in New York and the UTC time of day is before
        // the anchor's: that day's run, already past, is the answer there.
        {"local month still March at 00:00 UTC", nullptr, Utc(2026, 4, 1),
         {Utc(2026, 5, 31, 12), Utc(2026, 3, 31, 11), Utc(2026, 5, 31, 12)}},
        {"candidate after the end date", nullptr, Utc(2026, 1, 31, 12, 0, 1), kNone, 0, Utc(2026, 3, 1)},
        {"1st and 15th every 2 months, first run", FirstAndFifteenthEveryTwoMonths, Utc(2026, 1, 10),
         All(Utc(2026, 3, 1, 12))},
        {"1st and 15th every 2 months, second run", FirstAndFifteenthEveryTwoMonths, Utc(2026, 3, 1, 12, 0, 1),
         {Utc(2026, 3, 15, 12), Utc(2026, 3, 15, 11), Utc(2026, 3, 15, 12)}, 2},
        {"1st and 15th every 2 months, second of one", FirstAndFifteenthEveryTwoMonths, Utc(2026, 3, 1, 12, 0, 1),
         kNone, 1},
        {"1st and 15th every 2 months, third run from an inactive month", FirstAndFifteenthEveryTwoMonths,
         Utc(2026, 4, 10), {Utc(2026, 5, 1, 12), Utc(2026, 5, 1, 11), Utc(2026, 5, 1, 12)}, 3},
        {"1st and 15th every 2 months, third of two", FirstAndFifteenthEveryTwoMonths, Utc(2026, 4, 10), kNone, 2},
        {"the 31st every 12 months from April", On31stEveryYearFromApril, Utc(2026, 4, 1), kNone},
        {"the 31st every 12 months from April, later", On31stEveryYearFromApril, Utc(2027, 6, 1), kNone},
        {"no day", [](TSchedulerData& d) { d.MonthlyDayOfMonth32 = 0; }, Utc(2026, 1, 1), kNone},
        {"zero months", [](TSchedulerData& d) { d.MonthlyMonths = 0; }, Utc(2026, 2, 1), kNone},
        {"unknown monthly type", [](TSchedulerData& d) { d.MonthlyType = 2; }, Utc(2026, 1, 1), kNone},
        // 20:00 UTC on 31 January is 1 February in Kolkata, a month without a 31st.
        {"the 31st at 20:00 UTC", [](TSchedulerData& d) { d.MonthlyHMS = Hms(20); }, Utc(2026, 1, 1),
         {Utc(2026, 1, 31, 20), Utc(2026, 1, 31, 20), Utc(2026, 3, 30, 20)}},
    });
}

// ---- Monthly by kind of day: from Monday 2026-01-05 12:00 UTC (07:00 winter time in New York) ----

void MonthlyByKindFromJanuary(TSchedulerData& d)
{
    d.SchedulerType = 4;
    d.MonthlyType = 1;
    d.MonthlyEveryMonths = 1;
    d.BeginDate = Utc(2026, 1, 5);
    d.MonthlyHMS = Hms(12);
}

// Saturday 31 January, Saturday 28 February, Sunday 29 March, Sunday 31 May.
void LastWeekendDay(TSchedulerData& d)
{
    d.MonthlyWhatNumberWeek = 4;
    d.MonthlyWhatDayOfWeek = 2;
}

// From 10 January: January's first Monday is before the anchor; March's is the 2nd.
void FirstMondayEveryTwoMonths(TSchedulerData& d)
{
    d.MonthlyEveryMonths = 2;
    d.MonthlyWhatDayOfWeek = 6;
    d.BeginDate = Utc(2026, 1, 10);
}

TEST_P(NextRunTest, MonthlyByKindOfDay)
{
    Check(MonthlyByKindFromJanuary, {
        {"last weekend day, January", LastWeekendDay, Utc(2026, 1, 1), All(Utc(2026, 1, 31, 12))},
        {"last weekend day, February", LastWeekendDay, Utc(2026, 1, 31, 12, 0, 1), All(Utc(2026, 2, 28, 12))},
        {"last weekend day, March in summer time", LastWeekendDay, Utc(2026, 3, 1),
         {Utc(2026, 3, 29, 12), Utc(2026, 3, 29, 11), Utc(2026, 3, 29, 12)}},
        {"last weekend day, May ends on Sunday", LastWeekendDay, Utc(2026, 4, 30), All(Utc(2026, 5, 31, 12))},
        {"after the end date", LastWeekendDay, Utc(2026, 1, 1), kNone, 0, Utc(2026, 1, 30)},
        {"first Monday every 2 months, second run", FirstMondayEveryTwoMonths, Utc(2026, 3, 3),
         {Utc(2026, 5, 4, 12), Utc(2026, 5, 4, 11), Utc(2026, 5, 4, 12)}, 2},
        {"first Monday every 2 months, second of one", FirstMondayEveryTwoMonths, Utc(2026, 3, 3), kNone, 1},
        {"first Monday every 2 months, from an inactive month", FirstMondayEveryTwoMonths, Utc(2026, 2, 3),
         All(Utc(2026, 3, 2, 12))},
        {"kind above 11", [](TSchedulerData& d) { d.MonthlyWhatDayOfWeek = 12; }, Utc(2026, 1, 1), kNone},
        {"negative kind", [](TSchedulerData& d) { d.MonthlyWhatDayOfWeek = -1; }, Utc(2026, 1, 1), kNone},
        {"zero months", [](TSchedulerData& d) { d.MonthlyEveryMonths = 0; }, Utc(2026, 1, 1), kNone},
        {"no occurrence of that number",
         [](TSchedulerData& d) {
             d.MonthlyWhatNumberWeek = 9;
             d.MonthlyWhatDayOfWeek = 6;
         },
         Utc(2026, 1, 1), kNone},
    });
}

TEST_P(NextRunTest, MonthlyDayOfKindInFebruary2026)
{
    // February 2026 begins on a Sunday and ends on Saturday the 28th.
    struct Case {
        int number, kind, day;
    };
    const Case cases[] = {
        {0, 0, 1}, {0, 1, 2},   {3, 1, 5},  {1, 2, 7},  {2, 2, 8},  {3, 2, 14}, {1, 3, 4},  {3, 4, 7},  {0, 5, 1},
        {2, 11, 21}, {3, 9, 26}, {4, 0, 28}, {4, 1, 27}, {4, 2, 28}, {4, 3, 28}, {4, 4, 27}, {4, 6, 23},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "number " << c.number << " kind " << c.kind);
        TSchedulerData d;
        d.SchedulerType = 4;
        d.MonthlyType = 1;
        d.MonthlyWhatNumberWeek = c.number;
        d.MonthlyWhatDayOfWeek = c.kind;
        d.BeginDate = Utc(2026, 2, 1);
        d.MonthlyHMS = Hms(12);
        EXPECT_EQ(Show(CScheduleCalculator::NextRunTime(Utc(2026, 1, 1), d)), Show(Utc(2026, 2, c.day, 12)));
    }
}

// ---- Yearly by date: 29 February from Sunday 2026-03-01 12:00 UTC ----

void LeapDay(TSchedulerData& d)
{
    d.SchedulerType = 5;
    d.YearlyType = 0;
    d.YearWhatMonth = 2;
    d.YearWhatDay = 29;
    d.BeginDate = Utc(2026, 3, 1);
    d.YearlyHMS = Hms(12);
}

// From Friday 2 January, 07:00 winter time in New York.
void JulyFourth(TSchedulerData& d)
{
    d.YearWhatMonth = 7;
    d.YearWhatDay = 4;
    d.BeginDate = Utc(2026, 1, 2);
}

// 07:30 UTC is 02:30 winter time in New York, an hour that 8 March 2026 skips there.
void EighthMarchAt0730(TSchedulerData& d)
{
    d.YearWhatMonth = 3;
    d.YearWhatDay = 8;
    d.BeginDate = Utc(2026, 1, 2);
    d.YearlyHMS = Hms(7, 30);
}

TEST_P(NextRunTest, YearlyByDate)
{
    Check(LeapDay, {
        {"29 February, first leap year", nullptr, Utc(2026, 1, 1), All(Utc(2028, 2, 29, 12))},
        {"29 February, second run", nullptr, Utc(2028, 2, 29, 12, 0, 1), All(Utc(2032, 2, 29, 12)), 2},
        {"29 February, second of one", nullptr, Utc(2028, 2, 29, 12, 0, 1), kNone, 1},
        {"29 February is not 1 March in a common year", nullptr, Utc(2029, 3, 1), All(Utc(2032, 2, 29, 12))},
        {"4 July in summer time", JulyFourth, Utc(2026, 1, 1),
         {Utc(2026, 7, 4, 12), Utc(2026, 7, 4, 11), Utc(2026, 7, 4, 12)}},
        {"4 July, second run", JulyFourth, Utc(2026, 7, 5),
         {Utc(2027, 7, 4, 12), Utc(2027, 7, 4, 11), Utc(2027, 7, 4, 12)}, 2},
        {"4 July, second of one", JulyFourth, Utc(2026, 7, 5), kNone, 1},
        {"a time of day that summer time skips", EighthMarchAt0730, Utc(2026, 1, 1),
         {Utc(2026, 3, 8, 7, 30), Utc(2027, 3, 8, 7, 30), Utc(2026, 3, 8, 7, 30)}},
        {"month 13", [](TSchedulerData& d) { d.YearWhatMonth = 13; }, Utc(2026, 1, 1), kNone},
        {"unknown yearly type", [](TSchedulerData& d) { d.YearlyType = 2; }, Utc(2026, 1, 1), kNone},
    });
}

// ---- Yearly by kind of day: the fourth Thursday of November from Friday 2026-01-02 12:00 UTC ----

void FourthThursdayOfNovember(TSchedulerData& d)
{
    d.SchedulerType = 5;
    d.YearlyType = 1;
    d.YearWhatNumberWeek = 3;
    d.YearWhatDayOfWeek = 9;
    d.YearWhatMonthOfSomeDay = 11;
    d.BeginDate = Utc(2026, 1, 2);
    d.YearlyHMS = Hms(12);
}

void LastSundayOfMarch(TSchedulerData& d)
{
    d.YearWhatNumberWeek = 4;
    d.YearWhatDayOfWeek = 5;
    d.YearWhatMonthOfSomeDay = 3;
}

TEST_P(NextRunTest, YearlyByKindOfDay)
{
    Check(FourthThursdayOfNovember, {
        {"this year's", nullptr, Utc(2026, 1, 1), All(Utc(2026, 11, 26, 12))},
        {"next year's", nullptr, Utc(2026, 11, 26, 12, 0, 1), All(Utc(2027, 11, 25, 12)), 2},
        {"next year's beyond one run", nullptr, Utc(2026, 11, 26, 12, 0, 1), kNone, 1},
        {"from after the month", nullptr, Utc(2026, 12, 1), All(Utc(2027, 11, 25, 12))},
        {"last Sunday of March in summer time", LastSundayOfMarch, Utc(2026, 1, 1),
         {Utc(2026, 3, 29, 12), Utc(2026, 3, 29, 11), Utc(2026, 3, 29, 12)}},
        {"kind above 11", [](TSchedulerData& d) { d.YearWhatDayOfWeek = 12; }, Utc(2026, 1, 1), kNone},
        {"month 0", [](TSchedulerData& d) { d.YearWhatMonthOfSomeDay = 0; }, Utc(2026, 1, 1), kNone},
    });
}

// ---- Kind and end ----

void FromMonday5January(TSchedulerData& d)
{
    d.BeginDate = Utc(2026, 1, 5);
    d.MinutelyHMS = Hms(10);
}

TEST_P(NextRunTest, ScheduleKindAndEnd)
{
    Check(FromMonday5January, {
        {"no recurrence", [](TSchedulerData& d) { d.SchedulerType = 0; }, Utc(2026, 1, 1), kNone},
        {"unknown kind", [](TSchedulerData& d) { d.SchedulerType = 6; }, Utc(2026, 1, 1), kNone},
        {"negative kind", [](TSchedulerData& d) { d.SchedulerType = -1; }, Utc(2026, 1, 1), kNone},
        {"default schedule, every 60 minutes", nullptr, Utc(2026, 1, 5, 10, 30), All(Utc(2026, 1, 5, 11))},
        {"end date ignored without end type 2", [](TSchedulerData& d) { d.EndDate = Utc(2026, 1, 1); },
         Utc(2026, 1, 5, 10, 30), All(Utc(2026, 1, 5, 11))},
    });
}

}  // namespace
