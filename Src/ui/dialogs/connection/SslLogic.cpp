/*
 * Offers four cipher choices and binds the SSL controls to Ssl and to VerifyServerCert. On OK it
 * checks the files and the cipher and returns the first failure, saving the bound values only
 * after every check passes.
 */
#include "ui/dialogs/connection/SslLogic.h"

#include "res/templates/ConnectionDialogIds.h"

void CSslLogic::Load() {
    CFormView& view = impl_.Owner();
    for (const wchar_t* item : {L"AES256", L"DHE", L"RSA", L"SHA"}) view.AppendItem(IDC_SSL_CIPHER, item);
    impl_.BindString(IDC_SSL_CA, Ssl.CA);
    impl_.BindString(IDC_SSL_CIPHER, Ssl.Cipher);
    impl_.BindInt(IDC_SSL_USE_AUTH, Ssl.UseAuthentication);
    impl_.BindString(IDC_SSL_CLIENT_KEY, Ssl.ClientKey);
    impl_.BindString(IDC_SSL_CLIENT_CERT, Ssl.ClientCertificate);
    impl_.BindInt(IDC_SSL_VERIFY_SERVER_CERT, VerifyServerCert);
    impl_.AddDependants(IDC_SSL_USE_AUTH, {IDC_SSL_CLIENT_KEY, IDC_SSL_CLIENT_CERT, kEndOfIds});
}

TCheckResult CSslLogic::Ok() {
    const CFormView& view = impl_.Owner();
    if (auto failed = RequireExistingFile(view, IDC_SSL_CA, L"CA Certificate")) return failed;
    if (auto failed = RequireText(view, IDC_SSL_CIPHER, L"Cipher")) return failed;
    // The client key and certificate are checked only while client authentication is ticked;
    // otherwise they may stay empty.
    if (view.GetCheck(IDC_SSL_USE_AUTH) == kChecked) {
        if (auto failed = RequireExistingFile(view, IDC_SSL_CLIENT_KEY, L"Client Key")) return failed;
        if (auto failed = RequireExistingFile(view, IDC_SSL_CLIENT_CERT, L"Client Certificate")) return failed;
    }
    impl_.SaveBoundValues();
    return std::nullopt;
}
