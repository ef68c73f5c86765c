// What the error-report bar does to g_ErrorReports and "errors.rpt", apart from its window.
#pragma once

#include <string>
#include <vector>

#include "core/records/OptionsRecords.h"

namespace tw {

// Removes the reports at those rows of the list (row 0 the newest) from the list and from
// "errors.rpt", whose positions count from the oldest. Rows that are not in the list are left
// out. The number of reports removed.
int DeleteErrorReportRows(std::vector<int> rows);

// The same by the reports' positions counted from the oldest (the file's order): the key of a
// report that stays its own while newer reports are put at the front, and so the key of the
// bar's rows whatever order a sort shows them in. Positions not in the list are left out.
int DeleteErrorReportsAt(const std::vector<int>& positions);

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
// The same for the report at that position from the oldest.
TErrorReportJump ErrorReportJumpAt(int position);

// The task's name for the grid (empty when the task is gone).
std::wstring TaskNameOf(int taskId);

}  // namespace tw
