/*
 * Drives the compression page. Load fills the format, level and encryption lists, binds the
 * record's fields and applies the format rule; Ok checks the password pair and writes the bound
 * values back. The encryption list is bound to a separate index rather than to a record field, so
 * the index is derived from method and strength before binding and turned back into them after
 * saving.
 */
#include "ui/dialogs/options/CompressionLogic.h"

#include <string>

#include "res/templates/ConnectionDialogIds.h"
#include "res/templates/OptionDialogIds.h"
#include "ui/dialogs/options/CompressionChoice.h"

void COptionCompressionLogic::Load() {
    CFormView& view = impl_.Owner();
    for (const wchar_t* item : {L"ZIP (*.zip)", L"GZIP (*.tar.gz)"}) view.AppendItem(IDC_COMPRESS_FORMAT, item);
    for (int level = 0; level <= 9; ++level) view.AppendItem(IDC_COMPRESS_LEVEL, std::to_wstring(level));
    for (const wchar_t* item : {L"ZIP Compatible", L"WinZip AES 128", L"WinZip AES 192", L"WinZip AES 256"})
        view.AppendItem(IDC_ENCRYPTION, item);
    encryptionIndex_ = EncryptionIndexOf(Compress);
    impl_.BindInt(IDC_COMPRESS_FORMAT, Compress.CompressFormat);
    impl_.BindInt(IDC_COMPRESS_LEVEL, Compress.Level);
    impl_.BindInt(IDC_ENCRYPTION, encryptionIndex_);
    impl_.BindInt(IDC_USE_ENCRYPTION, Compress.UseEncrypt);
    impl_.BindInt(IDC_SELF_EXTRACTING, Compress.SelfExtracting);
    impl_.BindString(IDC_PASSWORD, Compress.Password);
    // A password kept from before needs no second typing until it is changed.
    confirmation_ = Compress.Password;
    impl_.BindString(IDC_CONFIRM_PASSWORD, confirmation_);
    impl_.AddDependants(IDC_USE_ENCRYPTION, {IDC_ENCRYPTION, IDC_PASSWORD, IDC_CONFIRM_PASSWORD, kEndOfIds});
    ApplyFormatRule();
}

void COptionCompressionLogic::ApplyFormatRule() {
    CFormView& view = impl_.Owner();
    // Index 1 is GZIP, the second item appended in Load; any other value, including no selection,
    // counts as ZIP.
    const bool zip = view.GetSelection(IDC_COMPRESS_FORMAT) != 1;
    for (const int id : {IDC_COMPRESS_LEVEL, IDC_USE_ENCRYPTION, IDC_SELF_EXTRACTING}) view.Enable(id, zip);
    impl_.UpdateDependants(IDC_USE_ENCRYPTION);
}

TCheckResult COptionCompressionLogic::Ok() {
    const CFormView& view = impl_.Owner();
    // Passwords are checked only for ZIP with encryption checked, the case in which the password
    // controls are in use.
    if (view.GetSelection(IDC_COMPRESS_FORMAT) != 1 && view.GetCheck(IDC_USE_ENCRYPTION) == kChecked) {
        if (auto failed = RequireText(view, IDC_PASSWORD, L"Password")) return failed;
        if (view.GetText(IDC_CONFIRM_PASSWORD) != view.GetText(IDC_PASSWORD)) {
            return TCheckFailure{
                L"The two passwords are not the same.\n\nPlease type the password again into "
                L"Confirm Password.",
                IDC_CONFIRM_PASSWORD};
        }
    }
    impl_.SaveBoundValues();
    // Runs after SaveBoundValues, so encryptionIndex_ already holds the list's selection when it
    // becomes method and strength.
    StoreEncryptionIndex(encryptionIndex_, Compress);
    return std::nullopt;
}
