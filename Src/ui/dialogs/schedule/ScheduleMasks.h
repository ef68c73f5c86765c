// The day masks of the schedule dialogs and the time of day they store, apart from any window.
#pragma once

#include <array>
#include <cstdint>

// Check boxes Sunday to Saturday; Sunday is 0x40 down to Saturday 0x01.
std::int16_t WeekdayMask(const std::array<bool, 7>& sundayToSaturday);
std::array<bool, 7> WeekdaysOfMask(std::int16_t mask);
// Check boxes of the 1st to the 31st; the 1st is bit 30 down to the 31st as bit 0.
std::int32_t DayOfMonthMask(const std::array<bool, 31>& days);
std::array<bool, 31> DaysOfMask(std::int32_t mask);

struct TClockChoice {
    int Hour = 0;
    int Minute = 0;
};
// The local hour and minute a stored time of day shows.
TClockChoice ClockChoiceOf(std::int64_t hms);
// The same local date and seconds as `hms` with the chosen hour and minute.
std::int64_t WithClockChoice(std::int64_t hms, TClockChoice choice);
