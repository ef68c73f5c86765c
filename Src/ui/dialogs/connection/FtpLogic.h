// The FTP settings without their window: the rule of the FTP kind and the checks that OK and
// Test share.
#pragma once

#include "core/records/BackupFileRecords.h"
#include "ui/controls/forms/VexaCustomImpl.h"
#include "ui/dialogs/options/OptionValidators.h"

class CFtpLogic {
public:
    explicit CFtpLogic(CVexaCustomImpl& impl) : impl_(impl) {}

    TFTPConnect Ftp;

    void Load();
    // The user chose another kind: the port follows from FTP's 21 to SFTP's 22 and back, then
    // the kind rule.
    void KindChosen();
    // Enables the password, key and FTP lists by the selected kind.
    void ApplyKindRule();
    TCheckResult ValidateFtpSettings() const;
    // Validates and stores the bound values.
    TCheckResult Ok();

private:
    CVexaCustomImpl& impl_;
    bool sftpShown_ = false;  // the kind the port was last set for
};
