// The next run of each schedule kind, in zones without offset, with daylight saving on either
// side of the Atlantic and with a half-hour offset. Daily to yearly runs keep the local time of
// day that was chosen on local calendar days, so the tables are written in local time and hold
// in every zone; every N minutes is a fixed interval of the count.
#include "execution/schedule/NextRunCalculation.h"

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

// Renders a time value as a UTC calendar string, so an EXPECT_EQ on two results prints readable
// dates instead of raw seconds. 0 is the value NextRunTime returns when no run remains, and it
// prints as "no run".
std::string Show(Time t) {
    if (t == 0) return "no run";
    // gmtime_r takes a std::time_t, so the 64-bit value is converted to that type first. The
    // broken-down fields are filled in UTC whatever zone the test has set.
    const std::time_t value = static_cast<std::time_t>(t);
    std::tm tm{};
    gmtime_r(&value, &tm);
    char text[40];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S UTC", &tm);
    return text;
}

using tw::test::ZoneScope;

// Forwards to the shared LocalClock helper. Hour, minute and second default to zero, so
// Local(2026, 3, 1) is the first moment of 1 March.
Time Local(int year, int month, int day, int hour = 0, int minute = 0, int second = 0) {
    return tw::test::LocalClock(year, month, day, hour, minute, second);
}

// A time of day carried by a whole time value chosen in winter, as the schedule dialogs store it.
Time Hms(int hour, int minute = 0) { return Local(2001, 2, 3, hour, minute); }

// A missing zone file would silently fall back to UTC and hide the zone cases.
long WinterOffset() {
    // Noon UTC on 15 January falls outside summer time in both the New York and Berlin zones. The
    // offset read back must therefore equal the January value in kWinterOffsets.
    const std::time_t winter = static_cast<std::time_t>(Utc(2026, 1, 15, 12));
    std::tm local{};
    localtime_r(&winter, &local);
    return local.tm_gmtoff;
}

// The values are indexes into kZoneNames, kWinterOffsets and the names in ZoneTestName, so all
// four lists must keep the same order.
enum Zone { kUtc, kNewYork, kKolkata, kBerlin };
const char* const kZoneNames[] = {"UTC", "America/New_York", "Asia/Kolkata", "Europe/Berlin"};
// Seconds east of UTC in January: New York 5 hours behind (-18000), Kolkata 5 hours 30 ahead
// (19800), Berlin 1 hour ahead (3600).
const long kWinterOffsets[] = {0, -5 * 3600, 5 * 3600 + 1800, 3600};

// NextRunTime returns 0 when no further run exists. Rows expecting no run use this name for that
// value.
const Time kNone = 0;

// One case of a table: the table's schedule, changed by `variant`, ending after `runs` runs
// or at `endDate` when they are set.
struct Row {
    // Passed to SCOPED_TRACE so that a failing row is named in the test output.
    const char* name;
    // An optional change applied after the table's base schedule; nullptr leaves the base
    // unchanged.
    void (*variant)(TSchedulerData&);
    // The moment passed to NextRunTime. A run falling exactly on it is returned, as the "on the
    // grid" and "on a run" rows expect.
    Time from;
    Time expected;
    // When positive, the schedule ends after that many runs counted from its first run. A result
    // beyond the N-th run then becomes kNone.
    int runs = 0;
    // When nonzero, this is the last moment a run may fall on. In the minutely table a run exactly
    // at the end date is still returned.
    Time endDate = 0;
};

// The parameter is a Zone value, so every TEST_P here runs once per zone. Each table must hold
// unchanged in all four zones, which is how the file checks that calendar schedules follow local
// time.
class NextRunTest : public ::testing::TestWithParam<int> {
protected:
    // zone_ keeps a ZoneScope for the parameter's zone alive from here until TearDown. Every
    // NextRunTime call in the test body therefore runs under that zone.
    void SetUp() override {
        zone_.emplace(kZoneNames[GetParam()]);
        // A failed ASSERT in SetUp is fatal, so gtest skips the test body. Without this, the
        // tables would run in a zone that quietly behaves as UTC.
        ASSERT_EQ(WinterOffset(), kWinterOffsets[GetParam()]) << "zone data missing for " << kZoneNames[GetParam()];
    }

    // Ends this zone's ZoneScope before the next parameter's SetUp creates another one.
    void TearDown() override { zone_.reset(); }

    // Builds each row's data from a fresh TSchedulerData in a fixed order: base schedule, then the
    // row's variant, then the end settings. A variant may therefore replace any base field, such
    // as BeginDate, and the end fields override anything the base or variant set.
    static void Check(void (*base)(TSchedulerData&), const std::vector<Row>& rows) {
        for (const Row& row : rows) {
            SCOPED_TRACE(row.name);
            TSchedulerData data;
            base(data);
            if (row.variant) row.variant(data);
            // EndType 1 ends the schedule after OccurrencesToEnd runs.
            if (row.runs > 0) {
                data.EndType = 1;
                data.OccurrencesToEnd = row.runs;
            }
            // Applied after the run count, so a row setting both would end by date with EndType 2.
            // No row in these tables sets both.
            if (row.endDate != 0) {
                data.EndType = 2;
                data.EndDate = row.endDate;
            }
            // Both sides go through Show, so a mismatch prints two UTC dates rather than two
            // integers.
            EXPECT_EQ(Show(CScheduleCalculator::NextRunTime(row.from, data)), Show(row.expected));
        }
    }

private:
    // Held in std::optional so that SetUp can construct it once GetParam() is known, and TearDown
    // can destroy it explicitly.
    std::optional<ZoneScope> zone_;
};

// Gives each instantiation a readable suffix, such as Zones/NextRunTest.EveryNDays/Berlin. The
// names list is indexed by the Zone value, in enum order.
std::string ZoneTestName(const ::testing::TestParamInfo<int>& info) {
    const char* const names[] = {"Utc", "NewYork", "Kolkata", "Berlin"};
    return names[info.param];
}

// Creates four instantiations of every TEST_P in the fixture, one per zone.
INSTANTIATE_TEST_SUITE_P(Zones, NextRunTest, ::testing::Values(kUtc, kNewYork, kKolkata, kBerlin), ZoneTestName);

