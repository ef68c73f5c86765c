// The records of the script catalogue: the databases and objects that the statements of a
// script touch, with what an open transaction did to them. Names are the server's bytes.
#pragma once

#include <string>
#include <unordered_map>
#include <vector>

// Catalogue bits, in TScriptDatabaseNode::Flags and TScriptObjectEntry::IsDelete.
constexpr int CATALOGUE_DROPPED = 1;         // dropped by a committed statement
constexpr int CATALOGUE_DROP_PENDING = 2;    // dropped inside the open transaction
constexpr int CATALOGUE_CREATE_PENDING = 4;  // created inside the open transaction

// One object of the catalogue; the byte-string twin of TDatabaseObjectItem, into which
// ExportCatalogue turns it.
struct TScriptObjectEntry {
    int Type = 0;
    std::string Name;
    int SelectState = 3;
    int IsDelete = 0;
};

struct TScriptDatabaseNode {
    std::string Name;
    std::vector<TScriptObjectEntry> Objects;         // recorded outside a transaction
    std::vector<TScriptObjectEntry> PendingObjects;  // recorded inside the open transaction
    int Flags = 0;
    // Positions in Objects by upper-cased name, so that a dump's thousands of statements find
    // their object without reading the list. It covers the first IndexedObjects entries; the
    // lookup adds those appended since.
    std::unordered_map<std::string, std::vector<size_t>> ObjectIndex;
    size_t IndexedObjects = 0;
};
