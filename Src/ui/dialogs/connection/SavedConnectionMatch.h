// Which saved connection the settings shown on a server page are: the list of saved
// connections there names that one, or none once the user changed a field.
#pragma once

#include <string>
#include <vector>

#include "core/records/ConnectionRecords.h"

// Whether `shown` holds the settings of `saved`. What the page neither shows nor keeps for
// the task's connection is left out: the entry's number, name and comment, and the database
// (the database pages choose it on their own). A character set written either way ("Do not
// detect" or its stored form) is the same.
bool HoldsSavedSettings(const TConnection& shown, const TConnection& saved);

// The index in `saved` of the connection whose settings `shown` holds: `preferred` (the one
// the user chose last) while it still does, else the first that does; -1 when none does.
int MatchingSavedConnection(const TConnection& shown, const std::vector<TConnectionEntry>& saved, int preferred);

// The list of saved connections takes no text: letters typed into it choose the connection
// whose name begins with them (any case), as a list does. `typed` holds the letters so far and
// takes the key; when no name begins with them all, the key alone starts again. -1 when no
// name begins with the key either (`typed` is then empty).
int ConnectionByTypedName(const std::vector<std::wstring>& names, std::wstring& typed, wchar_t key);
