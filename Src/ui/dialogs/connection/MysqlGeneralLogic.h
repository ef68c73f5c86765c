// The connection page without its window: which controls hold which field of the connection,
// the rules between the transports, the character-set field, and the checks of OK and Test.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/records/ConnectionRecords.h"
#include "ui/controls/forms/VexaCustomImpl.h"
#include "ui/dialogs/options/OptionValidators.h"

class CMysqlGeneralLogic {
public:
    explicit CMysqlGeneralLogic(CVexaCustomImpl& impl) : impl_(impl) {}

    // The edited copy; the host copies in before Load and out after Store.
    TConnection Connection;

    // Fills the character sets, writes the connection into the controls and declares the
    // groups and dependants. The control that should take the focus, if any.
    std::optional<int> Load();
    // The controls into the connection (the OK step of the page).
    void Store();
    // The checks of OK in their order; Test makes them with `skipUsername` false.
    TCheckResult ValidateSettings(bool skipUsername) const;

    static const std::vector<std::wstring>& CharsetItems();

private:
    TCheckResult CheckCharset() const;

    CVexaCustomImpl& impl_;
};

// The transports of a connection as the manager's grid shows them ("TCP/IP, SSL").
std::wstring ConnectionKindText(const TConnection& connection);
