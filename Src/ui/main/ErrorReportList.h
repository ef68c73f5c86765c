// What the error-report bar does to g_ErrorReports and "errors.rpt", apart from its window.
#pragma once

#include <string>
#include <vector>

#include "core/OptionsRecords.h"

namespace tw {

// Removes the reports at those rows of the list (row 0 the newest) from the list and from
// "errors.rpt", whose positions count from the oldest. Rows that are not in the list are left
// out. The number of reports removed.
int DeleteErrorReportRows(std::vector<int> rows);

// Removes every report from the list and the file.
int DeleteAllErrorReports();

// A copy of the list as it is now.
std::vector<TLogEntry> CopyErrorReports();

// Where a double click on a report leads: the category that shows its task (7 for a deleted
// task, else 0) and the task. Category -1 when the row is not in the list.
struct TErrorReportJump {
    int Category = -1;
    int TaskId = -1;
};
TErrorReportJump ErrorReportJumpOf(int row);

// The task's name for the grid (empty when the task is gone).
std::wstring TaskNameOf(int taskId);

}  // namespace tw
