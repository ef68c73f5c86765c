/*
 * Builds the proxy, SSL, SSH and FTP settings dialogs on their templates and logic objects. Each
 * dialog loads its controls in OnInitDialog and closes on OK only after its logic's check passes.
 * The SSH and FTP dialogs open the proxy dialog through EditProxyServer, which works on a copy.
 * The FTP dialog's test saves the controls into its logic and then tries a real connection on the
 * worker of a wait dialog.
 */
#include "ui/dialogs/SettingsDialogs.h"

#include <wx/combobox.h>

#include "execution/UploadDriver.h"
#include "res/templates/ConnectionDialogIds.h"
#include "res/templates/ConnectionTemplates.h"
#include "ui/controls/UiMessageBox.h"
#include "ui/dialogs/ConnectWaitDlg.h"

void EditProxyServer(wxWindow* parent, TProxyServer& proxy) {
    COptionProxyServerDlg dialog(parent);
    dialog.Logic.Proxy = proxy;
    // Cancel leaves `proxy` unchanged.
    if (dialog.ShowModal() == wxID_OK) proxy = dialog.Logic.Proxy;
}

COptionProxyServerDlg::COptionProxyServerDlg(wxWindow* parent)
    : COptionDialog(ProxyServerTemplate(), parent), Logic(*this) {
    // Changing the SOCKS version applies the logic's password rule again at once.
    Bind(wxEVT_COMBOBOX, [this](wxCommandEvent&) { Logic.ApplyPasswordRule(); }, IDC_PROXY_SOCKS_VERSION);
}

void COptionProxyServerDlg::OnInitDialog() {
    COptionDialog::OnInitDialog();
    Logic.Load();
}

void COptionProxyServerDlg::OnOK() {
    if (Passed(Logic.Ok())) COptionDialog::OnOK();
}

COptionSslDlg::COptionSslDlg(wxWindow* parent) : COptionDialog(SslTemplate(), parent), Logic(*this) {}

void COptionSslDlg::OnInitDialog() {
    COptionDialog::OnInitDialog();
    Logic.Load();
}

void COptionSslDlg::OnOK() {
    if (Passed(Logic.Ok())) COptionDialog::OnOK();
}

COptionSshDlg::COptionSshDlg(wxWindow* parent) : COptionDialog(SshTemplate(), parent), Logic(*this) {
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { EditProxyServer(this, Logic.Ssh.ProxyServer); }, IDC_PROXY_OPTIONS);
}

void COptionSshDlg::OnInitDialog() {
    COptionDialog::OnInitDialog();
    Logic.Load();
}

void COptionSshDlg::OnOK() {
    if (Passed(Logic.Ok())) COptionDialog::OnOK();
}

COptionFtpDlg::COptionFtpDlg(wxWindow* parent) : COptionDialog(FtpTemplate(), parent), Logic(*this) {
    // Changing the FTP type applies the logic's kind rule again at once.
    Bind(wxEVT_COMBOBOX, [this](wxCommandEvent&) { Logic.ApplyKindRule(); }, IDC_FTP_TYPE);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { EditProxyServer(this, Logic.Ftp.ProxyServer); }, IDC_PROXY_OPTIONS);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnTestConnection(); }, IDC_TEST_CONNECTION);
}

void COptionFtpDlg::OnInitDialog() {
    COptionDialog::OnInitDialog();
    Logic.Load();
}

void COptionFtpDlg::OnOK() {
    if (Passed(Logic.Ok())) COptionDialog::OnOK();
}

void COptionFtpDlg::OnTestConnection() {
    // A failed field check stops the test before any connection is tried.
    if (!Passed(Logic.ValidateFtpSettings())) return;
    // Copies the controls into Logic.Ftp so the test uses what is on screen, not the values that
    // were loaded.
    SaveBoundValues();
    // The settings are copied once, before the worker starts.
    const TFTPConnect settings = Logic.Ftp;
    std::wstring error;
    // The uploader lives on the wait's worker thread only.
    const int result = RunConnectWait(this, [&settings, &error] {
        CRemoteUploader uploader(settings);
        // FTPType 0 is plain FTP; any other value uses SFTP.
        const int connected = settings.FTPType == 0 ? uploader.ConnectFtp() : uploader.ConnectSftp();
        if (connected != 0) {
            // An SFTP failure says why as well (a refused host key with its fingerprint).
            error = settings.FTPType == 0 ? uploader.GetErrorText() : L"SFTP connect failed!";
            if (settings.FTPType != 0 && !uploader.GetErrorText().empty()) error += L"\n" + uploader.GetErrorText();
            return -1;
        }
        uploader.Disconnect();
        return 0;
    });
    // Any nonzero result counts as a failure.
    if (result == 0)
        tw::ui::ShowMessage("Successfully connected to the FTP Server!", wxOK | wxICON_INFORMATION, this);
    else
        tw::ui::ShowMessage(wxString(L"Failed to connect to the FTP server!\n\nError: " + error),
                            wxOK | wxICON_WARNING, this);
}
