/*
 * Defines each connection dialog's layout as a function-local static TDialogTemplate. Each is
 * built once on first call and returned by reference, so all callers share one object. Controls
 * are listed in tab order and placed only by row, column and span, using the row helpers from
 * TemplateRows; the builder turns these cells into a sized dialog. Ids such as the port, username,
 * password, private key and proxy controls recur across templates, so code bound to one of them
 * finds the same field in each dialog that has it.
 */
#include "res/templates/ConnectionTemplates.h"

#include "res/templates/ConnectionDialogIds.h"
#include "res/templates/TemplateRows.h"

using namespace tw_template_rows;

// The connection page puts host, port, credentials and character set on rows 0 to 4 and leaves row
// 5 empty. Each protocol check box then takes its own row from 6 on, with a settings button in
// column 2 or a name edit from column 1 beside it. The HTTP row 9 is laid out but hidden through
// kStyleHidden on both of its controls.
const TDialogTemplate& MysqlGeneralTemplate() {
    // A function-local static is initialised once even when first called from several threads, and
    // the returned reference lives until exit.
    static const TDialogTemplate dialog{
        .Id = IDD_OPTION_MYSQL_GENERAL,
        .Caption = L"MySQL Connection",
        .MinWidth = 260,
        // Rows closer together: the pages of a copy between databases hold the database rows under
        // it and fit a sheet on a screen 800 pixels high.
        .Compact = true,
        .Controls =
            {
                Label(L"Host Name or IP Address", 0),
                Edit(IDC_HOST, 0, 1, 2),
                Label(L"MySQL Port", 1),
                Number(IDC_PORT, 1, 1, 1, 65535),
                Label(L"Username", 2),
                Edit(IDC_USERNAME, 2, 1, 2),
                Label(L"Password", 3),
                Edit(IDC_PASSWORD, 3, 1, 2, kStylePassword),
                Label(L"Default Character Set ", 4),
                Combo(IDC_CHARSET, 4, 1, 2, false),
                // Beside the first check box: the page fits a sheet on a 800-pixel screen.
                Check(IDC_USE_COMPRESSION, L"Use Compression Protocol", 6, 0, 2),
                Button(IDC_TEST_CONNECTION, L"Test Connection", 6, 2),
                Check(IDC_USE_SSL, L"Use SSL Protocol", 7, 0, 2),
                Button(IDC_SSL_SETTINGS, L"Settings...", 7, 2),
                Check(IDC_USE_SSH, L"Use SSH Tunneling", 8, 0, 2),
                Button(IDC_SSH_SETTINGS, L"Settings...", 8, 2),
                Check(IDC_USE_HTTP, L"Use HTTP Tunneling", 9, 0, 2, kStyleHidden),
                Button(IDC_HTTP_SETTINGS, L"Settings...", 9, 2, kStyleHidden),
                Check(IDC_USE_SHARED_MEMORY, L"Use Shared-Memory Protocol", 10),
                Edit(IDC_SHARED_MEMORY_NAME, 10, 1, 2),
                Check(IDC_USE_NAMED_PIPE, L"Use Named PIPE Protocol", 11),
                Edit(IDC_NAMED_PIPE_NAME, 11, 1, 2),
                Check(IDC_USE_SOCKET, L"Use Socket Protocol", 12),
                Edit(IDC_SOCKET_FILE, 12, 1, 2, kStyleBrowseFile),
            },
    };
    return dialog;
}

// Each proxy kind has its check box spanning two columns on one row and its combo on the next (4/5
// and 6/7), with OK and Cancel sharing row 8.
const TDialogTemplate& ProxyServerTemplate() {
    static const TDialogTemplate dialog{
        .Id = IDD_OPTION_PROXY,
        .Caption = L"Proxy Server Options",
        .MinWidth = 220,
        .Controls =
            {
                Label(L"Server", 0),
                Edit(IDC_PROXY_SERVER, 0),
                Label(L"Port", 1),
                Number(IDC_PORT, 1, 1, 1, 65535),
                Label(L"Username", 2),
                Edit(IDC_USERNAME, 2),
                Label(L"Password", 3),
                Edit(IDC_PASSWORD, 3, 1, 1, kStylePassword),
                Check(IDC_PROXY_HTTP, L"HTTP Proxy Authentication Method", 4, 0, 2),
                Combo(IDC_PROXY_AUTH_METHOD, 5),
                Check(IDC_PROXY_SOCKS, L"Socks Proxy Version", 6, 0, 2),
                Combo(IDC_PROXY_SOCKS_VERSION, 7),
                Ok(8),
                Cancel(8),
            },
    };
    return dialog;
}

