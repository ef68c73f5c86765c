// The select-databases and select-items pages' trees against the task records, worked on a tree
// in memory: what the boxes store, what expanding adds, the placeholder, the Select All label
// and the server's rule for the letter case of database names.
#include <gtest/gtest.h>

#include "ui/dialogs/selection/SelectDbsLogic.h"
#include "ui/dialogs/selection/SelectionTreeMapping.h"

namespace {

using Item = ITriStateTree::Item;

// Tables are added with SelectState 3, the checked state these tests use; 1 is unchecked and 2
// partly checked.
TDatabaseItem DatabaseWithTables(const std::wstring& name, std::vector<std::wstring> tables = {}) {
    TDatabaseItem item;
    item.Name = name;
    for (auto& table : tables) item.arrTableList.push_back({OBJECT_KIND_TABLE, table, 3, 0});
    return item;
}

// Only direct children of `parent` are searched, and the first one with the text wins. nullptr
// means there is none.
Item Child(const IDatabaseTree& tree, Item parent, const std::wstring& text) {
    for (Item child : tree.ChildrenOf(parent))
        if (tree.TextOf(child) == text) return child;
    return nullptr;
}

// The first top item on a backup page is the node for databases added later, and it starts
// checked. Unchecking its Records child makes it partly checked. Saving then turns off new
// databases and stores struct 1 and records 0 as their defaults, leaving the listed database
// untouched.
TEST(SelectDbsTree, NewDatabasesNodePartlyCheckedStoresItsChildren) {
    TBackupOptions task;
    task.arrDatabase = {DatabaseWithTables(L"shop", {L"orders"})};
    CPlainTree tree;
    CSelectDbsLogic page(true);
    page.Enter(task, tree);
    const Item node = tree.FirstTopItem();
    ASSERT_EQ(tree.ImageOf(node), kTreeImageUpdates);
    EXPECT_EQ(tree.CheckStateOf(node), kCheckChecked);

    ToggleCheckState(tree, Child(tree, node, kRecordsText));
    EXPECT_EQ(tree.CheckStateOf(node), kCheckPartly);
    ASSERT_EQ(page.Save(tree, task, false, false), TSelectionSave::Saved);
    EXPECT_EQ(task.BackupNewDatabases, 0);
    EXPECT_EQ(task.DefaultBackupStruct, 1);
    EXPECT_EQ(task.DefaultBackupRecords, 0);
    ASSERT_EQ(task.arrDatabase.size(), 1u);
    EXPECT_EQ(task.arrDatabase[0], DatabaseWithTables(L"shop", {L"orders"}));
}

// "Shop" is partly checked (table b unchecked, event state 1), and "shop" is fully deselected. The
// tree must hold both separately and save them back exactly. SelectAllNext is 1 because not every
// box is checked.
TEST(SelectDbsTree, RecordsRoundTripThroughTheTree) {
    TBackupOptions task;
    TDatabaseItem mixed = DatabaseWithTables(L"Shop", {L"a", L"b"});
    mixed.arrTableList[1].SelectState = 1;
    mixed.arrViewList.push_back({OBJECT_KIND_VIEW, L"v", 3, 0});
    mixed.arrEvents.push_back({OBJECT_KIND_EVENT, L"e", 1, 0});
    mixed.BackupNewContents = 0;
    mixed.SelectState = 2;
    TDatabaseItem off = DatabaseWithTables(L"shop");
    DeselectDatabaseItem(off);
    task.arrDatabase = {mixed, off};
    task.BackupNewDatabases = 0;
    task.DefaultBackupStruct = task.DefaultBackupRecords = 0;
    CPlainTree tree;
    CSelectDbsLogic page(true);
    page.Enter(task, tree);
    // Top item 0 is the new-databases node, so the listed databases start at index 1.
    EXPECT_EQ(page.SelectAllNext, 1);
    const Item shop = tree.TopItems()[1];
    EXPECT_EQ(tree.CheckStateOf(shop), kCheckPartly);
    EXPECT_EQ(tree.CheckStateOf(Child(tree, shop, L"Tables")), kCheckPartly);
    EXPECT_EQ(tree.CheckStateOf(tree.TopItems()[2]), kCheckUnchecked);

    TBackupOptions saved;
    ASSERT_EQ(page.Save(tree, saved, false, false), TSelectionSave::Saved);
    EXPECT_EQ(saved.arrDatabase, task.arrDatabase);
    EXPECT_EQ(saved.BackupNewDatabases + saved.DefaultBackupStruct + saved.DefaultBackupRecords, 0);

    // Every box unchecked: nothing to back up.
    SetAllCheckStates(tree, kCheckUnchecked);
    // With every box cleared, Save reports NoSelection rather than saving an empty choice.
    EXPECT_EQ(page.Save(tree, saved, false, false), TSelectionSave::NoSelection);
}

// A listed database with no objects needs loading on expand, whether it is checked or not. The
// loaded objects take the database's own box state, so its checked or unchecked state survives.
// Once loaded it needs nothing more, and the new-databases node never does.
TEST(SelectDbsTree, ExpandingLoadsObjectsAsTheDatabaseWasOnce) {
    TBackupOptions task;
    TDatabaseItem off = DatabaseWithTables(L"off");
    DeselectDatabaseItem(off);
    task.arrDatabase = {DatabaseWithTables(L"on"), off};
    CPlainTree tree;
    CSelectDbsLogic page(true);
    page.Enter(task, tree);
    for (const Item db : {tree.TopItems()[1], tree.TopItems()[2]}) {
        const int before = tree.CheckStateOf(db);
        ASSERT_TRUE(page.NeedsObjects(tree, db));
        TDatabaseItem loaded = DatabaseWithTables(tree.TextOf(db), {L"t1", L"t2"});
        loaded.arrTriggerList.push_back({OBJECT_KIND_TRIGGER, L"tr", 3, 0});
        page.AddObjects(tree, db, loaded);
        EXPECT_EQ(tree.CheckStateOf(db), before);
        const Item tables = Child(tree, db, L"Tables");
        ASSERT_TRUE(tables);
        for (Item object : tree.ChildrenOf(tables)) EXPECT_EQ(tree.CheckStateOf(object), before);
        ASSERT_TRUE(Child(tree, db, L"Triggers"));
        EXPECT_FALSE(page.NeedsObjects(tree, db));
    }
    EXPECT_FALSE(page.NeedsObjects(tree, tree.FirstTopItem()));
    // Restore pages list objects at refresh; expanding loads nothing.
    CSelectDbsLogic restore(false);
    CPlainTree restoreTree;
    restore.Enter(task, restoreTree);
    EXPECT_FALSE(restore.NeedsObjects(restoreTree, restoreTree.FirstTopItem()));
}

// An empty list shows only a placeholder without a box, and Select All leaves it alone.
TEST(SelectDbsTree, PlaceholderInWizardAndEditor) {
    TBackupOptions task;
    CPlainTree tree;
    CSelectDbsLogic page(true);
    page.Enter(task, tree);
    ASSERT_EQ(tree.TopItems().size(), 1u);
    EXPECT_EQ(tree.ImageOf(tree.FirstTopItem()), kTreeImagePlaceholder);
    EXPECT_EQ(tree.CheckStateOf(tree.FirstTopItem()), kCheckNone);
    page.OnSelectAll(tree);  // nothing while the list is empty
    EXPECT_EQ(tree.CheckStateOf(tree.FirstTopItem()), kCheckNone);

    struct Case {
        bool Edit, Validating;
        TSelectionSave Expected;
    };
    // Save always empties the stored list here. The wizard reports NoSelection; the editor keeps
    // the empty choice unless it is validating every page, and then reports NoSelection too.
    for (const Case& c : {Case{false, false, TSelectionSave::NoSelection}, Case{true, false, TSelectionSave::KeptEmpty},
                          Case{true, true, TSelectionSave::NoSelection}}) {
        TBackupOptions saved;
        saved.arrDatabase = {DatabaseWithTables(L"old")};
        EXPECT_EQ(page.Save(tree, saved, c.Edit, c.Validating), c.Expected);
        EXPECT_TRUE(saved.arrDatabase.empty());
    }
}

// On the items tree, InvertChecks gives the placeholder no box, while SetAllCheckStates does set
// its state. The placeholder saves as KeptEmpty or NoSelection depending on the third argument.
TEST(SelectItemsTree, SelectionButtonsOnThePlaceholder) {
    CPlainTree tree;
    FillItemsTree(tree, {}, true, true);
    Item placeholder = tree.FirstTopItem();
    ASSERT_EQ(tree.TextOf(placeholder), kItemsPlaceholderText);
    InvertChecks(tree);
    EXPECT_EQ(tree.CheckStateOf(placeholder), kCheckNone);
    SetAllCheckStates(tree, kCheckChecked);
    EXPECT_EQ(tree.CheckStateOf(placeholder), kCheckChecked);
    SetAllCheckStates(tree, kCheckUnchecked);
    EXPECT_EQ(tree.CheckStateOf(placeholder), kCheckUnchecked);
    TBackupOptions task;
    EXPECT_EQ(SaveItemsTree(tree, task, true, false), TSelectionSave::KeptEmpty);
    EXPECT_EQ(SaveItemsTree(tree, task, false, false), TSelectionSave::NoSelection);
}

// Unchecking the Tables group leaves the database partly checked. It still saves with BackupStruct
// 1 and its first table unchecked, so structure can be chosen with no object. Clearing the
// updates, structure and records options too unchecks the database, and Save reports NoSelection.
TEST(SelectItemsTree, StructureAndRecordsDecideWhenNoObjectIsChecked) {
    CPlainTree tree;
    const Item db = FillItemsTree(tree, {DatabaseWithTables(L"shop", {L"a", L"b"})}, false, true);
    ToggleCheckState(tree, Child(tree, db, L"Tables"));
    EXPECT_EQ(tree.CheckStateOf(db), kCheckPartly);
    TBackupOptions task;
    ASSERT_EQ(SaveItemsTree(tree, task, false, false), TSelectionSave::Saved);
    EXPECT_EQ(task.BackupNewDatabases + task.DefaultBackupStruct + task.DefaultBackupRecords, 0);
    EXPECT_EQ(task.arrDatabase[0].BackupStruct, 1);
    EXPECT_EQ(task.arrDatabase[0].arrTableList[0].SelectState, 1);
    for (const wchar_t* option : {kDatabaseUpdatesText, kStructureText, kRecordsText})
        ToggleCheckState(tree, Child(tree, db, option));
    EXPECT_EQ(tree.CheckStateOf(db), kCheckUnchecked);
    EXPECT_EQ(SaveItemsTree(tree, task, false, false), TSelectionSave::NoSelection);
}

// The label offers the opposite of the boxes' state. With everything checked it reads "Deselect
// All", and one click unchecks all. Checking a single database does not bring "Deselect All" back;
// only a full Select All does.
TEST(SelectDbsPage, SelectAllLabelFollowsTheBoxes) {
    TBackupOptions task;
    task.arrDatabase = {DatabaseWithTables(L"a"), DatabaseWithTables(L"b")};
    CPlainTree tree;
    CSelectDbsLogic page(true);
    page.Enter(task, tree);
    EXPECT_STREQ(page.SelectAllLabel(), L"Deselect All");
    page.OnSelectAll(tree);
    EXPECT_EQ(page.Save(tree, task, false, false), TSelectionSave::NoSelection);
    EXPECT_STREQ(page.SelectAllLabel(), L"Select All");
    ToggleCheckState(tree, tree.TopItems()[1]);
    page.OnCheckClick(tree);
    EXPECT_STREQ(page.SelectAllLabel(), L"Select All");
    page.OnSelectAll(tree);
    page.OnCheckClick(tree);
    EXPECT_STREQ(page.SelectAllLabel(), L"Deselect All");
}

// Under Exact, "Shop" and "shop" are different databases. Entering "shop" adds its own top item,
// found only by its exact spelling, and records it in TypedNames. Under Folded, "SHOP" finds the
// listed "Shop" at index 0.
TEST(SelectDbsPage, NamesMatchByTheServersCaseRule) {
    TBackupOptions task;
    task.arrDatabase = {DatabaseWithTables(L"Shop")};
    CPlainTree tree;
    CSelectDbsLogic page(true);
    page.Enter(task, tree);
    page.Names = tw::NameCase::Exact;
    EXPECT_TRUE(page.FindListed(L"Shop"));
    EXPECT_FALSE(page.FindListed(L"shop"));
    EXPECT_FALSE(page.FindTopItem(tree, L"SHOP"));
    const Item added = page.AddEntered(tree, DatabaseWithTables(L"shop"));
    ASSERT_TRUE(added);
    EXPECT_EQ(tree.TextOf(added), L"shop");
    EXPECT_EQ(page.FindTopItem(tree, L"shop"), added);
    EXPECT_NE(page.FindTopItem(tree, L"Shop"), added);
    EXPECT_EQ(page.TypedNames, std::vector<std::wstring>{L"shop"});
    page.Names = tw::NameCase::Folded;
    EXPECT_EQ(page.FindListed(L"SHOP"), 0u);

    // A name entered on an empty list replaces the placeholder, with the node of later
    // databases at its fresh defaults.
    CSelectDbsLogic empty(true);
    CPlainTree emptyTree;
    TBackupOptions none;
    none.BackupNewDatabases = 0;
    empty.Enter(none, emptyTree);
    // The placeholder is replaced by two top items: the new-databases node and "x". The node is
    // checked even though the task had new databases off.
    empty.AddEntered(emptyTree, DatabaseWithTables(L"x"));
    ASSERT_EQ(emptyTree.TopItems().size(), 2u);
    EXPECT_EQ(emptyTree.CheckStateOf(emptyTree.FirstTopItem()), kCheckChecked);
}

TEST(SelectDbsPage, RefreshUnchecksSystemSchemasInPlace) {
    CPlainTree tree;
    CSelectDbsLogic page(true);
    page.Enter(TBackupOptions{}, tree);
    // System schemas are listed with their box cleared (state 1, and no records for
    // performance_schema), while "a" is checked (3). The typed name passed in is kept in
    // TypedNames.
    page.ApplyRefresh(tree,
                      {DatabaseWithTables(L"a"), DatabaseWithTables(L"INFORMATION_SCHEMA"),
                       DatabaseWithTables(L"performance_schema")},
                      {L"typed"});
    ASSERT_EQ(page.Working.size(), 3u);
    EXPECT_EQ(page.Working[0].SelectState, 3);
    EXPECT_EQ(page.Working[1].SelectState, 1);
    EXPECT_EQ(page.Working[2].BackupRecords, 0);
    EXPECT_EQ(page.TypedNames, std::vector<std::wstring>{L"typed"});
    EXPECT_EQ(tree.TopItems().size(), 4u);
    // A failed refresh puts the placeholder back in the tree.
    page.RefreshFailed(tree);
    EXPECT_EQ(tree.ImageOf(tree.FirstTopItem()), kTreeImagePlaceholder);
}

TEST(SelectDbsPage, TenThousandObjectsFillInOnePass) {
    TBackupOptions task;
    TDatabaseItem big = DatabaseWithTables(L"big");
    // Alternating unchecked (1) and checked (3) tables must come back in the same order and with
    // the same states after one Enter and one Save.
    for (int i = 0; i < 10000; ++i)
        big.arrTableList.push_back({OBJECT_KIND_TABLE, std::to_wstring(i), i % 2 ? 3 : 1, 0});
    task.arrDatabase = {big};
    CPlainTree tree;
    CSelectDbsLogic page(true);
    page.Enter(task, tree);
    TBackupOptions saved;
    ASSERT_EQ(page.Save(tree, saved, false, false), TSelectionSave::Saved);
    EXPECT_EQ(saved.arrDatabase[0].arrTableList, big.arrTableList);
}

}  // namespace
