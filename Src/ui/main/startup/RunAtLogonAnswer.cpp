#include "ui/main/startup/RunAtLogonAnswer.h"

TRunAtLogonChange ApplyRunAtLogonAnswer(TOptions& options, bool yes, int dontAsk) {
    TRunAtLogonChange change;
    const int autoBefore = options.AutoStartup;
    const int showBefore = options.ShowStartup;
    if (yes) {
        options.AutoStartup = 1;
        change.TurnOn = true;
    }
    // No is an answer too: asking again at every start would only repeat it. The question says
    // where the option stays; the box decides only whether Yes is asked about again once the
    // option is off.
    const bool stopAsking = !yes || dontAsk == 1;
    options.ShowStartup = stopAsking ? 0 : 1;
    change.SaveOptions = options.AutoStartup != autoBefore || options.ShowStartup != showBefore;
    return change;
}
