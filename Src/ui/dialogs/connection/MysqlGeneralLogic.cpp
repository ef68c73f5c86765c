/*
 * Binds the MySQL connection page's controls to the fields of Connection through CVexaCustomImpl.
 * It also declares the rules between them: the two transport button groups, and each option box
 * enabling its settings. Load fills the character-set list, writes the connection in and returns
 * the control to focus. Store reads the character set by hand, since the list is editable and its
 * first item stands for an empty setting, then saves the bindings. ValidateSettings makes the
 * checks of OK in a fixed order and stops at the first failure. ConnectionKindText builds the
 * short transport summary shown in the connection grid.
 */
#include "ui/dialogs/connection/MysqlGeneralLogic.h"

#include <tuple>

#include "res/templates/ConnectionDialogIds.h"

namespace {

// Indexes into CharsetItems; these two items are phrases, not character-set names.
constexpr int kAutomatically = 0;
constexpr int kDoNotDetect = 1;

// Whether the typed text may go into SET NAMES and the dumps: letters, digits and "_".
bool IsPlainCharsetName(const std::wstring& name) {
    // Only ASCII ranges are compared, so an accented letter fails. Example: "utf8mb4" passes,
    // "utf-8" fails on "-", and an empty name fails.
    if (name.empty()) return false;
    for (const wchar_t c : name) {
        const bool plain =
            (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z') || (c >= L'0' && c <= L'9') || c == L'_';
        if (!plain) return false;
    }
    return true;
}

}  // namespace

const std::vector<std::wstring>& CMysqlGeneralLogic::CharsetItems() {
    // The first two entries are read by index as the special choices; the rest are names the user
    // may also type over.
    static const std::vector<std::wstring> items{L"Automatically detect",
                                                 L"Do not detect",
                                                 L"UTF8",
                                                 L"Latin1",
                                                 L"Latin2",
                                                 L"Latin5",
                                                 L"Latin7",
                                                 L"UCS2",
                                                 L"ASCII",
                                                 L"BINARY",
                                                 L"Big5",
                                                 L"GB2312",
                                                 L"GBK",
                                                 L"Dec8",
                                                 L"GREEK",
                                                 L"CP850",
                                                 L"CP852",
                                                 L"CP866",
                                                 L"CP932",
                                                 L"CP1250",
                                                 L"CP1251",
                                                 L"CP1256",
                                                 L"CP1257",
                                                 L"HP8",
                                                 L"KOI8R",
                                                 L"KOI8U",
                                                 L"SWE7",
                                                 L"UJIS",
                                                 L"SJIS",
                                                 L"HEBREW",
                                                 L"TIS620",
                                                 L"EUCKR",
                                                 L"ARMSCII8",
                                                 L"KEYBCS",
                                                 L"MACCE",
                                                 L"MACROMAN",
                                                 L"GEOSTD8",
                                                 L"EUCJPMS"};
    return items;
}

std::optional<int> CMysqlGeneralLogic::Load() {
    CFormView& view = impl_.Owner();
    for (const std::wstring& item : CharsetItems()) view.AppendItem(IDC_CHARSET, item);
    // Selected before the stored value is applied, so a connection with no stored charset shows
    // "Automatically detect".
    view.SetSelection(IDC_CHARSET, kAutomatically);

    TConnection& c = Connection;
    impl_.BindString(IDC_HOST, c.Host);
    impl_.BindString(IDC_USERNAME, c.Username);
    impl_.BindString(IDC_PASSWORD, c.Password);
    impl_.BindString(IDC_SHARED_MEMORY_NAME, c.SharedMemoryName);
    impl_.BindString(IDC_NAMED_PIPE_NAME, c.NamedPIPEName);
    impl_.BindString(IDC_SOCKET_FILE, c.SocketFilePath);
    impl_.BindInt(IDC_PORT, c.Port);
    impl_.BindInt(IDC_USE_COMPRESSION, c.UseCompression);
    impl_.BindInt(IDC_USE_SSL, c.UseSSL);
    impl_.BindInt(IDC_USE_SSH, c.UseSSH);
    impl_.BindInt(IDC_USE_HTTP, c.UseHTTP);
    impl_.BindInt(IDC_USE_SHARED_MEMORY, c.UseSharedMemory);
    impl_.BindInt(IDC_USE_NAMED_PIPE, c.UseNamedPIPE);
    impl_.BindInt(IDC_USE_SOCKET, c.UseSocketFile);
    // An empty charset keeps the default selection. Any other stored text, listed or not, goes
    // into the field as it is.
    if (!c.Charset.empty()) view.SetText(IDC_CHARSET, c.Charset);

    // Each group's list ends with kEndOfIds.
    impl_.AddButtonGroup({IDC_USE_SSH, IDC_USE_HTTP, kEndOfIds});
    impl_.AddButtonGroup({IDC_USE_SHARED_MEMORY, IDC_USE_NAMED_PIPE, IDC_USE_SOCKET, kEndOfIds});
    impl_.AddDependant(IDC_USE_SSL, IDC_SSL_SETTINGS);
    impl_.AddDependant(IDC_USE_SSH, IDC_SSH_SETTINGS);
    impl_.AddDependant(IDC_USE_HTTP, IDC_HTTP_SETTINGS);
    impl_.AddDependant(IDC_USE_SHARED_MEMORY, IDC_SHARED_MEMORY_NAME);
    impl_.AddDependant(IDC_USE_NAMED_PIPE, IDC_NAMED_PIPE_NAME);
    impl_.AddDependant(IDC_USE_SOCKET, IDC_SOCKET_FILE);
    // Neither exists on this system: a connection that asks for one can only fail. A stored
    // choice stays as it is (choosing the socket file clears it) and shows, disabled; without
    // one the rows take no room, which the server pages need on a screen 800 pixels high.
    const std::tuple<int, int, bool> unavailable[] = {
        {IDC_USE_SHARED_MEMORY, IDC_SHARED_MEMORY_NAME, c.UseSharedMemory != 0},
        {IDC_USE_NAMED_PIPE, IDC_NAMED_PIPE_NAME, c.UseNamedPIPE != 0}};
    // Each unavailable transport is disabled and its dependant updated to match. Both rows are
    // shown only when the stored connection asks for that transport. Example: UseNamedPIPE 1 shows
    // the pipe box and its name, disabled.
    for (const auto& [choice, name, stored] : unavailable) {
        view.Enable(choice, false);
        impl_.UpdateDependants(static_cast<unsigned>(choice));
        view.Show(choice, stored);
        view.Show(name, stored);
    }

    // Focus goes to the first empty of username and password; std::nullopt leaves the focus where
    // the host puts it.
    if (c.Username.empty()) return IDC_USERNAME;
    if (c.Password.empty()) return IDC_PASSWORD;
    return std::nullopt;
}

void CMysqlGeneralLogic::Store() {
    const CFormView& view = impl_.Owner();
    const std::wstring text = view.GetText(IDC_CHARSET);
    // Cleared only when the first item is selected and its text is untouched. "Do not detect" and
    // any typed name are stored as their text.
    if (view.GetSelection(IDC_CHARSET) == kAutomatically && text == CharsetItems()[kAutomatically])
        Connection.Charset.clear();
    else
        Connection.Charset = text;
    // The bound values are saved only when there are bindings, as after Load; otherwise only the
    // charset is stored.
    if (impl_.HasBindings()) impl_.SaveBoundValues();
}

TCheckResult CMysqlGeneralLogic::CheckCharset() const {
    const std::wstring text = impl_.Owner().GetText(IDC_CHARSET);
    // Empty text and the two phrases are accepted as choices; any other text has to be a plain
    // name.
    if (text.empty() || text == CharsetItems()[kAutomatically] || text == CharsetItems()[kDoNotDetect] ||
        IsPlainCharsetName(text))
        return std::nullopt;
    return TCheckFailure{L"Please enter a character set name of letters, digits and \"_\" only.", IDC_CHARSET};
}

TCheckResult CMysqlGeneralLogic::ValidateSettings(bool skipUsername) const {
    const CFormView& view = impl_.Owner();
    const auto checked = [&view](int id) { return view.GetCheck(id) == kChecked; };
    const auto notSet = [](const std::wstring& what, int focus) {
        // Example: "SSH Tunneling" gives "Please set the SSH Tunneling Settings if you want to Use
        // SSH Tunneling.", focusing the SSH settings button.
        return TCheckFailure{L"Please set the " + what + L" Settings if you want to Use " + what + L".", focus};
    };
    // Checked directly rather than with RequireText, so the message can ask for the IP address
    // too.
    if (view.GetText(IDC_HOST).empty()) return TCheckFailure{L"Please enter the Host name or IP address.", IDC_HOST};
    if (auto failed = RequireNumberInRange(view, IDC_PORT, L"MySQL Port", 1, 65535)) return failed;
    // Leaving out the username check is up to the caller; the header says Test passes false.
    if (!skipUsername) {
        if (auto failed = RequireText(view, IDC_USERNAME, L"Username")) return failed;
    }
    if (auto failed = CheckCharset()) return failed;
    // Using both tunnels at once is refused before either one's settings are looked at.
    if (checked(IDC_USE_SSH) && checked(IDC_USE_HTTP))
        return TCheckFailure{L"If you want to Use SSH tunneling, then you can't use HTTP tunneling.", IDC_USE_SSH};
    // These settings live in Connection, not in controls on this page. One key field each marks
    // them as set: CA for SSL, Host for SSH, URL for HTTP.
    if (checked(IDC_USE_SSL) && Connection.SSLOptions.CA.empty()) return notSet(L"SSL protocol", IDC_SSL_SETTINGS);
    if (checked(IDC_USE_SSH) && Connection.SSHOptions.Host.empty()) return notSet(L"SSH Tunneling", IDC_SSH_SETTINGS);
    if (checked(IDC_USE_HTTP) && Connection.HTTPOptions.URL.empty())
        return notSet(L"HTTP Tunneling", IDC_HTTP_SETTINGS);
    if (checked(IDC_USE_SHARED_MEMORY)) {
        if (auto failed = RequireText(view, IDC_SHARED_MEMORY_NAME, L"name of Shared-Memory protocol")) return failed;
    }
    if (checked(IDC_USE_NAMED_PIPE)) {
        if (auto failed = RequireText(view, IDC_NAMED_PIPE_NAME, L"Named PIPE Protocol")) return failed;
    }
    if (checked(IDC_USE_SOCKET)) {
        // The socket file goes through CheckSocketFile rather than a plain required-text check.
        if (auto failed = CheckSocketFile(view, IDC_SOCKET_FILE, L"name of Socket Protocol")) return failed;
    }
    return std::nullopt;
}

std::wstring ConnectionKindText(const TConnection& c) {
    std::wstring text;
    // Any local transport replaces "TCP/IP"; each one that is set is listed.
    if (c.UseSharedMemory || c.UseNamedPIPE || c.UseSocketFile) {
        if (c.UseSharedMemory) text += L"Shared-Memory, ";
        if (c.UseNamedPIPE) text += L"Named PIPE, ";
        if (c.UseSocketFile) text += L"Socket, ";
    } else {
        text = L"TCP/IP, ";
    }
    if (c.UseCompression) text += L"Compression, ";
    if (c.UseSSL) text += L"SSL, ";
    if (c.UseSSH) text += L"SSH, ";
    while (!text.empty() && (text.back() == L' ' || text.back() == L'\t')) text.pop_back();
    // Each part ends with ", ". Trimming the spaces and then one comma turns "TCP/IP, SSL, " into
    // "TCP/IP, SSL".
    if (!text.empty() && text.back() == L',') text.pop_back();
    return text;
}
