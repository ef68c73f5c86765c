// The compression settings without their window: the format rule, the encryption list and OK.
#pragma once

#include "core/records/BackupFileRecords.h"
#include "ui/controls/forms/VexaCustomImpl.h"
#include "ui/dialogs/options/OptionValidators.h"

class COptionCompressionLogic {
public:
    explicit COptionCompressionLogic(CVexaCustomImpl& impl) : impl_(impl) {}

    TCompress Compress;

    void Load();
    // GZIP has no level, encryption or self-extractor; the encryption list and password follow
    // the encryption box under ZIP.
    void ApplyFormatRule();
    TCheckResult Ok();

private:
    CVexaCustomImpl& impl_;
    int encryptionIndex_ = 0;
    // The password typed a second time: an archive whose password had a typo is lost.
    std::wstring confirmation_;
};
