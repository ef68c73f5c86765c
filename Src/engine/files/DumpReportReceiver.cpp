/*
 * Routes each dump report to the subclass's event or failure logger, skipping codes that are not
 * dump reports and failures once a stop was taken.
 */
#include "engine/files/DumpReportReceiver.h"

#include "engine/files/DumpReportLog.h"
#include "engine/files/ReceiverHelpers.h"

int CDumpReportReceiver::OnReport(int code, std::string text) {
    const auto wide = tw::DumpReportText(code, text);
    if (!wide) return 0;
    if (code < 0 && tw::StopSeen(Cancelled)) return 0;
    if (code < 0)
        LogFailure(code, *wide);
    else
        LogEvent(code, *wide);
    return 0;
}