// ---- Every N minutes: anchor 2026-01-05 10:17:00 UTC, every 60 minutes ----

void EveryHourAt17(TSchedulerData& d) {
    // Kind 1 is every N minutes, as the table heading and the default row in ScheduleKindAndEnd
    // expect.
    d.SchedulerType = 1;
    // The begin day is 5 January. Its 03:00 hour comes before the anchor, and the first run is
    // still 10:17 that day, as the "before the begin day" row expects.
    d.BeginDate = Utc(2026, 1, 5, 3);
    // The rows expect the anchor at 10:17 UTC on the begin day in every zone; the 2001 date
    // carries no weight in any expected run.
    d.MinutelyHMS = Utc(2001, 2, 3, 10, 17);
    // Runs every 60 minutes from the anchor: 10:17, 11:17, 12:17 UTC and so on. The interval is a
    // fixed count of seconds, which a change of the clock does not shift.
    d.MinutelyMinutes = 60;
}

// Worked case: with two runs, the runs are 10:17 and 11:17. From 11:17:00 the answer is 11:17,
// while from 11:17:01 the third run at 12:17 exceeds the count and gives kNone. An end date of
// 11:17 still admits the 11:17 run; 11:16:59 does not. Zero and negative intervals give no run.
TEST_P(NextRunTest, EveryNMinutes) {
    Check(EveryHourAt17,
          {
              {"from the anchor", nullptr, Utc(2026, 1, 5, 10, 17), (Utc(2026, 1, 5, 10, 17))},
              {"a second after the anchor", nullptr, Utc(2026, 1, 5, 10, 17, 1), (Utc(2026, 1, 5, 11, 17))},
              {"on the grid", nullptr, Utc(2026, 1, 5, 11, 17), (Utc(2026, 1, 5, 11, 17))},
              {"before the begin day", nullptr, Utc(2026, 1, 1), (Utc(2026, 1, 5, 10, 17))},
              {"the grid ignores summer time", nullptr, Utc(2026, 3, 8, 7), (Utc(2026, 3, 8, 7, 17))},
              {"second of two runs", nullptr, Utc(2026, 1, 5, 11, 17), (Utc(2026, 1, 5, 11, 17)), 2},
              {"third of two runs", nullptr, Utc(2026, 1, 5, 11, 17, 1), kNone, 2},
              {"run on the end date", nullptr, Utc(2026, 1, 5, 10, 30), (Utc(2026, 1, 5, 11, 17)), 0,
               Utc(2026, 1, 5, 11, 17)},
              {"run after the end date", nullptr, Utc(2026, 1, 5, 10, 30), kNone, 0, Utc(2026, 1, 5, 11, 16, 59)},
              {"from after the end date", nullptr, Utc(2026, 1, 5, 10, 30), kNone, 0, Utc(2026, 1, 5, 10)},
              {"zero minutes", [](TSchedulerData& d) { d.MinutelyMinutes = 0; }, Utc(2026, 1, 5, 12), kNone},
              {"negative minutes", [](TSchedulerData& d) { d.MinutelyMinutes = -5; }, Utc(2026, 1, 5, 12), kNone},
          });
}

// ---- Every N days: from 2026-03-01 08:00, every 2 days ----

void EveryTwoDaysAt8(TSchedulerData& d) {
    // Kind 2 with daily type 0 counts local days from the begin day.
    d.SchedulerType = 2;
    d.DailyType = 0;
    // Runs on every second day: 1, 3, 5, 7, 9, 11 March and so on.
    d.DailyDays = 2;
    // The 15:00 hour of the begin date does not push back that day's run: the table expects a run
    // at 08:00 on 1 March.
    d.BeginDate = Local(2026, 3, 1, 15);
    d.DailyHMS = Hms(8);
}

// From 9 March 09:00 the 9th's run has passed, so the answer is 11 March at 08:00 local. This
// holds even in New York, whose clock moved forward on 8 March. With one run, the anchor is both
// first and last. An end date at midnight on 4 March admits the 3 March run; midnight on 2 March
// does not.
TEST_P(NextRunTest, EveryNDays) {
    const Time anchor = Local(2026, 3, 1, 8);
    Check(EveryTwoDaysAt8,
          {
              {"a second after the anchor", nullptr, anchor + 1, (Local(2026, 3, 3, 8))},
              {"on a run", nullptr, Local(2026, 3, 5, 8), (Local(2026, 3, 5, 8))},
              {"the interval ignores summer time", nullptr, Local(2026, 3, 9, 9), (Local(2026, 3, 11, 8))},
              {"the only run", nullptr, anchor - 3600, (anchor), 1},
              {"second of one run", nullptr, anchor + 1, kNone, 1},
              {"before the end date", nullptr, anchor + 1, (Local(2026, 3, 3, 8)), 0, Local(2026, 3, 4)},
              {"after the end date", nullptr, anchor + 1, kNone, 0, Local(2026, 3, 2)},
              {"zero days", [](TSchedulerData& d) { d.DailyDays = 0; }, anchor + 1, kNone},
              {"unknown daily type", [](TSchedulerData& d) { d.DailyType = 2; }, anchor + 1, kNone},
          });
}

// ---- Daily by kind of day: from Friday 2026-01-02 12:00 ----

void DailyByKindAtNoon(TSchedulerData& d) {
    // Daily type 1 picks days by the DailyWhatDay kind each row sets. With DailyWhatDay left at
    // its default, the "every day" rows expect runs on 2, 3 and 4 January.
    d.SchedulerType = 2;
    d.DailyType = 1;
    // The begin day is Friday 2 January at midnight, so the first run is that Friday at 12:00.
    d.BeginDate = Local(2026, 1, 2);
    d.DailyHMS = Hms(12);
}

