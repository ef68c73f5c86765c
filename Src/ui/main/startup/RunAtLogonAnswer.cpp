#include "ui/main/startup/RunAtLogonAnswer.h"

TRunAtLogonChange ApplyRunAtLogonAnswer(TOptions& options, bool yes, int dontAsk) {
    TRunAtLogonChange change;
    const int autoBefore = options.AutoStartup;
    const int showBefore = options.ShowStartup;
    if (yes) {
        options.AutoStartup = 1;
        change.TurnOn = true;
    }
    const bool ticked = dontAsk == 1;
    if (ticked != (options.ShowStartup == 0)) options.ShowStartup = ticked ? 0 : 1;
    change.SaveOptions = options.AutoStartup != autoBefore || options.ShowStartup != showBefore;
    return change;
}
