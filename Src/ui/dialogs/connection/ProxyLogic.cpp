/*
 * Fills the proxy dialog's lists, binds its fields to Proxy and keeps the password field in step
 * with the SOCKS version. On OK it writes the chosen kind back and checks the fields. ProxyType
 * carries the kind: 0 for HTTP, and 1 plus the SOCKS list index for SOCKS.
 */
#include "ui/dialogs/connection/ProxyLogic.h"

#include "res/templates/ConnectionDialogIds.h"

void CProxyLogic::Load() {
    CFormView& view = impl_.Owner();
    for (const wchar_t* item : {L"LOGIN", L"NTLM"}) view.AppendItem(IDC_PROXY_AUTH_METHOD, item);
    for (const wchar_t* item : {L"Socks v4: Disallow Password", L"Socks v5: Allow Password"})
        view.AppendItem(IDC_PROXY_SOCKS_VERSION, item);
    impl_.BindString(IDC_PROXY_SERVER, Proxy.Host);
    impl_.BindInt(IDC_PORT, Proxy.Port);
    impl_.BindString(IDC_USERNAME, Proxy.Username);
    impl_.BindString(IDC_PASSWORD, Proxy.Password);
    impl_.BindInt(IDC_PROXY_AUTH_METHOD, Proxy.AuthenticationMethod);
    view.SetCheck(IDC_PROXY_HTTP, Proxy.ProxyType == 0 ? kChecked : kUnchecked);
    view.SetCheck(IDC_PROXY_SOCKS, Proxy.ProxyType > 0 ? kChecked : kUnchecked);
    // Example: ProxyType 2 selects index 1, the SOCKS 5 entry; for HTTP nothing is selected.
    view.SetSelection(IDC_PROXY_SOCKS_VERSION, Proxy.ProxyType > 0 ? Proxy.ProxyType - 1 : -1);
    impl_.AddButtonGroup({IDC_PROXY_HTTP, IDC_PROXY_SOCKS, kEndOfIds});
    impl_.AddDependant(IDC_PROXY_HTTP, IDC_PROXY_AUTH_METHOD);
    impl_.AddDependant(IDC_PROXY_SOCKS, IDC_PROXY_SOCKS_VERSION);
    // Run at load, so a stored SOCKS 4 choice disables the password from the start.
    ApplyPasswordRule();
}

void CProxyLogic::ApplyPasswordRule() {
    CFormView& view = impl_.Owner();
    // Index 0 is the SOCKS 4 entry appended in Load; no selection (-1) leaves the field enabled.
    view.Enable(IDC_PASSWORD, view.GetSelection(IDC_PROXY_SOCKS_VERSION) != 0);
}

TCheckResult CProxyLogic::Ok() {
    const CFormView& view = impl_.Owner();
    const bool http = view.GetCheck(IDC_PROXY_HTTP) == kChecked;
    const bool socks = view.GetCheck(IDC_PROXY_SOCKS) == kChecked;
    // Written before the checks, so Proxy holds the chosen kind even when a check fails; -1 when
    // neither box is checked.
    Proxy.ProxyType = http ? 0 : socks ? 1 + view.GetSelection(IDC_PROXY_SOCKS_VERSION) : -1;
    if (auto failed = RequireText(view, IDC_PROXY_SERVER, L"Server")) return failed;
    if (auto failed = RequireNumberInRange(view, IDC_PORT, L"Port", 1, 65535)) return failed;
    if (socks) {
        if (auto failed = RequireSelection(view, IDC_PROXY_SOCKS_VERSION, L"Socks Proxy Version")) return failed;
    }
    if (!http && !socks) return TCheckFailure{L"Please select the type of Proxy.", IDC_PROXY_HTTP};
    // Reached only when every check passed, so a failed OK stores no bound field.
    impl_.SaveBoundValues();
    return std::nullopt;
}
