// When a task is next due. Times are seconds since 1970; 0 means the schedule has no further
// run. Daily, weekly, monthly and yearly runs fall on local calendar days at the local time of
// day of the stored time value, whatever daylight saving does to the count in between; every
// N minutes is a fixed interval of the count.
#pragma once

#include <cstdint>

#include "core/records/ScheduleRecord.h"

class CScheduleCalculator {
public:
    // The first run at or after `from`, or 0 when there is none.
    static std::int64_t NextRunTime(std::int64_t from, const TSchedulerData& data);

    // Each kind computes its own anchor and applies the end after a number of runs.
    static std::int64_t NextMinutely(std::int64_t from, const TSchedulerData& data);
    static std::int64_t NextDaily(std::int64_t from, const TSchedulerData& data);
    static std::int64_t NextDailyEveryNDays(std::int64_t from, const TSchedulerData& data);
    static std::int64_t NextDailyByDayType(std::int64_t from, const TSchedulerData& data);
    static std::int64_t NextWeekly(std::int64_t from, const TSchedulerData& data);
    static std::int64_t NextWeeklyEveryNWeeks(std::int64_t from, const TSchedulerData& data);
    static std::int64_t NextWeeklyInWeekOfMonth(std::int64_t from, const TSchedulerData& data);
    static std::int64_t NextMonthly(std::int64_t from, const TSchedulerData& data);
    static std::int64_t NextMonthlyByDayMask(std::int64_t from, const TSchedulerData& data);
    static std::int64_t NextMonthlyByWeekday(std::int64_t from, const TSchedulerData& data);
    static std::int64_t NextYearly(std::int64_t from, const TSchedulerData& data);
    static std::int64_t NextYearlyByDate(std::int64_t from, const TSchedulerData& data);
    static std::int64_t NextYearlyByWeekday(std::int64_t from, const TSchedulerData& data);
};
