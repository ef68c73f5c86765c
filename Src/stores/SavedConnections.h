// The saved-connection list as the dialogs change it: names are unique, every entry has an ID
// of its own and the number of its entry in connections.dat.
#pragma once

#include <optional>
#include <string>

#include "core/records/ConnectionRecords.h"

// The ID of the first saved connection named exactly `name`; -1 when none is.
int FindConnectionIdByName(const std::wstring& name);
// Whether another saved connection has the name: every entry counts except the one with the
// ID `edited` (none when a connection is being added).
bool ConnectionNameTaken(const std::wstring& name, std::optional<int> edited);
// Appends the connection to connections.dat, gives it the next connection ID and appends it,
// with the number of its entry in the file, to g_Connections. The file operation's result.
int AddSavedConnection(TConnection& connection);
