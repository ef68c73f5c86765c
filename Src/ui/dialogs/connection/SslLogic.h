// The SSL settings of a connection without their window, with the server-certificate check.
#pragma once

#include "core/records/ConnectionRecords.h"
#include "ui/controls/forms/VexaCustomImpl.h"
#include "ui/dialogs/options/OptionValidators.h"

class CSslLogic {
public:
    explicit CSslLogic(CVexaCustomImpl& impl) : impl_(impl) {}

    TSSLOptions Ssl;
    int VerifyServerCert = 0;  // the connection's SSLVerifyServerCert

    void Load();
    TCheckResult Ok();

private:
    CVexaCustomImpl& impl_;
};
