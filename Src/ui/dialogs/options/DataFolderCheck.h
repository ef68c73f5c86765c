// The default data folder's check on OK: the folder is created with its parents, and what is
// there afterwards must be a folder.
#pragma once

#include <string>

#include "ui/dialogs/options/OptionValidators.h"

// `text` is what the user typed; a trailing "/" is left out when creating and kept when storing.
TCheckResult CheckDataFolder(const std::wstring& text, int id);