// The CA, cipher and client rows come first; the heading on row 5 stands above the
// server-certificate check on row 6, and OK and Cancel share row 7.
const TDialogTemplate& SslTemplate() {
    static const TDialogTemplate dialog{
        .Id = IDD_OPTION_SSL,
        .Caption = L"SSL Options",
        .MinWidth = 260,
        .Controls =
            {
                Label(L"CA Certificate", 0),
                Edit(IDC_SSL_CA, 0, 1, 1, kStyleBrowseFile),
                Label(L"Cipher", 1),
                Combo(IDC_SSL_CIPHER, 1, 1, 1, false),
                Check(IDC_SSL_USE_AUTH, L"Use Authentication", 2, 0, 2),
                Label(L"Client Key", 3),
                Edit(IDC_SSL_CLIENT_KEY, 3, 1, 1, kStyleBrowseFile),
                Label(L"Client Certificate", 4),
                Edit(IDC_SSL_CLIENT_CERT, 4, 1, 1, kStyleBrowseFile),
                Heading(L"MySQL", 5, 2),
                Check(IDC_SSL_VERIFY_SERVER_CERT, L"SSL Verify Server Cert", 6, 0, 2),
                Ok(7),
                Cancel(7),
            },
    };
    return dialog;
}

// The two radio buttons sit on rows 3 and 4 in column 0, while the password edit shares row 3 in
// column 1. Because the edit comes after both radios in the list, tab order passes both radios
// before reaching it.
const TDialogTemplate& SshTemplate() {
    static const TDialogTemplate dialog{
        .Id = IDD_OPTION_SSH,
        .Caption = L"SSH Options",
        .MinWidth = 240,
        .Controls =
            {
                Label(L"SSH Host", 0),
                Edit(IDC_SSH_HOST, 0),
                Label(L"SSH Port", 1),
                Number(IDC_SSH_PORT, 1, 1, 1, 65535),
                Label(L"Username", 2),
                Edit(IDC_USERNAME, 2),
                // The two radio buttons follow each other in tab order: they are one group.
                Radio(IDC_SSH_BY_PASSWORD, L"Password", true, 3),
                Radio(IDC_SSH_BY_KEY, L"Public Key", false, 4),
                Edit(IDC_PASSWORD, 3, 1, 1, kStylePassword),
                Label(L"Pass Phrase", 5),
                Edit(IDC_SSH_PASS_PHRASE, 5, 1, 1, kStylePassword),
                Label(L"Private Key", 6),
                Edit(IDC_PRIVATE_KEY, 6, 1, 1, kStyleBrowseFile),
                Check(IDC_USE_PROXY, L"Use Proxy Server", 7),
                Button(IDC_PROXY_OPTIONS, L"Options...", 7, 1),
                Ok(8),
                Cancel(8),
            },
    };
    return dialog;
}

// Rows 11 and 12 read across three columns: a label, a number edit from 1 to 10000 in the source's
// numbers, then a unit label in column 2. The help control from HiddenHelp joins OK and Cancel on
// row 14.
const TDialogTemplate& FtpTemplate() {
    static const TDialogTemplate dialog{
        .Id = IDD_OPTION_FTP,
        .Caption = L"FTP Options",
        .MinWidth = 280,
        .Controls =
            {
                Label(L"FTP/SFTP", 0),
                Combo(IDC_FTP_TYPE, 0, 1, 2),
                Label(L"Host name or IP", 1),
                Edit(IDC_FTP_HOST, 1, 1, 2),
                Label(L"Port", 2),
                Number(IDC_PORT, 2, 1, 1, 65535),
                Label(L"Username", 3),
                Edit(IDC_USERNAME, 3, 1, 2),
                Label(L"Password", 4),
                Edit(IDC_PASSWORD, 4, 1, 2, kStylePassword),
                Label(L"Private Key", 5),
                Edit(IDC_PRIVATE_KEY, 5, 1, 2, kStyleBrowseFile),
                Label(L"Remote Folder", 6),
                Edit(IDC_FTP_REMOTE_FOLDER, 6, 1, 2),
                Label(L"Protocol", 7),
                Combo(IDC_FTP_PROTOCOL, 7, 1, 2),
                Label(L"Data Connection", 8),
                Combo(IDC_FTP_DATA_CONNECTION, 8, 1, 2),
                Button(IDC_TEST_CONNECTION, L"Test Connection", 9, 2),
                Check(IDC_FTP_RESUME, L"Resume broken transfer", 10, 0, 3),
                Label(L"Try", 11),
                Number(IDC_FTP_TRY, 11, 1, 1, 10000),
                Label(L"times", 11, 2),
                Label(L"Wait", 12),
                Number(IDC_FTP_WAIT, 12, 1, 1, 10000),
                Label(L" seconds every time", 12, 2),
                Check(IDC_USE_PROXY, L"Use Proxy Server", 13, 0, 2),
                Button(IDC_PROXY_OPTIONS, L"Options...", 13, 2),
                Ok(14),
                Cancel(14),
                HiddenHelp(14),
            },
    };
    return dialog;
}

