/*
 * Binds the list and button events of the proxy, SSH and FTP dialogs to their logic objects, and
 * gives callers two helpers that edit a record on a copy. The SSH and FTP dialogs open the proxy
 * dialog on the ProxyServer inside their own Logic record. An OK there changes only that dialog's
 * copy, and the caller takes it only when the outer dialog also ends with OK.
 */
#include "ui/dialogs/connection/SettingsDialogs.h"

#include <wx/combobox.h>

#include <memory>

#include "res/templates/ConnectionDialogIds.h"
#include "res/templates/ConnectionTemplates.h"
#include "ui/controls/forms/UiMessageBox.h"
#include "ui/dialogs/connection/ConnectWaitDlg.h"
#include "ui/dialogs/connection/FtpConnectionTest.h"

void EditProxyServer(wxWindow* parent, TProxyServer& proxy) {
    COptionProxyServerDlg dialog(parent);
    dialog.Logic.Proxy = proxy;
    // Cancel leaves the caller's record untouched.
    if (dialog.ShowModal() == wxID_OK) proxy = dialog.Logic.Proxy;
}

bool EditFtpSettings(wxWindow* parent, TFTPConnect& ftp) {
    COptionFtpDlg dialog(parent);
    dialog.Logic.Ftp = ftp;
    if (dialog.ShowModal() != wxID_OK) return false;
    ftp = dialog.Logic.Ftp;
    return true;
}

COptionProxyServerDlg::COptionProxyServerDlg(wxWindow* parent) : CLogicDialog(ProxyServerTemplate(), parent) {
    Bind(
        wxEVT_COMBOBOX, [this](wxCommandEvent&) { Logic.ApplyPasswordRule(); }, IDC_PROXY_SOCKS_VERSION);
}

COptionSslDlg::COptionSslDlg(wxWindow* parent) : CLogicDialog(SslTemplate(), parent) {}

COptionSshDlg::COptionSshDlg(wxWindow* parent) : CLogicDialog(SshTemplate(), parent) {
    Bind(
        wxEVT_BUTTON, [this](wxCommandEvent&) { EditProxyServer(this, Logic.Ssh.ProxyServer); }, IDC_PROXY_OPTIONS);
}

COptionFtpDlg::COptionFtpDlg(wxWindow* parent) : CLogicDialog(FtpTemplate(), parent) {
    Bind(
        wxEVT_COMBOBOX, [this](wxCommandEvent&) { Logic.KindChosen(); }, IDC_FTP_TYPE);
    Bind(
        wxEVT_COMBOBOX, [this](wxCommandEvent&) { Logic.ProtocolChosen(); }, IDC_FTP_PROTOCOL);
    Bind(
        wxEVT_BUTTON, [this](wxCommandEvent&) { EditProxyServer(this, Logic.Ftp.ProxyServer); }, IDC_PROXY_OPTIONS);
    Bind(
        wxEVT_BUTTON, [this](wxCommandEvent&) { OnTestConnection(); }, IDC_TEST_CONNECTION);
}

void COptionFtpDlg::OnTestConnection() {
    // Invalid fields stop the test before anything is stored.
    if (!Passed(Logic.ValidateFtpSettings())) return;
    // Stores the fields into Logic.Ftp, so the test uses what the dialog shows.
    SaveBoundValues();
    // The test owns what it reads and writes: the end of the program may leave it running after
    // this window has gone.
    struct TFtpTestRun {
        TFTPConnect Settings;
        std::wstring Error;
    };
    // Shared with the lambda, so the settings and the error text live as long as either holder
    // does.
    auto run = std::make_shared<TFtpTestRun>();
    run->Settings = Logic.Ftp;
    const std::optional<int> result =
        RunConnectWait(this, [run] { return TestFtpConnection(run->Settings, run->Error); });
    // An empty result shows no message.
    if (!result) return;
    // Result 0 shows an information icon and any other result a warning, with FtpTestMessage
    // giving the text.
    tw::ui::ShowMessage(wxString(FtpTestMessage(*result, run->Error, run->Settings)),
                        wxOK | (*result == 0 ? wxICON_INFORMATION : wxICON_WARNING), this);
}