// Kind 1 runs Monday to Friday. From Saturday 3 January the next run is Monday 5 January, and
// since Friday 2 January is run one, Monday is run two.
void Weekdays(TSchedulerData& d) { d.DailyWhatDay = 1; }
// Kind 2 runs on Saturdays and Sundays. The runs are 3, 4 and 10 January, so from Monday 5 January
// the third run is Saturday 10 January.
void WeekendDays(TSchedulerData& d) { d.DailyWhatDay = 2; }
// Kind 3 runs on even days of the month. The 31st and 1 February are both odd, so the first run is
// 2 February.
void EvenDaysFrom31st(TSchedulerData& d) {
    d.DailyWhatDay = 3;
    d.BeginDate = Local(2026, 1, 31);
}
// Kind 4 runs on odd days. 31 January, 1 February and 3 February are runs one to three, so two
// runs fall on consecutive days across the month end.
void OddDaysFrom31st(TSchedulerData& d) {
    d.DailyWhatDay = 4;
    d.BeginDate = Local(2026, 1, 31);
}

// A late hour stays on its own day in every zone.
void WeekdaysAt20(TSchedulerData& d) {
    // From New Year's Day, the next weekday is Friday 2 January, and its run is at 20:00.
    d.DailyWhatDay = 1;
    d.DailyHMS = Hms(20);
}

// An early hour from the Saturday before New York's change to summer time (Sunday 8 March
// 2026).
void WeekdaysAt0430FromSaturday7March(TSchedulerData& d) {
    // Begins on a Saturday, so the first weekday run is Monday 9 March.
    d.DailyWhatDay = 1;
    d.BeginDate = Local(2026, 3, 7);
    // The time of day was chosen on a winter date. The rows expect 04:30 local on Monday 9 March,
    // after New York has moved to summer time.
    d.DailyHMS = Hms(4, 30);
}

TEST_P(NextRunTest, DailyByKindOfDay) {
    Check(
        DailyByKindAtNoon,
        {
            {"every day, third run", nullptr, Local(2026, 1, 3, 13), (Local(2026, 1, 4, 12)), 3},
            {"every day, fourth of three", nullptr, Local(2026, 1, 4, 13), kNone, 3},
            {"weekdays from a Saturday", Weekdays, Local(2026, 1, 3, 10), (Local(2026, 1, 5, 12))},
            {"weekdays, Monday is the second run", Weekdays, Local(2026, 1, 3, 13), (Local(2026, 1, 5, 12)), 2},
            {"weekdays, Monday beyond one run", Weekdays, Local(2026, 1, 3, 13), kNone, 1},
            {"weekend from a Monday, third run", WeekendDays, Local(2026, 1, 5, 13), (Local(2026, 1, 10, 12)), 3},
            {"weekend, beyond two runs", WeekendDays, Local(2026, 1, 5, 13), kNone, 2},
            {"even days from an anchor on the 31st", EvenDaysFrom31st, Local(2026, 1, 30), (Local(2026, 2, 2, 12)), 1},
            {"odd days, third run", OddDaysFrom31st, Local(2026, 2, 1, 13), (Local(2026, 2, 3, 12)), 3},
            {"odd days, beyond two runs", OddDaysFrom31st, Local(2026, 2, 1, 13), kNone, 2},
            {"unknown kind of day", [](TSchedulerData& d) { d.DailyWhatDay = 5; }, Local(2026, 1, 3), kNone},
            {"weekdays at 20:00", WeekdaysAt20, Local(2026, 1, 1), Local(2026, 1, 2, 20)},
            {"weekdays at 04:30, anchor Saturday", WeekdaysAt0430FromSaturday7March, Local(2026, 3, 7),
             Local(2026, 3, 9, 4, 30)},
            {"weekdays at 04:30 across the change to summer time", WeekdaysAt0430FromSaturday7March,
             Local(2026, 3, 7, 4, 30, 1), Local(2026, 3, 9, 4, 30)},
            {"even day after the change to summer time",
             [](TSchedulerData& d) {
                 // The begin day 7 March is odd, so the first even day is Sunday 8 March, the day
                 // New York moves to summer time. Its run is still at 12:00 local.
                 d.DailyWhatDay = 3;
                 d.BeginDate = Local(2026, 3, 7);
             },
             Local(2026, 3, 1), Local(2026, 3, 8, 12)},
        });
}

// ---- Every N weeks: every 2 weeks on Monday and Thursday from Wednesday 2026-01-07 12:00 ----

void MondayThursdayEveryTwoWeeks(TSchedulerData& d) {
    // Kind 3 with weekly type 0 runs on the weekdays set in WeekWhatDayOfWeek, every WeeklyWeeks
    // weeks.
    d.SchedulerType = 3;
    d.WeeklyType = 0;
    d.WeeklyWeeks = 2;
    // One bit per weekday. The helpers and row names in this file use 0x40 for Sunday, 0x20
    // Monday, 0x08 Wednesday, 0x04 Thursday and 0x02 Friday; 0x80 lies above Sunday and selects no
    // day.
    d.WeekWhatDayOfWeek = 0x20 | 0x04;
    // The anchor week holds Monday 5 January, which comes before this Wednesday, so the first run
    // is Thursday 8 January. The next active week holds Monday 19 and Thursday 22 January.
    d.BeginDate = Local(2026, 1, 7);
    d.WeeklyHMS = Hms(12);
}

// Weekly at 10:00 from Monday 2026-01-05, asked on a Tuesday evening.
void WednesdaysAt10(TSchedulerData& d) {
    // A one-week period with Wednesday only, beginning Monday 5 January at 10:00.
    d.WeeklyWeeks = 1;
    d.WeekWhatDayOfWeek = 0x08;
    d.BeginDate = Local(2026, 1, 5);
    d.WeeklyHMS = Hms(10);
}
void ThursdaysAt10(TSchedulerData& d) {
    // Reuses the whole Wednesday schedule and only swaps the weekday bit, so the two rows differ
    // in nothing else.
    WednesdaysAt10(d);
    d.WeekWhatDayOfWeek = 0x04;
}

