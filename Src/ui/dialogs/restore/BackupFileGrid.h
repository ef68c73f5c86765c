// The grid of backup files that the add and view pages of a restore task share: its columns
// and one numbered row per file.
#pragma once

#include <span>
#include <vector>

#include "core/records/BackupFileRecords.h"

class CVexaGridCtrl;

// Columns titled from the page's UI texts (item 40690 of group "MID_<pageId>"), movable but not
// sorted; the number and size right-aligned, the time (and a kind column) centred. The widths
// (DIP) follow the text scale.
void SetupBackupFileGrid(CVexaGridCtrl& grid, int pageId, std::span<const int> widths);

// All rows replaced: number from 1, name, path, size text, creation time, and the kind when the
// grid has a sixth column.
void FillBackupFileGrid(CVexaGridCtrl& grid, const std::vector<TBackupFileItem>& items);
