// The ids of the connection dialogs: the connection page and what it opens, the FTP settings,
// the saved-connection manager and editor, the connection wait and the error box. They are
// the numbers of the UI-text file.
#pragma once

enum TConnectionDialogIds : int {
    IDD_OPTION_FTP = 195,
    IDD_OPTION_PROXY = 199,
    IDD_OPTION_SSL = 200,
    IDD_OPTION_SSH = 201,
    IDD_OPTION_MYSQL_GENERAL = 213,
    IDD_SAVE_CONNECTION = 228,
    IDD_MYSQL_MANAGER = 241,
    IDD_MYSQL_CONFIG = 243,
    IDD_CONNECT_WAIT = 250,
    IDD_ERROR_BOX = 265,

    // Shared by several templates.
    IDC_USERNAME = 2052,
    IDC_PASSWORD = 2054,
    IDC_PRIVATE_KEY = 2056,
    IDC_PORT = 2189,
    IDC_TEST_CONNECTION = 2323,
    IDC_USE_PROXY = 2262,
    IDC_PROXY_OPTIONS = 2252,
    IDC_HELP = 2080,

    // Connection page (213).
    IDC_HOST = 2260,
    IDC_CHARSET = 2320,
    IDC_USE_COMPRESSION = 2274,
    IDC_USE_SSL = 2280,
    IDC_SSL_SETTINGS = 2302,
    IDC_USE_SSH = 2287,
    IDC_SSH_SETTINGS = 2305,
    IDC_USE_HTTP = 2299,
    IDC_HTTP_SETTINGS = 2308,
    IDC_USE_SHARED_MEMORY = 2292,
    IDC_SHARED_MEMORY_NAME = 2311,
    IDC_USE_NAMED_PIPE = 2293,
    IDC_NAMED_PIPE_NAME = 2314,
    IDC_USE_SOCKET = 2296,
    IDC_SOCKET_FILE = 2317,

    // Proxy (199).
    IDC_PROXY_SERVER = 2266,
    IDC_PROXY_HTTP = 2165,
    IDC_PROXY_AUTH_METHOD = 2170,
    IDC_PROXY_SOCKS = 2168,
    IDC_PROXY_SOCKS_VERSION = 2175,

    // SSL (200).
    IDC_SSL_CA = 2152,
    IDC_SSL_CIPHER = 2176,
    IDC_SSL_USE_AUTH = 2161,
    IDC_SSL_CLIENT_KEY = 2186,
    IDC_SSL_CLIENT_CERT = 2190,
    IDC_SSL_VERIFY_SERVER_CERT = 2202,

    // SSH (201).
    IDC_SSH_HOST = 2216,
    IDC_SSH_PORT = 2196,
    IDC_SSH_BY_PASSWORD = 2229,
    IDC_SSH_BY_KEY = 2230,
    IDC_SSH_PASS_PHRASE = 2248,

    // FTP (195).
    IDC_FTP_TYPE = 2160,
    IDC_FTP_HOST = 2181,
    IDC_FTP_REMOTE_FOLDER = 2209,
    IDC_FTP_PROTOCOL = 2184,
    IDC_FTP_DATA_CONNECTION = 2195,
    IDC_FTP_RESUME = 2214,
    IDC_FTP_TRY = 2243,
    IDC_FTP_WAIT = 2228,

    // Saved-connection editor (243) and the name dialog (228).
    IDC_CONNECTION_NAME = 2162,
    IDC_TAB_PLACE = 2117,
    IDC_COMMENT = 2318,

    // Wait dialog (250) and error box (265).
    IDC_WAIT_TEXT = 2479,
    IDC_ERROR_ICON = 2489,
    IDC_ERROR_TEXT = 2048,
    IDC_CONNECT_HELP = 2494,

    // Manager (241).
    IDC_SERVER_GRID = 40690,
    ID_SERVER_ADD = 40600,
    ID_SERVER_EDIT = 40601,
    ID_SERVER_DELETE = 40603,
    ID_SERVER_MOVE_UP = 40604,
    ID_SERVER_MOVE_DOWN = 40605,
};