// The Tuesday 20:00 rows check that the weekday comes from the local date. In New York, 20:00 on
// Tuesday is already Wednesday in UTC.
TEST_P(NextRunTest, EveryNWeeks) {
    Check(
        MondayThursdayEveryTwoWeeks,
        {
            {"first run is that Thursday", nullptr, Local(2026, 1, 1), (Local(2026, 1, 8, 12)), 1},
            {"after Thursday the next period's Monday", nullptr, Local(2026, 1, 8, 12, 0, 1), (Local(2026, 1, 19, 12)),
             2},
            {"the second week of a period has no run", nullptr, Local(2026, 1, 12, 10), (Local(2026, 1, 19, 12))},
            {"third run", nullptr, Local(2026, 1, 19, 12, 0, 1), (Local(2026, 1, 22, 12)), 3},
            {"beyond two runs", nullptr, Local(2026, 1, 19, 12, 0, 1), kNone, 2},
            {"only days before the anchor's weekday", [](TSchedulerData& d) { d.WeekWhatDayOfWeek = 0x20; },
             Local(2026, 1, 1), (Local(2026, 1, 19, 12))},
            {"after the end date", nullptr, Local(2026, 1, 8, 13), kNone, 0, Local(2026, 1, 15)},
            {"no weekday", [](TSchedulerData& d) { d.WeekWhatDayOfWeek = 0; }, Local(2026, 1, 1), kNone},
            {"only bits above Sunday", [](TSchedulerData& d) { d.WeekWhatDayOfWeek = 0x80; }, Local(2026, 1, 1), kNone},
            {"zero weeks", [](TSchedulerData& d) { d.WeeklyWeeks = 0; }, Local(2026, 1, 9), kNone},
            {"unknown weekly type", [](TSchedulerData& d) { d.WeeklyType = 2; }, Local(2026, 1, 9), kNone},
            {"Thursdays from a Tuesday at midnight",
             [](TSchedulerData& d) {
                 // Every week on Thursday. From midnight on Tuesday 10 March, the run is two days
                 // later, 12 March at 12:00.
                 d.WeeklyWeeks = 1;
                 d.WeekWhatDayOfWeek = 0x04;
             },
             Local(2026, 3, 10), Local(2026, 3, 12, 12)},
            {"Wednesdays from Tuesday 20:00", WednesdaysAt10, Local(2026, 1, 6, 20), Local(2026, 1, 7, 10)},
            {"Thursdays from Tuesday 20:00", ThursdaysAt10, Local(2026, 1, 6, 20), Local(2026, 1, 8, 10)},
        });
}

// ---- Week of the month: from Tuesday 2026-09-01 12:00 ----

void WeekOfMonthFromSeptember(TSchedulerData& d) {
    // Weekly type 1 picks one weekday in one row of each month. WeekWhatNumber chooses the row (0
    // the first, 1 the second, 4 the last, per the helper names), and WeekWhatDayOfWeek chooses
    // the day.
    d.SchedulerType = 3;
    d.WeeklyType = 1;
    d.BeginDate = Local(2026, 9, 1);
    d.WeeklyHMS = Hms(12);
}

// The expectations show that rows begin on Sunday. September's last row, Sunday 27 to Wednesday
// 30, has no Friday; October's, Sunday 25 to Saturday 31, holds Friday 30.
void LastWeekFriday(TSchedulerData& d) {
    d.WeekWhatNumber = 4;
    d.WeekWhatDayOfWeek = 0x02;
}
// With rows beginning on Sunday, November's first row runs from Sunday 1 to Saturday 7 and holds
// Monday 2, the expected run.
void FirstWeekMonday(TSchedulerData& d) {
    d.WeekWhatNumber = 0;
    d.WeekWhatDayOfWeek = 0x20;
}
// February and March 2026 both begin on a Sunday, so each second row runs from the 8th to the 14th
// and its Wednesday is the 11th. From 12 February, the next run is therefore 11 March.
void SecondWeekWednesdayFromFebruary(TSchedulerData& d) {
    d.WeekWhatNumber = 1;
    d.WeekWhatDayOfWeek = 0x08;
    d.BeginDate = Local(2026, 2, 1);
}

TEST_P(NextRunTest, WeekOfMonth) {
    Check(WeekOfMonthFromSeptember,
          {
              // September 2026 ends on a Wednesday: its last row has no Friday.
              {"last week Friday skips September", LastWeekFriday, Local(2026, 9, 1), (Local(2026, 10, 30, 12))},
              {"last week Friday, the only run", LastWeekFriday, Local(2026, 9, 1), (Local(2026, 10, 30, 12)), 1},
              // November to March hold no Friday in their last row.
              {"last week Friday after October", LastWeekFriday, Local(2026, 10, 30, 12, 0, 1),
               (Local(2027, 4, 30, 12)), 2},
              {"last week Friday beyond one run", LastWeekFriday, Local(2026, 10, 30, 12, 0, 1), kNone, 1},
              {"after the end date", LastWeekFriday, Local(2026, 9, 1), kNone, 0, Local(2026, 10, 1)},
              // The first rows of September and October hold no Monday; November's run is after
              // the change back from summer time.
              {"first week Monday", FirstWeekMonday, Local(2026, 8, 1), Local(2026, 11, 2, 12)},
              {"second week Wednesday", SecondWeekWednesdayFromFebruary, Local(2026, 1, 1), (Local(2026, 2, 11, 12))},
              {"second week Wednesday after its row", SecondWeekWednesdayFromFebruary, Local(2026, 2, 12),
               Local(2026, 3, 11, 12)},
              {"no row of that number",
               [](TSchedulerData& d) {
                   // Row 7 never occurs in a month, and 0x7F sets all seven day bits. The day bits
                   // cannot supply a run, so the expected answer is kNone.
                   d.WeekWhatNumber = 7;
                   d.WeekWhatDayOfWeek = 0x7F;
               },
               Local(2026, 9, 1), kNone},
          });
}

// First-week Mondays from a winter anchor (07:00 in New York): February, March and June 2026.
void FirstWeekMondayFromJanuary(TSchedulerData& d) {
    // Starts from the September base and applies the first-row Monday. The begin date set below
    // then replaces the base's September one.
    WeekOfMonthFromSeptember(d);
    FirstWeekMonday(d);
    // Runs fall on 2 February, 2 March and 1 June 2026. The first rows of April and May, starting
    // Sunday 29 March and Sunday 26 April, hold no Monday inside their month.
    d.BeginDate = Local(2026, 1, 5);
}

