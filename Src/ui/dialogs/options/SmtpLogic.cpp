/*
 * Drives the mail settings page. Load binds the server, login and message fields, turns the
 * recipient lists into ";"-joined texts for their edits, and sets the two log boxes from the bits
 * of EmailErrorReport. Validate checks the controls in order and stops at the first failure. Store
 * writes back the bits, the normalised recipient texts and the rebuilt recipient lists, and Ok
 * runs Validate, then Store. With GlobalMode 0, mail is always used and its enable box and log
 * options are hidden.
 */
#include "ui/dialogs/options/SmtpLogic.h"

#include "res/templates/ConnectionDialogIds.h"
#include "res/templates/OptionDialogIds.h"
#include "ui/dialogs/options/MailAddressChecks.h"

namespace {

const std::wstring kListWhat = L"one or more valid email addresses";
const std::wstring kListNote = L", separated by semicolons ( \";\")";

}  // namespace

void COptionSmtpLogic::Load() {
    CFormView& view = impl_.Owner();
    if (GlobalMode == 0) {
        // Forced to 1 before binding, so the hidden enable box is bound as checked.
        UseSMTP = 1;
        for (const int id : {IDC_MAIL_ATTACH_LOG, IDC_MAIL_ZIP_LOG, IDC_SMTP_ENABLE}) view.Show(id, false);
    }
    impl_.BindInt(IDC_SMTP_ENABLE, UseSMTP);
    impl_.BindInt(IDC_SMTP_AUTH, SMTP.AuthenticationMethod);
    impl_.BindInt(IDC_SMTP_SSL, SMTP.UseSSLEncode);
    impl_.BindInt(IDC_USE_PROXY, SMTP.UseProxy);
    impl_.BindInt(IDC_PORT, SMTP.Port);
    impl_.BindString(IDC_SMTP_SERVER, SMTP.Host);
    impl_.BindString(IDC_USERNAME, SMTP.Username);
    impl_.BindString(IDC_PASSWORD, SMTP.Password);
    impl_.BindString(IDC_MAIL_FROM, Email.FromAddress);
    impl_.BindString(IDC_MAIL_SUBJECT, Email.Subject);
    ToText = RecipientText(Email.ToList);
    CCText = RecipientText(Email.CCList);
    BCCText = RecipientText(Email.BCCList);
    impl_.BindString(IDC_MAIL_TO, ToText);
    impl_.BindString(IDC_MAIL_CC, CCText);
    impl_.BindString(IDC_MAIL_BCC, BCCText);
    // The two log boxes are not bound: bit 1 is attach and bit 2 is zip, and Store reads them
    // back.
    view.SetCheck(IDC_MAIL_ATTACH_LOG, (EmailErrorReport & 1) != 0 ? kChecked : kUnchecked);
    view.SetCheck(IDC_MAIL_ZIP_LOG, (EmailErrorReport & 2) != 0 ? kChecked : kUnchecked);
    impl_.AddDependants(IDC_USE_PROXY, {IDC_PROXY_OPTIONS, kEndOfIds});
    impl_.AddDependants(IDC_SMTP_AUTH, {IDC_USERNAME, IDC_PASSWORD, kEndOfIds});
    impl_.AddDependants(IDC_SMTP_ENABLE, {IDC_SMTP_SERVER, IDC_PORT, IDC_SMTP_AUTH, IDC_SMTP_SSL, IDC_USE_PROXY,
                                          IDC_MAIL_FROM, IDC_MAIL_TO, IDC_MAIL_CC, IDC_MAIL_BCC, IDC_MAIL_SUBJECT,
                                          IDC_MAIL_ATTACH_LOG, IDC_MAIL_ZIP_LOG, kEndOfIds});
}

TCheckResult COptionSmtpLogic::Validate() const {
    const CFormView& view = impl_.Owner();
    // In GlobalMode 0 the checks always run; otherwise an unchecked enable box skips all of them.
    if (GlobalMode != 0 && view.GetCheck(IDC_SMTP_ENABLE) != kChecked) return std::nullopt;
    if (auto failed = RequireText(view, IDC_SMTP_SERVER, L"SMTP Server")) return failed;
    if (auto failed = RequireNumberInRange(view, IDC_PORT, L"SMTP Port", 1, 65535)) return failed;
    if (view.GetCheck(IDC_SMTP_AUTH) == kChecked) {
        if (auto failed = RequireText(view, IDC_USERNAME, L"Username")) return failed;
    }
    if (view.GetCheck(IDC_USE_PROXY) == kChecked) {
        // The proxy host comes from the record rather than a control, so a failure focuses the
        // proxy options control.
        if (auto failed = CheckProxySet(SMTP.ProxyServer.Host, IDC_PROXY_OPTIONS)) return failed;
    }
    if (auto failed = RequireText(view, IDC_MAIL_FROM, L"From")) return failed;
    if (auto failed = CheckFromAddress(view.GetText(IDC_MAIL_FROM), IDC_MAIL_FROM)) return failed;
    // To must not be empty; CC and BCC may be, since CheckAddressList passes an empty text.
    if (auto failed = RequireText(view, IDC_MAIL_TO, L"To")) return failed;
    for (const auto& [id, field] : {std::pair{IDC_MAIL_TO, L"To"}, {IDC_MAIL_CC, L"CC"}, {IDC_MAIL_BCC, L"BCC"}}) {
        if (auto failed = CheckAddressList(view.GetText(id), kListWhat, field, kListNote, id)) return failed;
    }
    return std::nullopt;
}

void COptionSmtpLogic::Store() {
    CFormView& view = impl_.Owner();
    // Attach alone gives 1, zip alone gives 2, and both give 3.
    EmailErrorReport = (view.GetCheck(IDC_MAIL_ATTACH_LOG) == kChecked ? 1 : 0) |
                       (view.GetCheck(IDC_MAIL_ZIP_LOG) == kChecked ? 2 : 0);
    // Normalised in the controls before saving, so the bound texts receive the trimmed, ";"-ended
    // form.
    for (const int id : {IDC_MAIL_TO, IDC_MAIL_CC, IDC_MAIL_BCC})
        view.SetText(id, NormaliseRecipientText(view.GetText(id)));
    impl_.SaveBoundValues();
    // Saving takes the hidden enable box's value, so the forced 1 is set again.
    if (GlobalMode == 0) UseSMTP = 1;
    Email.FromName = NameBeforeAt(Email.FromAddress);
    Email.ToList = RecipientsFromText(ToText);
    Email.CCList = RecipientsFromText(CCText);
    Email.BCCList = RecipientsFromText(BCCText);
}

TCheckResult COptionSmtpLogic::Ok() {
    if (auto failed = Validate()) return failed;
    Store();
    return std::nullopt;
}
