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
    // The user chose another kind: the port follows the standard one (FTP's 21, SFTP's 22, 990
    // of FTPS with implicit TLS), then the kind rule.
    void KindChosen();
    // The user chose another FTP protocol: the port follows as for the kind.
    void ProtocolChosen();
    // Enables the password, key and FTP lists by the selected kind.
    void ApplyKindRule();
    TCheckResult ValidateFtpSettings() const;
    // Validates and stores the bound values.
    TCheckResult Ok();

private:
    // The standard port of the kind and protocol shown.
    int StandardPortShown() const;
    // Moves the port from the standard one of the former choice to that of the current one.
    void FollowStandardPort();

    CVexaCustomImpl& impl_;
    int standardPort_ = 0;  // the standard port of the choice the port was last set for
};