// The first two runs fall in winter and the third, 1 June, in summer time. Counting must still
// reach 1 June as run three, and with a limit of two runs the result is kNone.
TEST_P(NextRunTest, EndAfterRunsKeepsTheRunOfTheOtherSeason) {
    Check(FirstWeekMondayFromJanuary,
          {
              {"without an end", nullptr, Local(2026, 6, 1, 10), (Local(2026, 6, 1, 12))},
              {"third run of three", nullptr, Local(2026, 6, 1, 10), (Local(2026, 6, 1, 12)), 3},
              {"third run of two", nullptr, Local(2026, 6, 1, 10), kNone, 2},
          });
}

// ---- Monthly by days: the 31st from Saturday 2026-01-31 12:00 ----

void On31st(TSchedulerData& d) {
    // Kind 4 with monthly type 0 runs on the days set in MonthlyDayOfMonth32, every MonthlyMonths
    // months counted from the begin month.
    d.SchedulerType = 4;
    d.MonthlyType = 0;
    // Bit 0 is the 31st. With 0x40000000 and 0x00010000 standing for days 1 and 15 below, bit k
    // stands for day 31 - k.
    d.MonthlyDayOfMonth32 = 0x00000001;
    d.MonthlyMonths = 1;
    // Months without a 31st get no run, so from the anchor the runs are 31 January, 31 March and
    // 31 May.
    d.BeginDate = Local(2026, 1, 31);
    d.MonthlyHMS = Hms(12);
}

// Days 1 and 15 every 2 months from 20 January: January's are before the anchor.
void FirstAndFifteenthEveryTwoMonths(TSchedulerData& d) {
    d.MonthlyDayOfMonth32 = 0x40000000 | 0x00010000;
    d.MonthlyMonths = 2;
    // The active months are January, March, May and so on. January's 1st and 15th precede the
    // 20th, so the runs are 1 March, 15 March and then 1 May.
    d.BeginDate = Local(2026, 1, 20);
}

// Only April of each year is active, and April has no 31st, so the rows expect kNone from any
// moment.
void On31stEveryYearFromApril(TSchedulerData& d) {
    d.MonthlyMonths = 12;
    d.BeginDate = Local(2026, 4, 10);
}

TEST_P(NextRunTest, MonthlyByDays) {
    Check(On31st,
          {
              {"the anchor", nullptr, Local(2026, 1, 1), (Local(2026, 1, 31, 12))},
              // February has no 31st.
              {"the 31st skips February", nullptr, Local(2026, 1, 31, 12, 0, 1), Local(2026, 3, 31, 12), 2},
              {"the 31st beyond one run", nullptr, Local(2026, 1, 31, 12, 0, 1), kNone, 1},
              {"the 31st skips April", nullptr, Local(2026, 4, 2), Local(2026, 5, 31, 12)},
              {"from midnight on the 1st of April", nullptr, Local(2026, 4, 1), Local(2026, 5, 31, 12)},
              {"candidate after the end date", nullptr, Local(2026, 1, 31, 12, 0, 1), kNone, 0, Local(2026, 3, 1)},
              {"1st and 15th every 2 months, first run", FirstAndFifteenthEveryTwoMonths, Local(2026, 1, 10),
               (Local(2026, 3, 1, 12))},
              {"1st and 15th every 2 months, second run", FirstAndFifteenthEveryTwoMonths, Local(2026, 3, 1, 12, 0, 1),
               Local(2026, 3, 15, 12), 2},
              {"1st and 15th every 2 months, second of one", FirstAndFifteenthEveryTwoMonths,
               Local(2026, 3, 1, 12, 0, 1), kNone, 1},
              {"1st and 15th every 2 months, third run from an inactive month", FirstAndFifteenthEveryTwoMonths,
               Local(2026, 4, 10), Local(2026, 5, 1, 12), 3},
              {"1st and 15th every 2 months, third of two", FirstAndFifteenthEveryTwoMonths, Local(2026, 4, 10), kNone,
               2},
              {"the 31st every 12 months from April", On31stEveryYearFromApril, Local(2026, 4, 1), kNone},
              {"the 31st every 12 months from April, later", On31stEveryYearFromApril, Local(2027, 6, 1), kNone},
              {"no day", [](TSchedulerData& d) { d.MonthlyDayOfMonth32 = 0; }, Local(2026, 1, 1), kNone},
              {"zero months", [](TSchedulerData& d) { d.MonthlyMonths = 0; }, Local(2026, 2, 1), kNone},
              {"unknown monthly type", [](TSchedulerData& d) { d.MonthlyType = 2; }, Local(2026, 1, 1), kNone},
              {"the 31st at 20:00", [](TSchedulerData& d) { d.MonthlyHMS = Hms(20); }, Local(2026, 1, 1),
               Local(2026, 1, 31, 20)},
          });
}

// ---- Monthly by kind of day: from Monday 2026-01-05 12:00 ----

void MonthlyByKindFromJanuary(TSchedulerData& d) {
    // Monthly type 1 picks one kind of day by its number in the month: MonthlyWhatNumberWeek 4 is
    // the last, per LastWeekendDay. Kinds run from 0 to 11, as the "kind above 11" and "negative
    // kind" rows expect.
    d.SchedulerType = 4;
    d.MonthlyType = 1;
    d.MonthlyEveryMonths = 1;
    d.BeginDate = Local(2026, 1, 5);
    d.MonthlyHMS = Hms(12);
}

// Saturday 31 January, Saturday 28 February, Sunday 29 March, Sunday 31 May.
void LastWeekendDay(TSchedulerData& d) {
    // The last weekend day is whichever of Saturday or Sunday comes later in the month. This gives
    // Sunday 29 March, since 31 March is a Tuesday.
    d.MonthlyWhatNumberWeek = 4;
    d.MonthlyWhatDayOfWeek = 2;
}

// From 10 January: January's first Monday is before the anchor; March's is the 2nd.
void FirstMondayEveryTwoMonths(TSchedulerData& d) {
    // The active months are January, March and May. January's first Monday, the 5th, precedes the
    // 10 January begin, so the runs are 2 March and then 4 May.
    d.MonthlyEveryMonths = 2;
    d.MonthlyWhatDayOfWeek = 6;
    d.BeginDate = Local(2026, 1, 10);
}

