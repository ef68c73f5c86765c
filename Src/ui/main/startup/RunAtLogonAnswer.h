// What the answer to the run-at-logon question changes in the options.
#pragma once

#include "core/records/OptionsRecords.h"

struct TRunAtLogonChange {
    bool TurnOn = false;       // the autostart entry is to be written
    bool SaveOptions = false;  // AutoStartup or ShowStartup changed
};

// yes: the question ended with "Yes"; dontAsk: the state of "Don't ask me again" (1 ticked). No
// (Escape, the close button) stops the question as the box does.
TRunAtLogonChange ApplyRunAtLogonAnswer(TOptions& options, bool yes, int dontAsk);
