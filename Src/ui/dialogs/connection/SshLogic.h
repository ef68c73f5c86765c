// The SSH tunnel settings without their window.
#pragma once

#include "core/records/ConnectionRecords.h"
#include "ui/controls/forms/VexaCustomImpl.h"
#include "ui/dialogs/options/OptionValidators.h"

class CSshLogic {
public:
    explicit CSshLogic(CVexaCustomImpl& impl) : impl_(impl) {}

    TSSHOptions Ssh;

    void Load();
    TCheckResult Ok();

private:
    CVexaCustomImpl& impl_;
};