TEST_P(NextRunTest, MonthlyByKindOfDay) {
    Check(MonthlyByKindFromJanuary,
          {
              {"last weekend day, January", LastWeekendDay, Local(2026, 1, 1), (Local(2026, 1, 31, 12))},
              {"last weekend day, February", LastWeekendDay, Local(2026, 1, 31, 12, 0, 1), (Local(2026, 2, 28, 12))},
              {"last weekend day, March in summer time", LastWeekendDay, Local(2026, 3, 1), Local(2026, 3, 29, 12)},
              {"last weekend day, May ends on Sunday", LastWeekendDay, Local(2026, 4, 30), (Local(2026, 5, 31, 12))},
              {"after the end date", LastWeekendDay, Local(2026, 1, 1), kNone, 0, Local(2026, 1, 30)},
              {"first Monday every 2 months, second run", FirstMondayEveryTwoMonths, Local(2026, 3, 3),
               Local(2026, 5, 4, 12), 2},
              {"first Monday every 2 months, second of one", FirstMondayEveryTwoMonths, Local(2026, 3, 3), kNone, 1},
              {"first Monday every 2 months, from an inactive month", FirstMondayEveryTwoMonths, Local(2026, 2, 3),
               (Local(2026, 3, 2, 12))},
              {"kind above 11", [](TSchedulerData& d) { d.MonthlyWhatDayOfWeek = 12; }, Local(2026, 1, 1), kNone},
              {"negative kind", [](TSchedulerData& d) { d.MonthlyWhatDayOfWeek = -1; }, Local(2026, 1, 1), kNone},
              {"zero months", [](TSchedulerData& d) { d.MonthlyEveryMonths = 0; }, Local(2026, 1, 1), kNone},
              {"no occurrence of that number",
               [](TSchedulerData& d) {
                   // No kind of day occurs a tenth time in any month, so no month holds a run.
                   d.MonthlyWhatNumberWeek = 9;
                   d.MonthlyWhatDayOfWeek = 6;
               },
               Local(2026, 1, 1), kNone},
          });
}

// Each case asks from 1 January with the begin day set to 1 February. The expected answer is
// therefore the first matching February day at 12:00, pinning the day chosen for each number and
// kind.
TEST_P(NextRunTest, MonthlyDayOfKindInFebruary2026) {
    // February 2026 begins on a Sunday and ends on Saturday the 28th.
    struct Case {
        // number goes into MonthlyWhatNumberWeek, kind into MonthlyWhatDayOfWeek, and day is the
        // expected day of February.
        int number, kind, day;
    };
    const Case cases[] = {
        {0, 0, 1},   {0, 1, 2},  {3, 1, 5},  {1, 2, 7},  {2, 2, 8},  {3, 2, 14}, {1, 3, 4},  {3, 4, 7},  {0, 5, 1},
        {2, 11, 21}, {3, 9, 26}, {4, 0, 28}, {4, 1, 27}, {4, 2, 28}, {4, 3, 28}, {4, 4, 27}, {4, 6, 23},
    };
    for (const Case& c : cases) {
        // The loop has no row names, so the trace names the case by its number and kind.
        SCOPED_TRACE(testing::Message() << "number " << c.number << " kind " << c.kind);
        TSchedulerData d;
        d.SchedulerType = 4;
        d.MonthlyType = 1;
        d.MonthlyWhatNumberWeek = c.number;
        d.MonthlyWhatDayOfWeek = c.kind;
        d.BeginDate = Local(2026, 2, 1);
        d.MonthlyHMS = Hms(12);
        EXPECT_EQ(Show(CScheduleCalculator::NextRunTime(Local(2026, 1, 1), d)), Show(Local(2026, 2, c.day, 12)));
    }
}

// ---- Yearly by date: 29 February from Sunday 2026-03-01 12:00 ----

void LeapDay(TSchedulerData& d) {
    // Kind 5 with yearly type 0 runs on one month and day of each year.
    d.SchedulerType = 5;
    d.YearlyType = 0;
    d.YearWhatMonth = 2;
    // 29 February exists only in leap years, so from 1 March 2026 the runs are 2028 and 2032. The
    // rows also expect nothing in 2029, not even 1 March.
    d.YearWhatDay = 29;
    d.BeginDate = Local(2026, 3, 1);
    d.YearlyHMS = Hms(12);
}

// From Friday 2 January.
void JulyFourth(TSchedulerData& d) {
    // 4 July falls in summer time in both New York and Berlin, yet the run stays at 12:00 local.
    d.YearWhatMonth = 7;
    d.YearWhatDay = 4;
    d.BeginDate = Local(2026, 1, 2);
}

// The day New York changes to summer time in 2026.
void EighthMarchAt0730(TSchedulerData& d) {
    d.YearWhatMonth = 3;
    d.YearWhatDay = 8;
    d.BeginDate = Local(2026, 1, 2);
    // 07:30 comes after New York's clock has moved forward that morning, so that local time exists
    // and the run keeps it.
    d.YearlyHMS = Hms(7, 30);
}

TEST_P(NextRunTest, YearlyByDate) {
    Check(LeapDay,
          {
              {"29 February, first leap year", nullptr, Local(2026, 1, 1), (Local(2028, 2, 29, 12))},
              {"29 February, second run", nullptr, Local(2028, 2, 29, 12, 0, 1), (Local(2032, 2, 29, 12)), 2},
              {"29 February, second of one", nullptr, Local(2028, 2, 29, 12, 0, 1), kNone, 1},
              {"29 February is not 1 March in a common year", nullptr, Local(2029, 3, 1), (Local(2032, 2, 29, 12))},
              {"4 July in summer time", JulyFourth, Local(2026, 1, 1), Local(2026, 7, 4, 12)},
              {"4 July, second run", JulyFourth, Local(2026, 7, 5), Local(2027, 7, 4, 12), 2},
              {"4 July, second of one", JulyFourth, Local(2026, 7, 5), kNone, 1},
              {"the day of a change to summer time", EighthMarchAt0730, Local(2026, 1, 1), Local(2026, 3, 8, 7, 30)},
              {"month 13", [](TSchedulerData& d) { d.YearWhatMonth = 13; }, Local(2026, 1, 1), kNone},
              {"unknown yearly type", [](TSchedulerData& d) { d.YearlyType = 2; }, Local(2026, 1, 1), kNone},
          });
}

