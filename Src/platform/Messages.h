// The fixed numbers of the program's own window and thread messages, and the shape of a
// message in a thread's queue.
#pragma once

#include <cstdint>

constexpr unsigned WM_SHOW_NOTICE = 1098;
constexpr unsigned WM_WORKER_FAILED = 1124;
constexpr unsigned WM_STOP_THREAD = 1125;
constexpr unsigned WM_WORKER_DONE = 1126;
constexpr unsigned WM_WORKER_PROGRESS = 1127;
constexpr unsigned WM_TASK_LOG_EVENTS = 1128;
constexpr unsigned WM_SECOND_INSTANCE = 1129;
constexpr unsigned WM_TREE_CHECK_CLICK = 1130;
constexpr unsigned WM_COMBO_DROPDOWN = 1131;
constexpr unsigned WM_RUN_TASK_NOW = 1136;  // to a task thread: leave the wait and run
constexpr unsigned WM_TASK_RUN_STARTED = 1138;
constexpr unsigned WM_DAILY_PURGE = 1139;
constexpr unsigned WM_ASK_RUN_AT_LOGON = 1140;
constexpr unsigned WM_TASK_LIST_REFRESH = 1141;
constexpr unsigned WM_TREE_ITEM_EXPANDING = 1142;
constexpr unsigned WM_TRAY_NOTIFY = 33656;
constexpr unsigned WM_APPLY_UI_STRINGS = 37377;

namespace tw {

struct ThreadMessage {
    unsigned message = 0;
    std::uint64_t wParam = 0;
    std::int64_t lParam = 0;
};

// Result codes shared by every wait.
constexpr int kWaitTimeout = 258;
constexpr int kWaitFailed = -1;
constexpr unsigned kInfinite = 0xFFFFFFFFu;

}  // namespace tw
