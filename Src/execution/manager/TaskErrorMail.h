// The mail that tells of the errors of a run.
#pragma once

#include <string>

#include "core/records/OptionsRecords.h"

// Sends the run's error lines to the recipients of the options' mail, with the run log as a
// text attachment when the options ask for it, and logs the outcome through `target`.
void SendRunErrorMail(TLogEntry& target, const std::wstring& taskName, const std::wstring& errorText);
