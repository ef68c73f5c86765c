/*
 * Compares connections by their settings alone: it copies both into a common form and compares the
 * copies. It also picks a saved connection from names typed letter by letter.
 */
#include "ui/dialogs/connection/SavedConnectionMatch.h"

#include <cwctype>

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
    // Done last, so character sets written in different ways compare equal.
    settings.NormalizeCharset();
    return settings;
}

// Index of the first name that begins with `start`, comparing each character after towlower. An
// empty `start` matches the first name, and -1 comes back when no name matches.
int FirstBeginningWith(const std::vector<std::wstring>& names, const std::wstring& start) {
    for (std::size_t index = 0; index < names.size(); ++index) {
        const std::wstring& name = names[index];
        if (name.size() < start.size()) continue;
        bool same = true;
        for (std::size_t at = 0; at < start.size() && same; ++at)
            same = std::towlower(static_cast<wint_t>(name[at])) == std::towlower(static_cast<wint_t>(start[at]));
        if (same) return static_cast<int>(index);
    }
    return -1;
}

}  // namespace

bool HoldsSavedSettings(const TConnection& shown, const TConnection& saved) {
    return SettingsOf(shown) == SettingsOf(saved);
}

int MatchingSavedConnection(const TConnection& shown, const std::vector<TConnectionEntry>& saved, int preferred) {
    const int count = static_cast<int>(saved.size());
    // The preferred entry wins even when an earlier entry holds the same settings.
    if (preferred >= 0 && preferred < count && HoldsSavedSettings(shown, saved[static_cast<std::size_t>(preferred)]))
        return preferred;
    for (int index = 0; index < count; ++index) {
        if (HoldsSavedSettings(shown, saved[static_cast<std::size_t>(index)])) return index;
    }
    return -1;
}

// Example with the names alpha and beta: typed a plus key l gives al, index 0; typed a plus key b
// finds no ab, starts again with b and gives index 1; key z finds nothing and empties typed.
int ConnectionByTypedName(const std::vector<std::wstring>& names, std::wstring& typed, wchar_t key) {
    typed += key;
    if (const int index = FirstBeginningWith(names, typed); index >= 0) return index;
    typed.assign(1, key);
    if (const int index = FirstBeginningWith(names, typed); index >= 0) return index;
    typed.clear();
    return -1;
}
