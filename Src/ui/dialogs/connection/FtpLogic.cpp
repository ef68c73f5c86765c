#include "ui/dialogs/connection/FtpLogic.h"

#include "res/templates/ConnectionDialogIds.h"

void CFtpLogic::Load() {
    CFormView& view = impl_.Owner();
    for (const wchar_t* item : {L"FTP", L"SFTP PK", L"SFTP PW", L"SFTP PWPK"}) view.AppendItem(IDC_FTP_TYPE, item);
    for (const wchar_t* item : {L"FTP (standard)", L"FTPS (Implint SSL/TLS)", L"FTPS (Explint SSL/TLS )"})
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
    impl_.AddDependants(IDC_FTP_RESUME, {IDC_FTP_TRY, IDC_FTP_WAIT, kEndOfIds});
    impl_.AddDependant(IDC_USE_PROXY, IDC_PROXY_OPTIONS);
    ApplyKindRule();
}

void CFtpLogic::ApplyKindRule() {
    CFormView& view = impl_.Owner();
    const int kind = view.GetSelection(IDC_FTP_TYPE);
    view.Enable(IDC_PASSWORD, kind != 1);
    view.Enable(IDC_PRIVATE_KEY, kind == 1 || kind == 3);
    view.Enable(IDC_FTP_PROTOCOL, kind == 0);
    view.Enable(IDC_FTP_DATA_CONNECTION, kind == 0);
}

TCheckResult CFtpLogic::ValidateFtpSettings() const {
    const CFormView& view = impl_.Owner();
    const int kind = view.GetSelection(IDC_FTP_TYPE);
    if (auto failed = RequireText(view, IDC_FTP_HOST, L"Host name or IP")) return failed;
    if (auto failed = RequireNumberInRange(view, IDC_PORT, L"Port", 1, 65535)) return failed;
    if (auto failed = RequireText(view, IDC_USERNAME, L"Username")) return failed;
    if (kind == 1 || kind == 3) {
        if (auto failed = RequireExistingFile(view, IDC_PRIVATE_KEY, L"Private Key")) return failed;
    }
    if (view.GetCheck(IDC_FTP_RESUME) == kChecked) {
        if (auto failed = RequireNumberInRange(view, IDC_FTP_TRY, L"Try times", 0, 99999)) return failed;
        if (auto failed = RequireNumberInRange(view, IDC_FTP_WAIT, L"Wait seconds", 0, 99999)) return failed;
    }
    if (view.GetCheck(IDC_USE_PROXY) == kChecked) {
        if (auto failed = CheckProxySet(Ftp.ProxyServer.Host, IDC_PROXY_OPTIONS)) return failed;
    }
    return std::nullopt;
}

TCheckResult CFtpLogic::Ok() {
    if (auto failed = ValidateFtpSettings()) return failed;
    impl_.SaveBoundValues();
    return std::nullopt;
}
