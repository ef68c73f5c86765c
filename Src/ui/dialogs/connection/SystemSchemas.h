// The server's own schemas in a list of databases read from it.
#pragma once

#include <string>

#include "core/SelectionRecords.h"

// Unchecks the database with its options and every object in it.
void DeselectDatabaseItem(TDatabaseItem& item);

// Whether the name is one of the server's own schemas (its accounts and grants, its catalogues):
// a list read from a server never ticks them; the user may.
bool IsSystemSchemaName(const std::wstring& name);