// ---- Yearly by kind of day: the fourth Thursday of November from Friday 2026-01-02 12:00 ----

void FourthThursdayOfNovember(TSchedulerData& d) {
    // Yearly type 1 picks the YearWhatNumberWeek-th day of kind YearWhatDayOfWeek in month
    // YearWhatMonthOfSomeDay.
    d.SchedulerType = 5;
    d.YearlyType = 1;
    // Number 3 is the fourth occurrence, counting from 0 as the monthly helpers do.
    d.YearWhatNumberWeek = 3;
    // Kind 9 is Thursday, per the helper name, giving 26 November 2026 and 25 November 2027.
    d.YearWhatDayOfWeek = 9;
    d.YearWhatMonthOfSomeDay = 11;
    d.BeginDate = Local(2026, 1, 2);
    d.YearlyHMS = Hms(12);
}

// Number 4 is the last occurrence and kind 5 is Sunday, per the name. In 2026 this gives 29 March,
// the day Berlin moves to summer time.
void LastSundayOfMarch(TSchedulerData& d) {
    d.YearWhatNumberWeek = 4;
    d.YearWhatDayOfWeek = 5;
    d.YearWhatMonthOfSomeDay = 3;
}

TEST_P(NextRunTest, YearlyByKindOfDay) {
    Check(FourthThursdayOfNovember,
          {
              {"this year's", nullptr, Local(2026, 1, 1), (Local(2026, 11, 26, 12))},
              {"next year's", nullptr, Local(2026, 11, 26, 12, 0, 1), (Local(2027, 11, 25, 12)), 2},
              {"next year's beyond one run", nullptr, Local(2026, 11, 26, 12, 0, 1), kNone, 1},
              {"from after the month", nullptr, Local(2026, 12, 1), (Local(2027, 11, 25, 12))},
              {"last Sunday of March in summer time", LastSundayOfMarch, Local(2026, 1, 1), Local(2026, 3, 29, 12)},
              {"kind above 11", [](TSchedulerData& d) { d.YearWhatDayOfWeek = 12; }, Local(2026, 1, 1), kNone},
              {"month 0", [](TSchedulerData& d) { d.YearWhatMonthOfSomeDay = 0; }, Local(2026, 1, 1), kNone},
          });
}

// ---- Changes of the clock: a daily and a weekly 07:05 chosen in winter ----

// Each row names its zone; the expected runs are written in UTC so that they do not lean on
// the library's own view of the zone.
struct ClockRow {
    // The zone is named for each row alone, since these tests run outside the parameterised
    // fixture.
    const char* zone;
    const char* name;
    Time from;
    Time expected;
};

// Creates one ZoneScope per row, so a single table can mix zones.
void CheckClockRows(void (*schedule)(TSchedulerData&), const std::vector<ClockRow>& rows) {
    for (const ClockRow& row : rows) {
        SCOPED_TRACE(std::string(row.zone) + ": " + row.name);
        // Created inside the loop body, so this row's zone ends before the next row's begins.
        const ZoneScope zone(row.zone);
        TSchedulerData data;
        schedule(data);
        EXPECT_EQ(Show(CScheduleCalculator::NextRunTime(row.from, data)), Show(row.expected));
    }
}

// Chosen on Saturday 10 January 2026 at 07:05 local time.
void DailyAt0705(TSchedulerData& d) {
    // Every day, at the time of day held in DailyHMS.
    d.SchedulerType = 2;
    d.DailyType = 0;
    d.DailyDays = 1;
    d.BeginDate = Local(2026, 1, 10, 7, 5);
    // DailyHMS shares the begin value, so the time of day was fixed on a winter date. The rows
    // check that it stays 07:05 local after each change of the clock.
    d.DailyHMS = d.BeginDate;
}

void SundaysAt0705(TSchedulerData& d) {
    d.SchedulerType = 3;
    d.WeeklyType = 0;
    d.WeeklyWeeks = 1;
    // Only Sunday, every week. Each checked run lands on a day the clock changes.
    d.WeekWhatDayOfWeek = 0x40;
    d.BeginDate = Local(2026, 1, 10, 7, 5);
    d.WeeklyHMS = d.BeginDate;
}

// The same names as the fixture's kZoneNames entries; the clock tests set the zone per row
// instead.
const char* const kBerlinZone = "Europe/Berlin";
const char* const kNy = "America/New_York";

// Example: Berlin's clock goes back on 25 October, so 07:05 local becomes 06:05 UTC again. Asked
// from 05:05:01 UTC on 24 October, just after that day's summer run, the answer is 06:05 UTC the
// next day, 25 hours later.
TEST(NextRunClockChanges, DailyKeepsTheChosenLocalTime) {
    CheckClockRows(
        DailyAt0705,
        {
            // Berlin: 07:05 is 06:05 UTC in winter and 05:05 UTC in summer.
            {kBerlinZone, "winter", Utc(2026, 1, 15), Utc(2026, 1, 15, 6, 5)},
            {kBerlinZone, "day before the change to summer time, after its run", Utc(2026, 3, 28, 7),
             Utc(2026, 3, 29, 5, 5)},
            {kBerlinZone, "day of the change to summer time", Utc(2026, 3, 29), Utc(2026, 3, 29, 5, 5)},
            {kBerlinZone, "summer", Utc(2026, 7, 15), Utc(2026, 7, 15, 5, 5)},
            {kBerlinZone, "day before the change back, after its run", Utc(2026, 10, 24, 5, 5, 1),
             Utc(2026, 10, 25, 6, 5)},
            {kBerlinZone, "day of the change back", Utc(2026, 10, 25), Utc(2026, 10, 25, 6, 5)},
            {kBerlinZone, "change to summer time the next year", Utc(2027, 3, 28), Utc(2027, 3, 28, 5, 5)},
            {kBerlinZone, "change back the next year", Utc(2027, 10, 31), Utc(2027, 10, 31, 6, 5)},
            // New York: 07:05 is 12:05 UTC in winter and 11:05 UTC in summer.
            {kNy, "winter", Utc(2026, 1, 15), Utc(2026, 1, 15, 12, 5)},
            {kNy, "day before the change to summer time, after its run", Utc(2026, 3, 7, 12, 5, 1),
             Utc(2026, 3, 8, 11, 5)},
            {kNy, "summer", Utc(2026, 7, 15), Utc(2026, 7, 15, 11, 5)},
            {kNy, "day of the change back, asked the evening before", Utc(2026, 11, 1), Utc(2026, 11, 1, 12, 5)},
            {kNy, "change to summer time the next year", Utc(2027, 3, 14), Utc(2027, 3, 14, 11, 5)},
            {kNy, "change back the next year", Utc(2027, 11, 7), Utc(2027, 11, 7, 12, 5)},
        });
}

