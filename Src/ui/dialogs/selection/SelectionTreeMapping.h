// The mapping between the selection trees of the database pages and the selection records: a
// database with its option items, object categories and objects, the node of the databases
// that appear on the server later, and the way back from the tree to the records.
#pragma once

#include <string>

#include "core/records/SelectionRecords.h"
#include "ui/dialogs/selection/DatabaseTreeModel.h"

inline constexpr const wchar_t* kServerUpdatesText = L"Always back up all updates on the source server";
inline constexpr const wchar_t* kDatabaseUpdatesText = L"Always back up all updates of the current database";
inline constexpr const wchar_t* kStructureText = L"Table Structure";
inline constexpr const wchar_t* kRecordsText = L"Table Records";

// Every item below `item` with a check box gets its state from its children: all the same,
// that state; otherwise partly checked. Items without children keep theirs.
void SettleStates(IDatabaseTree& tree, ITriStateTree::Item item);

// The database as a top-level item of `tree`, its options (the updates item only when
// `isBackup`), then its object categories; states settled. Returns the item.
ITriStateTree::Item AppendDatabase(CPlainTree& tree, const TDatabaseItem& database, bool isBackup);
// Only the categories with their objects, as top-level items of `tree`.
void AppendObjectCategories(CPlainTree& tree, ITriStateTree::Item parent, const TDatabaseItem& database);
// The node of the databases that appear later, with its structure and records items.
void AppendServerUpdatesNode(CPlainTree& tree, int backupNew, int defaultStruct, int defaultRecords);

// A database item of the tree back into a record.
TDatabaseItem ReadDatabase(const IDatabaseTree& tree, ITriStateTree::Item item);
