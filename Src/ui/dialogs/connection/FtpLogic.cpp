/*
 * Drives the FTP settings form through CVexaCustomImpl. Load fills the kind, protocol and
 * data-connection lists, binds each control to a field of Ftp, records the standard port and
 * applies the kind rule. KindChosen and ProtocolChosen move the port along with the choice, but
 * only while it still shows the former standard port. Ok runs ValidateFtpSettings and writes the
 * bound values into Ftp only when every check passes. standardPort_ has to be set by Load before
 * any choice handler runs, because FollowStandardPort compares the shown port with it.
 */
#include "ui/dialogs/connection/FtpLogic.h"

#include <string>

#include "res/templates/ConnectionDialogIds.h"

namespace {

// Index 0 of the kind list is plain FTP; indexes 1 to 3 are the SFTP entries.
constexpr int kFtpKind = 0;
// Index of implicit FTPS in the protocol list.
constexpr int kImplicitTls = 1;
constexpr int kFtpPort = 21;
constexpr int kFtpsImplicitPort = 990;
constexpr int kSftpPort = 22;

}  // namespace

int CFtpLogic::StandardPortShown() const {
    const CFormView& view = impl_.Owner();
    // Every SFTP kind (1, 2 or 3) uses 22, whatever the protocol list shows; that list only
    // matters for kind 0.
    if (view.GetSelection(IDC_FTP_TYPE) != kFtpKind) return kSftpPort;
    // Implicit TLS speaks TLS from the first byte, on a port of its own; explicit TLS starts as
    // plain FTP on FTP's port.
    return view.GetSelection(IDC_FTP_PROTOCOL) == kImplicitTls ? kFtpsImplicitPort : kFtpPort;
}

void CFtpLogic::Load() {
    CFormView& view = impl_.Owner();
    // The items stand in the order of the stored values (FTPType, Protocol); each says what it is.
    for (const wchar_t* item : {L"FTP", L"SFTP (key)", L"SFTP (password)", L"SFTP (password and key)"})
        view.AppendItem(IDC_FTP_TYPE, item);
    for (const wchar_t* item : {L"FTP (standard)", L"FTPS (implicit SSL/TLS)", L"FTPS (explicit SSL/TLS)"})
        view.AppendItem(IDC_FTP_PROTOCOL, item);
    for (const wchar_t* item : {L"Passive (PASV)", L"Active (PORT)"}) view.AppendItem(IDC_FTP_DATA_CONNECTION, item);
    impl_.BindInt(IDC_FTP_TYPE, Ftp.FTPType);
    impl_.BindInt(IDC_PORT, Ftp.Port);
    impl_.BindInt(IDC_FTP_PROTOCOL, Ftp.Protocol);
    impl_.BindInt(IDC_FTP_DATA_CONNECTION, Ftp.ConnectType);
    impl_.BindInt(IDC_FTP_RESUME, Ftp.UseBrokenTransfer);
    impl_.BindInt(IDC_FTP_TRY, Ftp.TryTimes);
    impl_.BindInt(IDC_FTP_WAIT, Ftp.WaitSeconds);
    impl_.BindInt(IDC_USE_PROXY, Ftp.UseProxy);
    impl_.BindString(IDC_FTP_HOST, Ftp.Host);
    impl_.BindString(IDC_USERNAME, Ftp.Username);
    impl_.BindString(IDC_PASSWORD, Ftp.Password);
    impl_.BindString(IDC_PRIVATE_KEY, Ftp.PrivateKey);
    impl_.BindString(IDC_FTP_REMOTE_FOLDER, Ftp.RemoteFloder);
    // Try times and wait seconds depend on the resume box; kEndOfIds closes the list.
    impl_.AddDependants(IDC_FTP_RESUME, {IDC_FTP_TRY, IDC_FTP_WAIT, kEndOfIds});
    impl_.AddDependant(IDC_USE_PROXY, IDC_PROXY_OPTIONS);
    // Taken from the loaded selections, so the first change of kind or protocol knows which port
    // was the standard one.
    standardPort_ = StandardPortShown();
    ApplyKindRule();
}

void CFtpLogic::KindChosen() {
    FollowStandardPort();
    ApplyKindRule();
}

void CFtpLogic::ProtocolChosen() { FollowStandardPort(); }

void CFtpLogic::FollowStandardPort() {
    CFormView& view = impl_.Owner();
    const int standard = StandardPortShown();
    // Nothing moves when the new choice has the same standard port, for example going from FTP
    // (standard) to explicit FTPS, both on 21.
    if (standard == standardPort_) return;
    // Only the standard port of what was chosen before moves: a port the user typed stays.
    if (view.GetText(IDC_PORT) == std::to_wstring(standardPort_)) view.SetText(IDC_PORT, std::to_wstring(standard));
    // Updated even when the port stayed, so the next switch compares with the current choice's
    // standard port.
    standardPort_ = standard;
}

void CFtpLogic::ApplyKindRule() {
    CFormView& view = impl_.Owner();
    const int kind = view.GetSelection(IDC_FTP_TYPE);
    // Kind 1, SFTP with a key, needs no password. Kinds 1 and 3 use the key file. Only kind 0 has
    // protocol and data-connection choices.
    view.Enable(IDC_PASSWORD, kind != 1);
    view.Enable(IDC_PRIVATE_KEY, kind == 1 || kind == 3);
    view.Enable(IDC_FTP_PROTOCOL, kind == 0);
    view.Enable(IDC_FTP_DATA_CONNECTION, kind == 0);
}

TCheckResult CFtpLogic::ValidateFtpSettings() const {
    const CFormView& view = impl_.Owner();
    const int kind = view.GetSelection(IDC_FTP_TYPE);
    // The checks run in form order and stop at the first failure, which carries the control to
    // focus.
    if (auto failed = RequireText(view, IDC_FTP_HOST, L"Host name or IP")) return failed;
    if (auto failed = RequireNumberInRange(view, IDC_PORT, L"Port", 1, 65535)) return failed;
    if (auto failed = RequireText(view, IDC_USERNAME, L"Username")) return failed;
    // These are the same kinds ApplyKindRule enables the key field for; kind 2 needs no key file.
    if (kind == 1 || kind == 3) {
        if (auto failed = RequireExistingFile(view, IDC_PRIVATE_KEY, L"Private Key")) return failed;
    }
    // The retry numbers are checked only when resume is on, matching the controls that depend on
    // it.
    if (view.GetCheck(IDC_FTP_RESUME) == kChecked) {
        if (auto failed = RequireNumberInRange(view, IDC_FTP_TRY, L"Try times", 0, 99999)) return failed;
        if (auto failed = RequireNumberInRange(view, IDC_FTP_WAIT, L"Wait seconds", 0, 99999)) return failed;
    }
    if (view.GetCheck(IDC_USE_PROXY) == kChecked) {
        // The proxy host is read from Ftp itself, not from a control on this form; a failure
        // focuses IDC_PROXY_OPTIONS.
        if (auto failed = CheckProxySet(Ftp.ProxyServer.Host, IDC_PROXY_OPTIONS)) return failed;
    }
    return std::nullopt;
}

TCheckResult CFtpLogic::Ok() {
    if (auto failed = ValidateFtpSettings()) return failed;
    // Saving comes only after every check passes, so a failed OK leaves the bound fields of Ftp as
    // they were.
    impl_.SaveBoundValues();
    return std::nullopt;
}
