// Kept apart from the other text helpers so that only users of the global options' display
// styles link against the program's globals.
#include "core/program/ProgramGlobals.h"
#include "core/text/TextHelpers.h"

void FormatDisplayTime(std::wstring& out, std::int64_t time) {
    const tw::DisplayOptions styles = tw::DisplayOptionsSnapshot();
    FormatDisplayTime(out, time, styles.DataFormat, styles.TimeFormat);
}
