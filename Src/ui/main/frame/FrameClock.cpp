/*
 * Makes clock ticks from a time source that defaults to the system's local time. Each tick gives
 * the time in the options' styles and whether the purge day differs from g_LastPurgeDay.
 */
#include "ui/main/frame/FrameClock.h"

#include <ctime>

#include "core/program/ProgramGlobals.h"
#include "core/text/TextHelpers.h"
#include "execution/delivery/DailyPurge.h"

int g_LastPurgeDay = 0;

CFrameClock::CFrameClock(TTimeSource now) : now_(std::move(now)) {
    if (!now_) now_ = [] { return CurrentLocalTime64(); };
}

CFrameClock::TTick CFrameClock::Tick() const {
    const std::int64_t now = now_();
    const TOptions options = tw::CopyOptions();
    return {Text(now, options.DataFormat, options.TimeFormat), tw::PurgeDayNumber(now) != g_LastPurgeDay};
}

std::wstring CFrameClock::Text(std::int64_t time, int dateStyle, int timeStyle) {
    const std::time_t seconds = static_cast<std::time_t>(time);
    std::tm local{};
    localtime_r(&seconds, &local);
    std::wstring text;
    // The tm fields are shifted to calendar values: tm_year + 1900 is the full year, and month and
    // weekday go from 0-based to 1-based.
    FormatDateTimeText(dateStyle, local.tm_hour, text, local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
                       local.tm_min, local.tm_sec, local.tm_wday + 1, timeStyle);
    return text;
}
