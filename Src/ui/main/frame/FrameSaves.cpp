/*
 * Writes the task list, connections and error reports through temporary files, then the options
 * file. Each failure goes to report, and the remaining saves still run.
 */
#include "ui/main/frame/FrameSaves.h"

#include "core/program/ProgramGlobals.h"
#include "stores/DataFolder.h"
#include "stores/OptionsFile.h"
#include "stores/StorePaths.h"

namespace tw::frame {

void SaveFilesAtClose(const TReportFailure& report) {
    if (!SaveTaskListViaTemp()) report(kTaskListSaveFailed);
    if (!SaveConnectionListViaTemp()) report(kConnectionsSaveFailed);
    if (!SaveErrorReportsViaTemp()) report(kErrorReportsSaveFailed);
    SaveOptionsReporting(report);
}

bool SaveOptionsReporting(const TReportFailure& report) {
    // A nonzero result from SaveOptions counts as failure.
    if (SaveOptions(tw::OptionsFilePath(), tw::CopyOptions()) == 0) return true;
    report(kOptionsSaveFailed);
    return false;
}

}  // namespace tw::frame
