// Control ids of the selection, backup-file, upload, SQL and scheduler pages of the wizard.
#pragma once

enum TTaskPageControlIds : int {
    // Select-databases and select-items pages.
    IDC_DATABASES_LABEL = 2122,
    IDC_SOURCE_DATABASE_LABEL = 2116,
    IDC_SELECT_ALL = 2188,
    IDC_DESELECT_ALL = 2212,
    IDC_INVERT = 2220,
    IDC_REFRESH = 2047,
    IDC_ENTER_DATABASE = 2194,
    IDC_DATABASE_TREE = 2335,
    IDC_FULL_BACKUP = 2173,
    IDC_INCREMENTAL_BACKUP = 2343,
    IDC_DIFFERENTIAL_BACKUP = 2349,
    IDC_BACKUP_KIND_SETTINGS = 2199,
    IDC_ADVANCED_SETTINGS = 2206,
    IDC_TABLESPACES = 2204,
    IDC_ENABLE_LOGS = 2494,
    IDC_SHOW_ALL = 2495,

    // Backup files page.
    IDC_DATA_TO_NEW = 2338,
    IDC_DATA_TO_SAME = 2172,
    IDC_NEW_FILES_FOLDER = 2163,
    IDC_NEW_FILES_FOLDER_BROWSE = 22163,  // browse buttons beside the edits (ids of their own)
    IDC_BACKUP_FILE_SETTINGS = 2206,
    IDC_SAME_FILE_PATH = 2166,
    IDC_SAME_FILE_BROWSE = 22166,
    IDC_SAME_FILE_NOTE = 22167,  // says when another task writes the same file
    IDC_USE_LF = 2275,
    IDC_USE_COMPRESS = 2281,
    IDC_COMPRESS_SETTINGS = 2199,

    // Upload page.
    IDC_NO_UPLOAD = 2339,
    IDC_UPLOAD = 2344,
    IDC_UPLOAD_FTP = 2276,
    IDC_FTP_SETTINGS = 2324,
    IDC_UPLOAD_MAIL = 2282,
    IDC_MAIL_SETTINGS = 2232,
    IDC_DELETE_AFTER_UPLOAD = 2288,

    // SQL pages.
    IDC_SQL_SCRIPT_LABEL = 2134,
    IDC_NO_SQL = 2340,
    IDC_USE_SQL = 2345,
    IDC_SQL_BEGIN_USE = 2283,
    IDC_SQL_BEGIN = 2167,
    IDC_SQL_BEGIN_SELECT_ALL = 2233,
    IDC_SQL_BEGIN_EMPTY = 2325,
    IDC_SQL_BEGIN_PASTE = 2235,
    IDC_SQL_BEGIN_ADD_FILE = 2329,
    IDC_SQL_END_USE = 2289,
    IDC_SQL_END = 2164,
    IDC_SQL_END_SELECT_ALL = 2238,
    IDC_SQL_END_EMPTY = 2332,
    IDC_SQL_END_PASTE = 2241,
    IDC_SQL_END_ADD_FILE = 2336,

    // Scheduler page.
    IDC_RUN_MANUALLY = 2242,
    IDC_RUN_SCHEDULED = 2245,
    IDC_BEGIN_DATE_GROUP = 2123,
    IDC_BEGIN_DATE = 2247,
    IDC_ONCE = 2250,
    IDC_MINUTELY = 2251,
    IDC_MINUTELY_SETTINGS = 2300,
    IDC_DAILY = 2253,
    IDC_DAILY_SETTINGS = 2254,
    IDC_WEEKLY = 2258,
    IDC_WEEKLY_SETTINGS = 2261,
    IDC_MONTHLY = 2263,
    IDC_MONTHLY_SETTINGS = 2265,
    IDC_END_DATE_GROUP = 2124,
    IDC_NO_END = 2277,
    IDC_END_AFTER = 2284,
    IDC_OCCURRENCES = 2290,
    IDC_END_AT_DATE = 2294,
    IDC_END_DATE = 2297,
};

// The templates of these pages (the wizard's page table names them by the same numbers).
enum TTaskPageTemplateIds : int {
    kTemplateSelectDatabases = 215,
    kTemplateBackupFiles = 216,
    kTemplateUploadFiles = 217,
    kTemplateExecuteSql = 218,
    kTemplateScheduler = 219,
    kTemplateSelectItems = 224,
    kTemplateEnterSql = 227,
};
