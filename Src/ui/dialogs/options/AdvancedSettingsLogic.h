// The dump options of a task and the two server buffers of a restore, without their windows:
// bound through the binding table, checked on OK in their order, reset to a default record.
#pragma once

#include "core/records/SelectionRecords.h"
#include "ui/controls/forms/VexaCustomImpl.h"
#include "ui/dialogs/options/OptionValidators.h"

class COptionMysqlAdvLogic {
public:
    explicit COptionMysqlAdvLogic(CVexaCustomImpl& impl) : impl_(impl) {}

    TAdvancedSettings Settings;

    void Load();
    TCheckResult Ok();
    void Reset();

private:
    void Bind();

    CVexaCustomImpl& impl_;
};

class COptionRestoreAdvLogic {
public:
    explicit COptionRestoreAdvLogic(CVexaCustomImpl& impl) : impl_(impl) {}

    TAdvancedSettings Settings;

    void Load();
    TCheckResult Ok();
    // The whole record becomes a default one, also the dump options it does not show.
    void Reset();

private:
    CVexaCustomImpl& impl_;
};
