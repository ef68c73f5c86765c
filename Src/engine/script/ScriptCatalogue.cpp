/*
 * Keeps CSqlScriptParser's catalogue of the databases and objects that a script's statements
 * touch, split by TransactionMode. Mode 0 reads and writes the committed lists (Catalogue,
 * Objects). Mode 1 searches the pending lists (PendingCatalogue, PendingObjects) first and writes
 * only to them. Any other mode finds and adds nothing. CommitCatalogue folds the pending bits and
 * moves pending entries into the committed lists, while RollbackCatalogue strips those bits and
 * discards pending entries. ExportCatalogue turns the committed catalogue into wide-string
 * TDatabaseItem records.
 */
#include "engine/script/ScriptCatalogue.h"

#include "core/records/ServerNames.h"
#include "engine/script/SqlScriptParser.h"
#include "platform/TextCodec.h"

namespace {

// A commit settles the bits: dropped in the transaction becomes dropped, created in it
// becomes present, anything else keeps only its committed drop.
int FoldForCommit(int bits) {
    // A pending drop wins over a pending create, so 6 (both pending) becomes 1. An entry that is 5
    // (dropped, then created in the transaction) becomes 0.
    if (bits & CATALOGUE_DROP_PENDING) return CATALOGUE_DROPPED;
    if (bits & CATALOGUE_CREATE_PENDING) return 0;
    return bits & CATALOGUE_DROPPED;
}

void CommitNode(TScriptDatabaseNode& node) {
    node.Flags = FoldForCommit(node.Flags);
    for (TScriptObjectEntry& entry : node.Objects) entry.IsDelete = FoldForCommit(entry.IsDelete);
    // Pending entries are appended after the committed ones, so FindInObjects indexes them on its
    // next call without a rebuild.
    for (TScriptObjectEntry& entry : node.PendingObjects) {
        entry.IsDelete = FoldForCommit(entry.IsDelete);
        node.Objects.push_back(std::move(entry));
    }
    node.PendingObjects.clear();
}

bool KindMatches(const TScriptObjectEntry& entry, bool tableOrView, int kind) {
    // With tableOrView set, kind is ignored and either a table or a view matches.
    return tableOrView ? (entry.Type == OBJECT_KIND_TABLE || entry.Type == OBJECT_KIND_VIEW) : entry.Type == kind;
}

// Whether the server takes the entry for the object of that name: tables and views share
// their names, as the server's do.
bool NamedAs(const TScriptObjectEntry& entry, std::string_view name, bool tableOrView, int kind, tw::NameCase names) {
    // With tableOrView set, both tables and views are compared under the table kind's naming rule.
    const tw::NameKind nameKind = tw::NameKindOfObject(tableOrView ? OBJECT_KIND_TABLE : kind);
    return KindMatches(entry, tableOrView, kind) && tw::SameServerName(entry.Name, name, nameKind, names);
}

// A linear scan that returns the first match in list order; it serves the pending list, which has
// no index.
TScriptObjectEntry* FindIn(std::vector<TScriptObjectEntry>& list, std::string_view name, bool tableOrView, int kind,
                           tw::NameCase names) {
    for (TScriptObjectEntry& entry : list)
        if (NamedAs(entry, name, tableOrView, kind, names)) return &entry;
    return nullptr;
}

// Only ASCII letters are raised; every other byte, including those from 0x80 on, is kept as it is.
std::string UpperName(std::string_view name) {
    std::string upper(name);
    for (char& c : upper)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return upper;
}

// FindIn over the node's committed objects, through its index: the same entry, the first
// that matches. Names the server takes for one are equal once upper-cased.
TScriptObjectEntry* FindInObjects(TScriptDatabaseNode& node, std::string_view name, bool tableOrView, int kind,
                                  tw::NameCase names) {
    // An index covering more entries than Objects now holds may point at wrong positions, so it is
    // dropped and rebuilt from position 0.
    if (node.IndexedObjects > node.Objects.size()) {
        node.ObjectIndex.clear();
        node.IndexedObjects = 0;
    }
    // Indexes only the entries appended since the last lookup. For example, with 10 indexed and 12
    // objects, positions 10 and 11 are added.
    for (; node.IndexedObjects < node.Objects.size(); ++node.IndexedObjects)
        node.ObjectIndex[UpperName(node.Objects[node.IndexedObjects].Name)].push_back(node.IndexedObjects);
    const auto found = node.ObjectIndex.find(UpperName(name));
    if (found == node.ObjectIndex.end()) return nullptr;
    // Positions in a bucket are ascending, so the first full match is the entry a linear FindIn
    // over Objects would return.
    for (const size_t at : found->second) {
        TScriptObjectEntry& entry = node.Objects[at];
        if (NamedAs(entry, name, tableOrView, kind, names)) return &entry;
    }
    return nullptr;
}

// An unknown kind yields null, and ExportCatalogue then leaves that entry out.
std::vector<TDatabaseObjectItem>* ListOfKind(TDatabaseItem& item, int kind) {
    switch (kind) {
        case OBJECT_KIND_TABLE:
            return &item.arrTableList;
        case OBJECT_KIND_VIEW:
            return &item.arrViewList;
        case OBJECT_KIND_TRIGGER:
            return &item.arrTriggerList;
        case OBJECT_KIND_PROCEDURE:
            return &item.arrStoredProcedures;
        case OBJECT_KIND_FUNCTION:
            return &item.arrFunctions;
        case OBJECT_KIND_EVENT:
            return &item.arrEvents;
        default:
            return nullptr;
    }
}

}  // namespace

