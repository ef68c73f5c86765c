// The proxy settings without their window: the kind check boxes and lists, the password rule
// of SOCKS 4, and the checks of OK.
#pragma once

#include "core/records/ConnectionRecords.h"
#include "ui/controls/forms/VexaCustomImpl.h"
#include "ui/dialogs/options/OptionValidators.h"

class CProxyLogic {
public:
    explicit CProxyLogic(CVexaCustomImpl& impl) : impl_(impl) {}

    TProxyServer Proxy;

    void Load();
    // The password is enabled unless SOCKS 4 (no password) is the chosen version.
    void ApplyPasswordRule();
    // The kind from the controls, then the checks; on success the bound values are stored.
    TCheckResult Ok();

private:
    CVexaCustomImpl& impl_;
};
