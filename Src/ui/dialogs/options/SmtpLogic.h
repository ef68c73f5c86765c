// The mail settings without their window: the enable rules, the checks of OK in their order and
// the recipient lists rebuilt from their texts.
#pragma once

#include "core/records/BackupFileRecords.h"
#include "ui/controls/forms/VexaCustomImpl.h"
#include "ui/dialogs/options/OptionValidators.h"

class COptionSmtpLogic {
public:
    explicit COptionSmtpLogic(CVexaCustomImpl& impl) : impl_(impl) {}

    int UseSMTP = 0;
    int EmailErrorReport = 0;  // bit 0 attach the run log, bit 1 compress it
    TSMTPOptions SMTP;
    TEmail Email;
    std::wstring ToText;
    std::wstring CCText;
    std::wstring BCCText;
    // 0 for a task's own mail settings: always in use, no run-log choices.
    int GlobalMode = 1;

    void Load();
    // The checks, then the values stored and the recipient lists rebuilt.
    TCheckResult Ok();

private:
    TCheckResult Validate() const;
    void Store();

    CVexaCustomImpl& impl_;
};
