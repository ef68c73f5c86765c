// Ids of the restore-side file dialogs and pages: the numbers the UI-text file uses.
#pragma once

enum : int {
    IDD_ADD_BACKUP_FILES_PAGE = 225,
    IDD_RECOVERY_DBS_PAGE = 226,
    IDD_BACKUP_FILES_VIEW_PAGE = 248,
    IDD_ADD_FOLDER = 239,
    IDD_ANALYZE_FILES = 240,
    IDD_ENTER_PASSWORD = 253,
    IDD_SEARCH_FILE = 254,

    // Shared by several templates.
    IDC_STATUS_TEXT = 2048,  // the analysis status; the folder being searched
    IDC_REFRESH = 2047,

    IDC_ANALYZE_PROGRESS = 2049,

    IDC_FOLDER_LABEL = 2148,
    IDC_FOLDER = 2163,
    IDC_FOLDER_BROWSE = 2164,
    IDC_RULES_LABEL = 2149,
    IDC_RULES = 2411,
    IDC_INCLUDE_SUBFOLDERS = 2147,

    IDC_PASSWORD_LABEL = 2483,
    IDC_PASSWORD = 2054,

    IDC_SEARCH_IN = 2485,

    IDC_FILES_GROUP = 2132,
    IDC_ADD_FILES = 2412,
    IDC_ADD_FOLDER = 2213,
    IDC_REMOVE = 2221,
    IDC_REMOVE_ALL = 2224,
    IDC_UNLOCK = 2482,
    IDC_MOVE_UP = 2227,
    IDC_MOVE_DOWN = 2234,
    IDC_CONTINUE_ON_ERROR = 2413,
    IDC_RESTORE_ALL = 2353,
    IDC_RESTORE_SOME = 2392,
    IDC_ADVANCED = 2206,
    IDC_FILE_GRID = 40690,       // the grid's column titles in the UI texts
    IDC_FILE_GRID_PLACE = 2131,  // where the grid goes (window ids stay below 32767)

    IDC_DATABASES_LABEL = 2133,
    IDC_DATABASE_TREE = 2335,
    IDC_SELECT_ALL = 2188,
    IDC_DESELECT_ALL = 2212,
    IDC_INVERT = 2220,
};
