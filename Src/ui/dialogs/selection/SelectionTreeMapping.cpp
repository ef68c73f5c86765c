/*
 * Builds the selection trees from database records and reads them back. AppendDatabase and
 * AppendServerUpdatesNode write into an in-memory CPlainTree, taking the categories from the
 * Categories table, and SettleStates then derives parent check states from the bottom up.
 * ReadDatabase walks a live tree and recognises each child only by its image, so the category
 * images decide which children are read as object lists.
 */
#include "ui/dialogs/selection/SelectionTreeMapping.h"

#include <array>
#include <vector>

#include "core/text/NoCase.h"

namespace {

using Item = ITriStateTree::Item;

// One object category: its label, its tree image and the TDatabaseItem member that holds its
// objects. Its index in Categories() becomes the Type that ReadDatabase writes.
struct TCategory {
    const wchar_t* Text;
    int Image;
    std::vector<TDatabaseObjectItem> TDatabaseItem::*List;
};

// Tree order: tables, views, triggers, procedures, functions, events.
const std::array<TCategory, 6>& Categories() {
    static const std::array<TCategory, 6> categories{{
        {L"Tables", kTreeImageTables, &TDatabaseItem::arrTableList},
        {L"Views", kTreeImageViews, &TDatabaseItem::arrViewList},
        {L"Triggers", kTreeImageTriggers, &TDatabaseItem::arrTriggerList},
        {L"Procedures", kTreeImageProcedures, &TDatabaseItem::arrStoredProcedures},
        {L"Functions", kTreeImageFunctions, &TDatabaseItem::arrFunctions},
        {L"Events", kTreeImageEvents, &TDatabaseItem::arrEvents},
    }};
    return categories;
}

// For option flags, any nonzero value is checked.
int BoxOf(int flag) { return flag != 0 ? kCheckChecked : kCheckUnchecked; }

// For object records, a SelectState above 1 is checked, so 3 (what ReadDatabase writes for
// checked) checks and 1 unchecks.
int ObjectBox(int selectState) { return selectState > 1 ? kCheckChecked : kCheckUnchecked; }

}  // namespace

void SettleStates(IDatabaseTree& tree, Item item) {
    int settled = kCheckNone;
    // Children are settled before they are read, so each parent sees their final states; children
    // without a check box are skipped.
    for (Item child = tree.FirstChildItem(item); child; child = tree.NextSiblingItem(child)) {
        SettleStates(tree, child);
        const int state = tree.CheckStateOf(child);
        if (state == kCheckNone) continue;
        // Example: the children checked, checked, unchecked give checked, then checked, then
        // partly. Once the result is partly it stays partly, because partly differs from every
        // later state except partly itself.
        settled = settled == kCheckNone || settled == state ? state : kCheckPartly;
    }
    // An item keeps its state when no child has a check box, and an item without a check box is
    // never given one.
    if (settled != kCheckNone && tree.CheckStateOf(item) != kCheckNone) tree.PutCheckState(item, settled);
}

void AppendObjectCategories(CPlainTree& tree, Item parent, const TDatabaseItem& database) {
    for (const TCategory& category : Categories()) {
        const auto& objects = database.*category.List;
        if (objects.empty()) continue;
        // Created checked; SettleStates below replaces that state with what its objects say, since
        // a listed category always has at least one object.
        const Item node = tree.Append(parent, category.Text, category.Image, kCheckChecked);
        for (const TDatabaseObjectItem& object : objects) {
            tree.Append(node, object.Name, category.Image, ObjectBox(object.SelectState));
        }
        SettleStates(tree, node);
    }
}

Item AppendDatabase(CPlainTree& tree, const TDatabaseItem& database, bool isBackup) {
    const Item item = tree.Append(nullptr, database.Name, kTreeImageDatabase, ObjectBox(database.SelectState));
    if (isBackup) tree.Append(item, kDatabaseUpdatesText, kTreeImageUpdates, BoxOf(database.BackupNewContents));
    tree.Append(item, kStructureText, kTreeImageStructure, BoxOf(database.BackupStruct));
    tree.Append(item, kRecordsText, kTreeImageRecords, BoxOf(database.BackupRecords));
    // The categories go under the database item as the branch a later expansion adds.
    CPlainTree categories;
    AppendObjectCategories(categories, nullptr, database);
    tree.AppendBranch(item, categories);
    SettleStates(tree, item);
    return item;
}

void AppendServerUpdatesNode(CPlainTree& tree, int backupNew, int defaultStruct, int defaultRecords) {
    const Item node = tree.Append(nullptr, kServerUpdatesText, kTreeImageUpdates, BoxOf(backupNew));
    tree.Append(node, kStructureText, kTreeImageStructure, BoxOf(defaultStruct));
    tree.Append(node, kRecordsText, kTreeImageRecords, BoxOf(defaultRecords));
    SettleStates(tree, node);
}

TDatabaseItem ReadDatabase(const IDatabaseTree& tree, Item item) {
    TDatabaseItem database;
    database.Name = tree.TextOf(item);
    database.SelectState = tree.CheckStateOf(item);
    // The flags start at 0, so an option item missing from the tree reads as off.
    database.BackupNewContents = database.BackupStruct = database.BackupRecords = 0;
    for (Item child = tree.FirstChildItem(item); child; child = tree.NextSiblingItem(child)) {
        const int image = tree.ImageOf(child);
        const bool checked = tree.CheckStateOf(child) == kCheckChecked;
        const TCategory* category = nullptr;
        for (const TCategory& c : Categories()) {
            // A child counts as a category when its image matches one in the table.
            if (c.Image == image) category = &c;
        }
        if (category) {
            // The category's position in the table: 0 for tables through 5 for events.
            const int kind = static_cast<int>(category - Categories().data());
            for (Item object = tree.FirstChildItem(child); object; object = tree.NextSiblingItem(object)) {
                TDatabaseObjectItem entry;
                entry.Type = kind;
                entry.Name = tree.TextOf(object);
                // Checked objects read back as 3, and all others, partly checked included, as 1;
                // ObjectBox maps these back to checked and unchecked.
                entry.SelectState = tree.CheckStateOf(object) == kCheckChecked ? 3 : 1;
                (database.*category->List).push_back(std::move(entry));
            }
        } else if (image == kTreeImageStructure) {
            // An option counts only when it is fully checked.
            database.BackupStruct = checked ? 1 : 0;
        } else if (image == kTreeImageRecords) {
            database.BackupRecords = checked ? 1 : 0;
        } else {
            // Any image that is not a category, structure or records image is read as the updates
            // item.
            database.BackupNewContents = checked ? 1 : 0;
        }
    }
    return database;
}
