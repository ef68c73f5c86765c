// The global options file, <data>/options.dat: root "Options", one section per group.
#pragma once

#include <string>

#include "core/records/OptionsRecords.h"

// Writes the options as a new file. 0, or the failure code of making the data folder (then
// nothing is written), or -1 when the file cannot be written.
int SaveOptions(const std::wstring& path, TOptions options);

// Reads the file into g_Options: keys the file lacks keep their values. 0, or -1 when the
// file cannot be loaded (g_Options untouched).
int LoadOptions(const std::wstring& path);

namespace tw {
// LoadOptions into a given record.
int LoadOptionsInto(const std::wstring& path, TOptions& options);
}  // namespace tw
