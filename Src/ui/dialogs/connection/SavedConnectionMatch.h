// Which saved connection the settings shown on a server page are: the list of saved
// connections there names that one, or none once the user changed a field.
#pragma once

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
