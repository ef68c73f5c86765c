/*
 * Keeps the select-databases page's working list and Select All state in step with a tree seen
 * through IDatabaseTree. Enter and the refresh calls rebuild the whole tree through Fill, which
 * builds a CPlainTree and replaces every item at once; single databases and loaded objects are
 * added as branches. TreeReady is zero while the tree is being filled, so check-click
 * notifications from that filling are ignored. Save reads the tree, not Working, back into the
 * task.
 */
#include "ui/dialogs/selection/SelectDbsLogic.h"

#include "core/records/ServerNames.h"
#include "ui/dialogs/selection/SelectionTreeMapping.h"

using Item = ITriStateTree::Item;

void CSelectDbsLogic::ResetDefaults() {
    // A default-constructed record supplies the defaults for the later-databases node.
    const TBackupOptions fresh;
    BackupNewDatabases = fresh.BackupNewDatabases;
    DefaultBackupStruct = fresh.DefaultBackupStruct;
    DefaultBackupRecords = fresh.DefaultBackupRecords;
}

void CSelectDbsLogic::Enter(const TBackupOptions& task, IDatabaseTree& tree) {
    Working = task.arrDatabase;
    TypedNames.clear();
    // An empty list in the task shows only the placeholder.
    ListEmpty = task.arrDatabase.empty() ? 1 : 0;
    BackupNewDatabases = task.BackupNewDatabases;
    DefaultBackupStruct = task.DefaultBackupStruct;
    DefaultBackupRecords = task.DefaultBackupRecords;
    Fill(tree);
    TreeReady = 1;
}

void CSelectDbsLogic::Fill(IDatabaseTree& tree) {
    // The flag is restored afterwards, so Fill keeps whatever readiness the caller had.
    const int ready = TreeReady;
    TreeReady = 0;
    CPlainTree plain;
    if (ListEmpty == 1) {
        plain.Append(nullptr, kDbsPlaceholderText, kTreeImagePlaceholder, kCheckNone);
        tree.ReplaceAll(plain);
        SelectAllNext = 0;
    } else {
        // The server-updates node comes first, and only in backup tasks.
        if (isBackup_) AppendServerUpdatesNode(plain, BackupNewDatabases, DefaultBackupStruct, DefaultBackupRecords);
        for (const TDatabaseItem& database : Working) AppendDatabase(plain, database, isBackup_);
        tree.ReplaceAll(plain);
        // Only the database items decide the label here.
        UpdateLabelFromDatabases(tree);
    }
    TreeReady = ready;
}

// "Select All" while some database is not wholly checked.
void CSelectDbsLogic::UpdateLabelFromDatabases(const IDatabaseTree& tree) {
    SelectAllNext = 0;
    for (Item item : tree.TopItems()) {
        if (tree.ImageOf(item) == kTreeImageDatabase && tree.CheckStateOf(item) != kCheckChecked) SelectAllNext = 1;
    }
}

void CSelectDbsLogic::OnCheckClick(const IDatabaseTree& tree) {
    // Ignored while the tree is being filled.
    if (TreeReady == 0) return;
    SelectAllNext = 0;
    // Here every top item counts, including the server-updates node.
    for (Item item : tree.TopItems()) {
        if (tree.CheckStateOf(item) != kCheckChecked) SelectAllNext = 1;
    }
}

void CSelectDbsLogic::OnSelectAll(IDatabaseTree& tree) {
    if (ListEmpty == 1) return;
    // With SelectAllNext at 1 every box is checked and the label turns to "Deselect All"; the next
    // click unchecks them all.
    SetAllCheckStates(tree, SelectAllNext == 1 ? kCheckChecked : kCheckUnchecked);
    SelectAllNext = SelectAllNext == 1 ? 0 : 1;
}

bool CSelectDbsLogic::NeedsObjects(const IDatabaseTree& tree, Item item) const {
    // Only backup tasks, and only database items with at most three children, ask the server.
    return isBackup_ && item && tree.ImageOf(item) == kTreeImageDatabase && tree.ChildCountOf(item) <= 3;
}

void CSelectDbsLogic::AddObjects(IDatabaseTree& tree, Item item, TDatabaseItem loaded) {
    const int state = tree.CheckStateOf(item);
    // An unchecked database gets its loaded objects deselected first, so the new items come in
    // unchecked.
    if (state == kCheckUnchecked) DeselectDatabaseItem(loaded);
    CPlainTree categories;
    AppendObjectCategories(categories, nullptr, loaded);
    tree.AppendBranch(item, categories);
    // The objects come in as the database was: a checked one stays checked, a partly checked
    // one keeps its unchecked options.
    SettleStates(tree, item);
}

void CSelectDbsLogic::ApplyRefresh(IDatabaseTree& tree, std::vector<TDatabaseItem> databases,
                                   std::vector<std::wstring> keptNames) {
    // A refresh also brings back the defaults of the later-databases node.
    ResetDefaults();
    Working = std::move(databases);
    TypedNames = std::move(keptNames);
    for (TDatabaseItem& database : Working) {
        // System schemas stay listed but unselected.
        if (IsSystemSchemaName(database.Name)) DeselectDatabaseItem(database);
    }
    ListEmpty = Working.empty() ? 1 : 0;
    Fill(tree);
}

void CSelectDbsLogic::RefreshFailed(IDatabaseTree& tree) {
    // Working is left as it was; only the tree shows the placeholder.
    ListEmpty = 1;
    Fill(tree);
}

