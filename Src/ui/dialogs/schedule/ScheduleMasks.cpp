/*
 * Converts between the schedule dialogs' check-box arrays and the bit masks stored in a schedule,
 * and between a stored time value and its local hour and minute. Turning an array into a mask and
 * back gives the same boxes.
 */
#include "ui/dialogs/schedule/ScheduleMasks.h"

#include <ctime>

std::int16_t WeekdayMask(const std::array<bool, 7>& sundayToSaturday) {
    int mask = 0;
    for (int day = 0; day < 7; ++day)
        if (sundayToSaturday[day]) mask |= 0x40 >> day;
    return static_cast<std::int16_t>(mask);
}

std::array<bool, 7> WeekdaysOfMask(std::int16_t mask) {
    std::array<bool, 7> days{};
    for (int day = 0; day < 7; ++day) days[day] = (mask & (0x40 >> day)) != 0;
    return days;
}

std::int32_t DayOfMonthMask(const std::array<bool, 31>& days) {
    std::uint32_t mask = 0;
    for (int day = 1; day <= 31; ++day)
        if (days[day - 1]) mask |= 1u << (31 - day);
    return static_cast<std::int32_t>(mask);
}

std::array<bool, 31> DaysOfMask(std::int32_t mask) {
    std::array<bool, 31> days{};
    for (int day = 1; day <= 31; ++day) days[day - 1] = (static_cast<std::uint32_t>(mask) >> (31 - day)) & 1u;
    return days;
}

TClockChoice ClockChoiceOf(std::int64_t hms) {
    const std::time_t value = static_cast<std::time_t>(hms);
    std::tm tm{};
    // A time that cannot be broken down into local fields shows as 0:00.
    if (localtime_r(&value, &tm) == nullptr) return {};
    return {tm.tm_hour, tm.tm_min};
}

std::int64_t WithClockChoice(std::int64_t hms, TClockChoice choice) {
    const std::time_t value = static_cast<std::time_t>(hms);
    std::tm tm{};
    // A time that cannot be broken down comes back unchanged.
    if (localtime_r(&value, &tm) == nullptr) return hms;
    tm.tm_hour = choice.Hour;
    tm.tm_min = choice.Minute;
    // With -1, mktime works out daylight saving for the new hour itself instead of keeping the
    // flag of the old time.
    tm.tm_isdst = -1;
    return static_cast<std::int64_t>(std::mktime(&tm));
}