// In New York, asked at noon UTC on Saturday 7 March, the run is 07:05 local on Sunday 8 March.
// That is 11:05 UTC, one hour earlier in UTC than the 12:05 winter runs.
TEST(NextRunClockChanges, WeeklyKeepsTheChosenLocalTime) {
    // Every change of the clock falls on a Sunday in both zones.
    CheckClockRows(SundaysAt0705,
                   {
                       {kBerlinZone, "first Sunday", Utc(2026, 1, 10, 12), Utc(2026, 1, 11, 6, 5)},
                       {kBerlinZone, "change to summer time", Utc(2026, 3, 28), Utc(2026, 3, 29, 5, 5)},
                       {kBerlinZone, "change back", Utc(2026, 10, 24), Utc(2026, 10, 25, 6, 5)},
                       {kBerlinZone, "change to summer time the next year", Utc(2027, 3, 27), Utc(2027, 3, 28, 5, 5)},
                       {kBerlinZone, "change back the next year", Utc(2027, 10, 30), Utc(2027, 10, 31, 6, 5)},
                       {kNy, "change to summer time", Utc(2026, 3, 7, 12), Utc(2026, 3, 8, 11, 5)},
                       {kNy, "summer", Utc(2026, 7, 11, 12), Utc(2026, 7, 12, 11, 5)},
                       {kNy, "change back", Utc(2026, 10, 31, 12), Utc(2026, 11, 1, 12, 5)},
                       {kNy, "change to summer time the next year", Utc(2027, 3, 13, 12), Utc(2027, 3, 14, 11, 5)},
                       {kNy, "change back the next year", Utc(2027, 11, 6, 12), Utc(2027, 11, 7, 12, 5)},
                   });
}

// A time the change to summer time skips runs at the first moment after the gap; a time the
// change back repeats runs once, at its first occurrence.
void DailyAt(TSchedulerData& d, int hour, int minute) {
    // Every day from 10 January, at the given local hour and minute.
    d.SchedulerType = 2;
    d.DailyType = 0;
    d.DailyDays = 1;
    d.BeginDate = Local(2026, 1, 10);
    // The time of day is taken on 10 January, which is in winter in both zones.
    d.DailyHMS = Local(2026, 1, 10, hour, minute);
}

// In Berlin on 29 March, local time jumps from 02:00 to 03:00, so the run is at 03:00, which is
// 01:00 UTC. On 25 October, 02:30 occurs at 00:30 and again at 01:30 UTC. Only the first is a run,
// so from 00:30:01 UTC the next run is 26 October at 01:30 UTC.
TEST(NextRunClockChanges, SkippedAndRepeatedHours) {
    CheckClockRows([](TSchedulerData& d) { DailyAt(d, 2, 30); },
                   {
                       {kBerlinZone, "02:30 on the day it is skipped", Utc(2026, 3, 28, 12), Utc(2026, 3, 29, 1)},
                       {kBerlinZone, "02:30 the day after", Utc(2026, 3, 29, 1, 0, 1), Utc(2026, 3, 30, 0, 30)},
                       {kBerlinZone, "02:30 on the day it repeats", Utc(2026, 10, 24, 12), Utc(2026, 10, 25, 0, 30)},
                       {kBerlinZone, "02:30 not again in the repeated hour", Utc(2026, 10, 25, 0, 30, 1),
                        Utc(2026, 10, 26, 1, 30)},
                       {kNy, "02:30 on the day it is skipped", Utc(2026, 3, 7, 12), Utc(2026, 3, 8, 7)},
                   });
    // New York repeats the hour from 01:00 on 1 November, so 01:30 is used. Its first occurrence
    // is 05:30 UTC, and the next day's 01:30 is 06:30 UTC.
    CheckClockRows(
        [](TSchedulerData& d) { DailyAt(d, 1, 30); },
        {
            {kNy, "01:30 on the day it repeats", Utc(2026, 10, 31, 12), Utc(2026, 11, 1, 5, 30)},
            {kNy, "01:30 not again in the repeated hour", Utc(2026, 11, 1, 5, 30, 1), Utc(2026, 11, 2, 6, 30)},
        });
}

// ---- Kind and end ----

void FromMonday5January(TSchedulerData& d) {
    // Sets only the begin day and the minutely time of day; every other field keeps its
    // TSchedulerData default.
    d.BeginDate = Utc(2026, 1, 5);
    d.MinutelyHMS = Utc(2001, 2, 3, 10);
}

// The default row expects 11:00 UTC from 10:30, so a default TSchedulerData runs every 60 minutes,
// as that row's name states. EndDate alone does not end the schedule while EndType keeps its
// default.
TEST_P(NextRunTest, ScheduleKindAndEnd) {
    Check(FromMonday5January,
          {
              {"no recurrence", [](TSchedulerData& d) { d.SchedulerType = 0; }, Utc(2026, 1, 1), kNone},
              {"unknown kind", [](TSchedulerData& d) { d.SchedulerType = 6; }, Utc(2026, 1, 1), kNone},
              {"negative kind", [](TSchedulerData& d) { d.SchedulerType = -1; }, Utc(2026, 1, 1), kNone},
              {"default schedule, every 60 minutes", nullptr, Utc(2026, 1, 5, 10, 30), (Utc(2026, 1, 5, 11))},
              {"end date ignored without end type 2", [](TSchedulerData& d) { d.EndDate = Utc(2026, 1, 1); },
               Utc(2026, 1, 5, 10, 30), (Utc(2026, 1, 5, 11))},
          });
}

}  // namespace