std::optional<std::size_t> CSelectDbsLogic::FindListed(const std::wstring& name) const {
    for (std::size_t i = 0; i < Working.size(); ++i) {
        // Names are compared by the server's rule held in Names, so the result depends on the last
        // answer from the server.
        if (tw::SameServerName(Working[i].Name, name, tw::NameKind::Database, Names)) return i;
    }
    return std::nullopt;
}

Item CSelectDbsLogic::FindTopItem(const IDatabaseTree& tree, const std::wstring& name) const {
    for (Item item : tree.TopItems()) {
        if (tree.ImageOf(item) == kTreeImageDatabase &&
            tw::SameServerName(tree.TextOf(item), name, tw::NameKind::Database, Names))
            return item;
    }
    return nullptr;
}

// When the placeholder was showing, the list is started over first, which in backup tasks also
// brings back the server-updates node.
Item CSelectDbsLogic::AddEntered(IDatabaseTree& tree, TDatabaseItem loaded) {
    if (ListEmpty == 1) {
        ListEmpty = 0;
        Working.clear();
        ResetDefaults();
        Fill(tree);
    }
    // The name is kept before the record is moved into Working.
    const std::wstring name = loaded.Name;
    const int ready = TreeReady;
    TreeReady = 0;
    CPlainTree plain;
    AppendDatabase(plain, loaded, isBackup_);
    Working.push_back(std::move(loaded));
    tree.AppendBranch(nullptr, plain);
    TreeReady = ready;
    const std::vector<Item> after = tree.TopItems();
    // The branch was appended at the end, so the new database is the last top item.
    const Item added = after.empty() ? nullptr : after.back();
    // A new database that is not wholly checked turns the label back to "Select All"; otherwise it
    // is left as it was.
    if (added && tree.CheckStateOf(added) != kCheckChecked) SelectAllNext = 1;
    TypedNames.push_back(name);
    return added;
}

TSelectionSave CSelectDbsLogic::Save(const IDatabaseTree& tree, TBackupOptions& task, bool editMode,
                                     bool validating) const {
    // The list is cleared first, so every outcome except Saved leaves it empty.
    task.arrDatabase.clear();
    const Item first = tree.FirstTopItem();
    if (!first) return TSelectionSave::NoSelection;
    if (tree.ImageOf(first) == kTreeImagePlaceholder) {
        return editMode && !validating ? TSelectionSave::KeptEmpty : TSelectionSave::NoSelection;
    }
    int backupNew = 0, defaultStruct = 0, defaultRecords = 0;
    bool anySelected = false;
    for (Item item : tree.TopItems()) {
        const int state = tree.CheckStateOf(item);
        // Any top item not unchecked counts as a selection, the server-updates node included.
        if (state != kCheckUnchecked) anySelected = true;
        const int image = tree.ImageOf(item);
        if (image == kTreeImageDatabase) {
            task.arrDatabase.push_back(ReadDatabase(tree, item));
        } else if (image != kTreeImagePlaceholder) {
            // A partly checked node gives 0, just as an unchecked one does.
            backupNew = state == kCheckChecked ? 1 : 0;
            for (Item child : tree.ChildrenOf(item)) {
                const int value = tree.CheckStateOf(child) == kCheckChecked ? 1 : 0;
                if (tree.ImageOf(child) == kTreeImageStructure) defaultStruct = value;
                if (tree.ImageOf(child) == kTreeImageRecords) defaultRecords = value;
            }
        }
    }
    if (!anySelected) return TSelectionSave::NoSelection;
    // The defaults are written only when something is selected; after NoSelection the task keeps
    // its old ones.
    task.BackupNewDatabases = backupNew;
    task.DefaultBackupStruct = defaultStruct;
    task.DefaultBackupRecords = defaultRecords;
    return TSelectionSave::Saved;
}

TSelectionSave SaveItemsTree(const IDatabaseTree& tree, TBackupOptions& task, bool editMode, bool validating) {
    task.arrDatabase.clear();
    const Item first = tree.FirstTopItem();
    if (!first) return TSelectionSave::NoSelection;
    if (tree.ImageOf(first) == kTreeImagePlaceholder) {
        return editMode && !validating ? TSelectionSave::KeptEmpty : TSelectionSave::NoSelection;
    }
    bool anySelected = false;
    for (Item item : tree.TopItems()) {
        if (tree.CheckStateOf(item) != kCheckUnchecked) anySelected = true;
        if (tree.ImageOf(item) == kTreeImageDatabase) task.arrDatabase.push_back(ReadDatabase(tree, item));
    }
    if (!anySelected) return TSelectionSave::NoSelection;
    // This page has no node for later databases, so all three flags are set to 0.
    task.BackupNewDatabases = task.DefaultBackupStruct = task.DefaultBackupRecords = 0;
    return TSelectionSave::Saved;
}

Item FillItemsTree(IDatabaseTree& tree, const std::vector<TDatabaseItem>& working, bool listEmpty, bool isBackup) {
    CPlainTree plain;
    if (listEmpty) {
        plain.Append(nullptr, kItemsPlaceholderText, kTreeImagePlaceholder, kCheckNone);
    } else if (!working.empty()) {
        AppendDatabase(plain, working.front(), isBackup);
    }
    tree.ReplaceAll(plain);
    return tree.FirstTopItem();
}
