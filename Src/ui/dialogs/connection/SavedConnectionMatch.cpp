#include "ui/dialogs/connection/SavedConnectionMatch.h"

namespace {

// The settings alone, written one way.
TConnection SettingsOf(const TConnection& connection) {
    TConnection settings = connection;
    settings.ID = -1;
    settings.Name.clear();
    settings.Comment.clear();
    settings.DatabaseName.clear();
    // The page never keeps ODBC: a saved connection of an older file that has it is the same.
    settings.UseODBC = 0;
    settings.ODBCOptions = {};
    settings.NormalizeCharset();
    return settings;
}

}  // namespace

bool HoldsSavedSettings(const TConnection& shown, const TConnection& saved) {
    return SettingsOf(shown) == SettingsOf(saved);
}

int MatchingSavedConnection(const TConnection& shown, const std::vector<TConnectionEntry>& saved, int preferred) {
    const int count = static_cast<int>(saved.size());
    if (preferred >= 0 && preferred < count && HoldsSavedSettings(shown, saved[static_cast<std::size_t>(preferred)]))
        return preferred;
    for (int index = 0; index < count; ++index) {
        if (HoldsSavedSettings(shown, saved[static_cast<std::size_t>(index)])) return index;
    }
    return -1;
}
