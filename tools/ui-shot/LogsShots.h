// The bottom bars, the task logs, backup history and notice windows over sample data: a task whose run is going on with
// one failed step, three earlier runs on disk, and error reports of two tasks.
#pragma once

class wxTopLevelWindow;

// A frame with the two bars as the tabs of the bottom notebook; the task is selected.
wxTopLevelWindow* CreateLogsBarsFrame(int shownBar);
// The task logs dialog of the sample task.
wxTopLevelWindow* CreateSampleTaskLogsDialog();
// The backup history dialog of the sample task: three chains, full, incremental, differential.
wxTopLevelWindow* CreateSampleHistoryDialog();
// The notice window with a sample page.
wxTopLevelWindow* CreateSampleNoticeWindow();