TScriptDatabaseNode* CSqlScriptParser::FindDatabaseNode(std::string_view name) {
    const auto same = [this, name](const TScriptDatabaseNode& node) {
        return tw::SameServerName(node.Name, name, tw::NameKind::Database, Reading.names);
    };
    // In mode 1, databases created inside the open transaction are found before committed ones.
    if (TransactionMode == 1)
        for (TScriptDatabaseNode& node : PendingCatalogue)
            if (same(node)) return &node;
    if (TransactionMode == 0 || TransactionMode == 1)
        for (TScriptDatabaseNode& node : Catalogue)
            if (same(node)) return &node;
    return nullptr;
}

TScriptDatabaseNode* CSqlScriptParser::AddDatabaseNode(std::string_view name) {
    // In any other mode nothing is recorded and null comes back, so callers must handle null.
    std::list<TScriptDatabaseNode>* list = TransactionMode == 0   ? &Catalogue
                                           : TransactionMode == 1 ? &PendingCatalogue
                                                                  : nullptr;
    if (!list) return nullptr;
    TScriptDatabaseNode& node = list->emplace_back();
    node.Name.assign(name);
    return &node;
}

TScriptDatabaseNode* CSqlScriptParser::FindOrAddDatabaseNode(std::string_view name) {
    TScriptDatabaseNode* node = FindDatabaseNode(name);
    return node ? node : AddDatabaseNode(name);
}

TScriptObjectEntry* CSqlScriptParser::FindTableOrView(TScriptDatabaseNode& node, std::string_view name) {
    // A pending entry of that name is returned ahead of a committed one.
    if (TransactionMode == 1)
        if (TScriptObjectEntry* entry = FindIn(node.PendingObjects, name, true, 0, Reading.names)) return entry;
    if (TransactionMode == 0 || TransactionMode == 1) return FindInObjects(node, name, true, 0, Reading.names);
    return nullptr;
}

TScriptObjectEntry* CSqlScriptParser::FindObjectEntry(TScriptDatabaseNode& node, std::string_view name, int kind) {
    if (TransactionMode == 1)
        if (TScriptObjectEntry* entry = FindIn(node.PendingObjects, name, false, kind, Reading.names)) return entry;
    if (TransactionMode == 0 || TransactionMode == 1) return FindInObjects(node, name, false, kind, Reading.names);
    return nullptr;
}

TScriptObjectEntry* CSqlScriptParser::AddObjectEntry(TScriptDatabaseNode& node, std::string_view name, int kind) {
    // Kinds outside OBJECT_KIND_TABLE..OBJECT_KIND_EVENT are refused with null.
    if (kind < OBJECT_KIND_TABLE || kind > OBJECT_KIND_EVENT) return nullptr;
    std::vector<TScriptObjectEntry>* list = TransactionMode == 0   ? &node.Objects
                                            : TransactionMode == 1 ? &node.PendingObjects
                                                                   : nullptr;
    if (!list) return nullptr;
    TScriptObjectEntry& entry = list->emplace_back();
    entry.Type = kind;
    entry.Name.assign(name);
    return &entry;
}

void CSqlScriptParser::CommitCatalogue() {
    // Every node in both lists is folded before the splice, so each node is committed exactly
    // once.
    for (TScriptDatabaseNode& node : Catalogue) CommitNode(node);
    for (TScriptDatabaseNode& node : PendingCatalogue) CommitNode(node);
    // Splicing keeps the nodes where they are, so a CurrentDatabase among them stays valid.
    Catalogue.splice(Catalogue.end(), PendingCatalogue);
}

void CSqlScriptParser::RollbackCatalogue() {
    for (TScriptDatabaseNode& node : Catalogue) {
        // Only the committed drop survives. For example, 3 becomes 1 and 4 becomes 0.
        node.Flags &= CATALOGUE_DROPPED;
        for (TScriptObjectEntry& entry : node.Objects) entry.IsDelete &= CATALOGUE_DROPPED;
        node.PendingObjects.clear();
    }
    // CurrentDatabase may point into PendingCatalogue, so it is cleared before those nodes are
    // destroyed.
    for (const TScriptDatabaseNode& node : PendingCatalogue)
        if (CurrentDatabase == &node) CurrentDatabase = nullptr;
    PendingCatalogue.clear();
}

void CSqlScriptParser::ClearCatalogue() {
    TransactionMode = 0;
    CurrentDatabase = nullptr;
    Catalogue.clear();
    PendingCatalogue.clear();
}

void CSqlScriptParser::ExportCatalogue(std::vector<TDatabaseItem>& out) const {
    out.clear();
    // Only committed nodes are exported; nodes created in an open transaction appear after
    // CommitCatalogue.
    for (const TScriptDatabaseNode& node : Catalogue) {
        TDatabaseItem item;
        item.Name = tw::Cp437ToWide(node.Name);
        // Only the committed drop bit is exported, so no pending bit reaches the TDatabaseItem
        // records.
        item.IsDelete = node.Flags & CATALOGUE_DROPPED;
        for (const TScriptObjectEntry& entry : node.Objects) {
            std::vector<TDatabaseObjectItem>* list = ListOfKind(item, entry.Type);
            if (!list) continue;
            TDatabaseObjectItem object;
            object.Type = entry.Type;
            object.Name = tw::Cp437ToWide(entry.Name);
            object.SelectState = entry.SelectState;
            object.IsDelete = entry.IsDelete & CATALOGUE_DROPPED;
            list->push_back(std::move(object));
        }
        out.push_back(std::move(item));
    }
}
