// The status bar's clock and the once-a-day purge it starts: each tick gives the text of the
// current time in the user's display styles and tells whether the day changed since the last
// complete purge. The time source is given, so that tests can set the day.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

// The day number of the last complete purge; 0 when the program starts. The view's purge sets
// it (tw::DailyPurge), the clock compares with it.
extern int g_LastPurgeDay;

class CFrameClock {
public:
    using TTimeSource = std::function<std::int64_t()>;
    static constexpr int kTimerId = 27;
    static constexpr int kPeriodMs = 1000;

    // Without a source the clock reads the system's.
    explicit CFrameClock(TTimeSource now = {});

    struct TTick {
        std::wstring Text;
        bool PurgeDue = false;
    };
    // One tick at the source's time, with the display options of g_Options.
    TTick Tick() const;

    // The time as the clock shows it: split in local time, formatted by the options' styles.
    static std::wstring Text(std::int64_t time, int dateStyle, int timeStyle);

private:
    TTimeSource now_;
};
