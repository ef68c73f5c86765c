// Messages a page of the task wizard or editor sends to the sheet that hosts it.
#pragma once

constexpr unsigned WM_CONNECTION_CHANGED = 1132;  // the page's source connection or database changed
constexpr unsigned WM_HIDE_CHANGE_NOTICE = 1133;
constexpr unsigned WM_SET_RECOVERY_PAGE = 1134;  // value 1 shows the recovery-databases page, 0 removes it
