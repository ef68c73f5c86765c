// A task's schedule: one kind of repetition, its parameters, a begin date and an optional
// end. The next-run calculation gives it its meaning. Plain value.
#pragma once

#include <cstdint>

struct TSchedulerData {
    std::int64_t LastRunDateTime = 0;
    std::int64_t BeginDate = 0;
    std::int64_t EndDate = 0;
    int EndType = 0;  // 0 never, 1 after OccurrencesToEnd runs, 2 at EndDate
    int OccurrencesToEnd = 1;
    int SchedulerType = 1;  // 0 none, 1 minutes, 2 daily, 3 weekly, 4 monthly, 5 yearly
    std::int64_t MinutelyHMS = 0;
    int MinutelyMinutes = 60;
    std::int64_t DailyHMS = 0;
    int DailyType = 0;
    int DailyDays = 1;
    int DailyWhatDay = 0;
    std::int64_t WeeklyHMS = 0;
    int WeeklyType = 0;
    int WeeklyWeeks = 1;
    int WeekWhatNumber = 0;
    std::int16_t WeekWhatDayOfWeek = 0;  // Sunday 0x40 ... Saturday 0x01
    std::int64_t MonthlyHMS = 0;
    int MonthlyType = 0;
    std::int32_t MonthlyDayOfMonth32 = 0;  // stored key "32MonthlyDayOfMonth"; day d is bit 31 - d
    int MonthlyMonths = 1;
    int MonthlyWhatNumberWeek = 0;
    int MonthlyWhatDayOfWeek = 0;
    int MonthlyEveryMonths = 1;
    std::int64_t YearlyHMS = 0;
    int YearlyType = 0;
    int YearWhatMonth = 0;
    int YearWhatDay = 0;
    int YearWhatNumberWeek = 0;
    int YearWhatDayOfWeek = 0;
    int YearWhatMonthOfSomeDay = 0;

    bool operator==(const TSchedulerData&) const = default;
};