// The saved-connection editor is written with a designated initializer for the placeholder row,
// since it fits no helper. That row, row 1, spans both columns and marks the area the dialog fills
// with its own control; GroupStart makes it begin a group. The comment label has row 2 to itself
// and the multi-line edit spans both columns of row 3.
const TDialogTemplate& MysqlConfigTemplate() {
    static const TDialogTemplate dialog{
        .Id = IDD_MYSQL_CONFIG,
        .Caption = L"Add MySQL Server",
        .MinWidth = 300,
        .Controls =
            {
                Label(L"Connection Name", 0),
                Edit(IDC_CONNECTION_NAME, 0),
                {.Id = IDC_TAB_PLACE,
                 .Control = TFormControl::Placeholder,
                 .GroupStart = true,
                 .Row = 1,
                 .ColumnSpan = 2},
                Label(L"Comment", 2),
                Edit(IDC_COMMENT, 3, 0, 2, kStyleMultiLine),
                Ok(4),
                Cancel(4),
                HiddenHelp(4),
            },
    };
    return dialog;
}

// A single name edit beside its label on row 0, with OK and Cancel on row 1.
const TDialogTemplate& SaveConnectionTemplate() {
    static const TDialogTemplate dialog{
        .Id = IDD_SAVE_CONNECTION,
        .Caption = L"Save Connection",
        .MinWidth = 200,
        .Controls = {Label(L"Connection Name", 0), Edit(IDC_CONNECTION_NAME, 0), Ok(1), Cancel(1)},
    };
    return dialog;
}

// No controls: the template supplies only the id, caption and a minimum size of 420 by 200 dialog
// units.
const TDialogTemplate& MysqlManagerTemplate() {
    // The tool bar and the grid are made by the dialog itself.
    static const TDialogTemplate dialog{
        .Id = IDD_MYSQL_MANAGER, .Caption = L"MySQL Server Manager", .MinWidth = 420, .MinHeight = 200};
    return dialog;
}

// Caption is empty. The wait text and Cancel each start a group and stand in column 0, on rows 0
// and 1. Cancel uses kIdCancel, which becomes the toolkit's own cancel id in the window.
const TDialogTemplate& ConnectWaitTemplate() {
    static const TDialogTemplate dialog{
        .Id = IDD_CONNECT_WAIT,
        .Caption = L"",
        .MinWidth = 200,
        .MinHeight = 56,
        // Cancel works only in a wait that can be left (see CConnectWaitDlg).
        .Controls =
            {{.Id = IDC_WAIT_TEXT, .Control = TFormControl::Label, .Text = L"Connecting...", .GroupStart = true},
             {.Id = kIdCancel, .Control = TFormControl::PushButton, .Text = L"Cancel", .GroupStart = true, .Row = 1}},
    };
    return dialog;
}

// Only id, caption and minimum width, with no controls and no minimum height.
const TDialogTemplate& ErrorBoxTemplate() {
    // The error box is a plain dialog laid out by its own code; the template keeps its caption.
    static const TDialogTemplate dialog{.Id = IDD_ERROR_BOX, .Caption = L"Tarnwell for MySQL", .MinWidth = 240};
    return dialog;
}
