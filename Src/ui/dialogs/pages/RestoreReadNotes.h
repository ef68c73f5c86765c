// What the restore pages and the summary say of the files a restore reads besides, or in place
// of, the ones the user chose.
#pragma once

#include <string>
#include <vector>

#include "engine/files/RestoreReadPlan.h"

// One line per file read though not chosen and per chosen file not read; none when the run
// reads just the chosen files.
std::vector<std::wstring> RestoreReadNotes(const TRestoreReadPlan& plan);
