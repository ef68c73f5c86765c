// The two bottom bars (error reports, task logs), the task logs dialog and the backup history
// dialog.
#pragma once

#include "res/form/DialogTemplate.h"

inline constexpr int kErrorReportBarDialog = 162;
inline constexpr int kTaskLogsBarDialog = 163;
inline constexpr int kTaskLogsDialog = 237;
inline constexpr int kBackupHistoryDialog = 238;

// The grid's id in the UI texts; in the window the grid takes the place of the placeholder
// (window ids stop below 32767).
inline constexpr int kLogsGridId = 40690;
inline constexpr int kLogsGridHolder = kIdHtmlPlaceholder;
inline constexpr int kErrorExportButton = 2044;
inline constexpr int kErrorDeleteButton = 2045;
inline constexpr int kTaskLogsOpenButton = 2046;
inline constexpr int kTaskLogsRefreshButton = 2047;

inline constexpr int kTaskLogsHeaderBand = 2144;
inline constexpr int kTaskLogsHeaderTitle = 2111;
inline constexpr int kTaskLogsHeaderText = 2113;
inline constexpr int kTaskLogsListFrame = 2487;
inline constexpr int kTaskLogsGridFrame = 2488;
inline constexpr int kTaskLogsRunList = 2255;
inline constexpr int kTaskLogsDelete = 2397;
inline constexpr int kTaskLogsDeleteAll = 2398;
inline constexpr int kTaskLogsExport = 2044;
inline constexpr int kTaskLogsRefresh = 2047;
inline constexpr int kTaskLogsHelp = 2080;

inline constexpr int kHistoryCreateRecovery = 2145;
inline constexpr int kHistoryShowFiles = 2146;
inline constexpr int kHistoryRefresh = 2047;

const TDialogTemplate& ErrorReportBarTemplate();
const TDialogTemplate& TaskLogsBarTemplate();
const TDialogTemplate& TaskLogsDialogTemplate();
const TDialogTemplate& BackupHistoryDialogTemplate();
