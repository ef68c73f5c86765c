// The saved connections: g_Connections in memory and <data>/connections.dat on disk (root
// "Connections", "Count" with "Total" and "LastOrder", then the entries "Conn" + number).
#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include "core/records/ConnectionRecords.h"
#include "core/xml/EncryptedXmlDocument.h"

// Appends the connection block into the cursor's element; the cursor ends at the root. 0.
int WriteConnection(const TConnectionEntry& entry, CEncryptedXmlDocument& doc);
// Reads the block at the cursor into the entry (absent keys keep its values) and sets its
// Order to `number`; the cursor ends at the root. 0.
int ReadConnection(CEncryptedXmlDocument& doc, int number, TConnectionEntry& entry);

// The file operations take g_ConnectionsLock themselves: callers must not hold it.

// Writes all of g_Connections as a new file and renumbers the list 0 to n - 1. 0, the
// folder's failure code, or -1.
int SaveConnectionList(const std::wstring& path, const std::wstring& folder);
// Adds the entry under a new number and sets its Order (the caller then adds it to the
// list). A file that cannot be loaded is first rebuilt from the list.
int AppendConnection(const std::wstring& path, TConnectionEntry& entry);
// Rewrites "Conn" + Order in place; -1 when the file has no such entry.
int UpdateConnection(const std::wstring& path, const TConnectionEntry& entry);
// Exchanges the contents of "Conn" + a and "Conn" + b; -1 (file unchanged) when either is
// missing.
int SwapConnections(const std::wstring& path, int a, int b);
// Appends the file's entries to g_Connections in the order of their numbers, each with a
// fresh connection ID.
int LoadConnectionList(const std::wstring& path);
// A copy of element `index` of g_Connections; nullopt when the index is out of range.
std::optional<TConnectionEntry> GetConnectionAt(std::size_t index);
