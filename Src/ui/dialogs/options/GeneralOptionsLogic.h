// The general options without their window: lists, ranges, the hot-key word, the login
// password that is never shown, the checks of OK in their order and Reset to default.
#pragma once

#include "core/records/OptionsRecords.h"
#include "ui/controls/forms/VexaCustomImpl.h"
#include "ui/dialogs/options/OptionValidators.h"

class COptionGeneralLogic {
public:
    explicit COptionGeneralLogic(CVexaCustomImpl& impl) : impl_(impl) {}

    TOptions Options;
    // The hot-key control's word: modifier bits in the high byte, the virtual-key code low.
    int HotKeyWord = 0;
    // What the password edit shows while the stored hash is untouched; no keyboard types it.
    static const std::wstring kKeptPassword;

    void Load();
    TCheckResult Ok();
    // Defaults of a fresh record, but the hidden percentage setting stays.
    void Reset();

private:
    void Bind();

    CVexaCustomImpl& impl_;
    std::wstring passwordText_;
};
