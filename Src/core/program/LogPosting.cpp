#include "core/program/LogQueue.h"
#include "core/program/ProgramGlobals.h"
#include "core/text/TextHelpers.h"

std::wstring PostTaskLogLine(TLogEntry& entry, int level, const std::wstring& text) {
    std::wstring line;
    entry.LogType = level;
    entry.LogInformation = text;
    entry.Date = CurrentLocalTime64();
    if (level == 1) {
        const tw::DisplayOptions styles = tw::DisplayOptionsSnapshot();
        std::wstring when;
        FormatDisplayTime(when, entry.Date, styles.DataFormat, styles.TimeFormat);
        line = L"[" + when + L"]\t\t" + text + L"\r\n";
    }
    // Both pushes come before the signal, so that the notifier finds the entry in both queues.
    g_LogWriteQueue.Push(entry);
    g_LogEventQueue.Push(entry);
    g_PendingLogEventCount.fetch_add(1);
    g_LogEventSemaphore.Release();
    return line;
}
