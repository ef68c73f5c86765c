/*
 * Binds the SSH tunnel controls to the fields of Ssh and checks the entries on OK. Load must run
 * first, since Ok saves through the bindings it sets up. Ok returns the first failing check and
 * saves the bound values only after every check passes.
 */
#include "ui/dialogs/connection/SshLogic.h"

#include "res/templates/ConnectionDialogIds.h"

void CSshLogic::Load() {
    impl_.BindString(IDC_SSH_HOST, Ssh.Host);
    impl_.BindInt(IDC_SSH_PORT, Ssh.Port);
    impl_.BindString(IDC_USERNAME, Ssh.Username);
    impl_.BindInt(IDC_SSH_BY_PASSWORD, Ssh.AuthenticationMethod);
    impl_.BindString(IDC_PASSWORD, Ssh.Password);
    impl_.BindString(IDC_SSH_PASS_PHRASE, Ssh.PassPhrase);
    impl_.BindString(IDC_PRIVATE_KEY, Ssh.PrivateKeyPath);
    impl_.BindInt(IDC_USE_PROXY, Ssh.UseProxy);
    impl_.AddDependant(IDC_SSH_BY_PASSWORD, IDC_PASSWORD);
    impl_.AddDependants(IDC_SSH_BY_KEY, {IDC_SSH_PASS_PHRASE, IDC_PRIVATE_KEY, kEndOfIds});
    impl_.AddDependant(IDC_USE_PROXY, IDC_PROXY_OPTIONS);
}

TCheckResult CSshLogic::Ok() {
    const CFormView& view = impl_.Owner();
    if (auto failed = RequireText(view, IDC_SSH_HOST, L"SSH Host")) return failed;
    // A port of 0 or 65536 fails, and 22 passes.
    if (auto failed = RequireNumberInRange(view, IDC_SSH_PORT, L"SSH Port", 1, 65535)) return failed;
    if (auto failed = RequireText(view, IDC_USERNAME, L"Username")) return failed;
    if (view.GetCheck(IDC_SSH_BY_PASSWORD) == kChecked) {
        if (auto failed = RequireText(view, IDC_PASSWORD, L"Password")) return failed;
    }
    // Key login needs only one of the two: an empty pass phrase with a key path passes. The
    // failure points at the pass-phrase control.
    if (view.GetCheck(IDC_SSH_BY_KEY) == kChecked && view.GetText(IDC_SSH_PASS_PHRASE).empty() &&
        view.GetText(IDC_PRIVATE_KEY).empty())
        return TCheckFailure{L"Please enter the pass phrase or private key.", IDC_SSH_PASS_PHRASE};
    if (view.GetCheck(IDC_USE_PROXY) == kChecked) {
        // The proxy check reads the stored Ssh.ProxyServer.Host rather than a control, and reports
        // against the proxy check box.
        if (auto failed = CheckProxySet(Ssh.ProxyServer.Host, IDC_USE_PROXY)) return failed;
    }
    impl_.SaveBoundValues();
    return std::nullopt;
}
