/*
 * Checks IsObjectSelected and IsDatabaseWhollySelected against one fixed selection. A listed
 * object is judged by its own SelectState, an unlisted object by its database's BackupNewContents
 * and an unlisted database by BackupNewDatabases, the last two only when takeDefaults is nonzero.
 * Names match exactly first and case-blind after, and NameCase decides whether databases, tables,
 * views and triggers may match case-blind at all.
 */
#include "core/records/SelectionRecords.h"
#include "support/TestSupport.h"

namespace {

// Sets only type, name and state; the other fields keep their defaults.
TDatabaseObjectItem Object(int type, const wchar_t* name, int state) {
    TDatabaseObjectItem item;
    item.Type = type;
    item.Name = name;
    item.SelectState = state;
    return item;
}

// Shop is partly chosen (2) and has tables T and t that differ only in case, and closed is not
// chosen (1). CASE (1) and case (3) also differ only in case, so the exact-before-blind order
// decides their results.
TBackupOptions Selection() {
    TBackupOptions options;
    TDatabaseItem shop;
    shop.Name = L"Shop";
    shop.SelectState = 2;
    shop.BackupNewContents = 1;
    // Objects with state 3 count as chosen, and those with state 1 as left out.
    shop.arrTableList = {Object(0, L"orders", 3), Object(0, L"skipped", 1), Object(0, L"T", 3), Object(0, L"t", 1)};
    shop.arrViewList = {Object(1, L"report", 3)};
    shop.arrTriggerList = {Object(2, L"audit", 1)};
    TDatabaseItem closed;
    closed.Name = L"closed";
    closed.SelectState = 1;
    closed.BackupNewContents = 0;
    closed.arrTableList = {Object(0, L"a", 3)};
    TDatabaseItem upper;
    upper.Name = L"CASE";
    upper.SelectState = 1;
    TDatabaseItem lower;
    lower.Name = L"case";
    lower.SelectState = 3;
    options.arrDatabase = {shop, closed, upper, lower};
    options.BackupNewDatabases = 1;
    return options;
}

TEST(IsObjectSelected, DecisionTable) {
    const TBackupOptions options = Selection();
    // Kind 0 searches tables and then views, and kind 2 only triggers; -1 asks about the database
    // alone, and kinds 6 and -2 are never selected. "Case" matches neither database exactly, so
    // the first case-blind entry, CASE with state 1, decides and gives 0.
    const struct {
        const wchar_t* object;
        const wchar_t* database;
        int kind;
        int takeDefaults;
        int expected;
        const char* why;
    } cases[] = {
        {L"orders", L"Shop", 0, 1, 1, "listed and selected"},
        {L"ORDERS", L"shop", 0, 0, 1, "names in another case still match"},
        {L"skipped", L"Shop", 0, 1, 0, "listed unselected beats the defaults"},
        {L"new_table", L"Shop", 0, 1, 1, "unknown object follows BackupNewContents"},
        {L"new_table", L"Shop", 0, 0, 0, "unknown object without defaults"},
        {L"report", L"Shop", 0, 0, 1, "a table statement finds a view"},
        {L"report", L"Shop", 2, 0, 0, "a trigger does not look among the views"},
        {L"audit", L"Shop", 2, 1, 0, "unselected trigger"},
        {L"", L"Shop", -1, 0, 1, "database partly selected"},
        {L"", L"closed", -1, 1, 0, "database not selected"},
        {L"zzz", L"closed", 0, 1, 0, "unknown object, BackupNewContents 0"},
        {L"a", L"closed", 0, 0, 1, "object judged by its own state"},
        {L"x", L"Shop", 6, 1, 0, "kind outside the known ones"},
        {L"x", L"Shop", -2, 1, 0, "statement of no kind"},
        {L"x", L"NewDb", 0, 1, 1, "unlisted database follows BackupNewDatabases"},
        {L"x", L"NewDb", 0, 0, 0, "unlisted database without defaults"},
        {L"T", L"Shop", 0, 0, 1, "exact T, although t comes later"},
        {L"t", L"Shop", 0, 0, 0, "exact t, although T comes first"},
        {L"", L"case", -1, 0, 1, "exact database name wins"},
        {L"", L"CASE", -1, 0, 0, "exact database name wins (other case)"},
        {L"", L"Case", -1, 0, 0, "no exact database: first case-blind match"},
    };
    // As a server that folds names (lower_case_table_names 1 or 2) compares them.
    for (const auto& c : cases) {
        EXPECT_EQ(IsObjectSelected(c.object, c.database, c.kind, options, c.takeDefaults, tw::NameCase::Folded),
                  c.expected)
            << c.why;
    }
}

// As a server with lower_case_table_names=0 compares them, and as one whose setting could not
// be read: databases, tables, views and triggers by their exact names; routines, events and
// the server's own schemas without regard to case, as every server.
TEST(IsObjectSelected, NamesKeptApartByAServerThatTellsCaseApartOrIsNotKnown) {
    // Adds a function and an event to Shop and a database mysql with table user, for names that
    // compare case-blind under every NameCase.
    TBackupOptions options = Selection();
    options.arrDatabase[0].arrFunctions = {Object(4, L"Twice", 3)};
    options.arrDatabase[0].arrEvents = {Object(5, L"Nightly", 3)};
    TDatabaseItem own;
    own.Name = L"mysql";
    own.SelectState = 2;
    own.arrTableList = {Object(0, L"user", 3)};
    options.arrDatabase.push_back(own);
    const struct {
        const wchar_t* object;
        const wchar_t* database;
        int kind;
        int expected;
        const char* why;
    } cases[] = {
        {L"orders", L"Shop", 0, 1, "the exact names"},
        {L"ORDERS", L"Shop", 0, 0, "a table in another case is another table"},
        {L"orders", L"shop", 0, 0, "a database in another case is another database"},
        {L"REPORT", L"Shop", 1, 0, "a view in another case"},
        {L"AUDIT", L"Shop", 2, 0, "a trigger in another case"},
        {L"", L"SHOP", -1, 0, "the database alone, in another case"},
        {L"", L"Case", -1, 0, "no entry of that exact name"},
        {L"twice", L"Shop", 4, 1, "a function's name has no case"},
        {L"NIGHTLY", L"Shop", 5, 1, "an event's name has no case"},
        {L"twice", L"shop", 4, 0, "but its database has"},
        {L"user", L"MYSQL", 0, 1, "the server's own schema has no case"},
        {L"USER", L"mysql", 0, 0, "but its tables have"},
    };
    // Unknown must behave like Exact for every case in the table.
    for (const tw::NameCase names : {tw::NameCase::Exact, tw::NameCase::Unknown}) {
        SCOPED_TRACE(names == tw::NameCase::Exact ? "lower_case_table_names=0" : "not known");
        for (const auto& c : cases)
            EXPECT_EQ(IsObjectSelected(c.object, c.database, c.kind, options, 0, names), c.expected) << c.why;
        EXPECT_TRUE(IsDatabaseWhollySelected(L"case", options, names));
        EXPECT_FALSE(IsDatabaseWhollySelected(L"Case", options, names));
    }
    // After these renames no database is named exactly case, so Exact finds nothing while Folded
    // takes Case, which has state 3.
    options.arrDatabase[2].Name = L"upper";
    options.arrDatabase[3].Name = L"Case";
    EXPECT_FALSE(IsDatabaseWhollySelected(L"case", options, tw::NameCase::Exact));
    EXPECT_TRUE(IsDatabaseWhollySelected(L"case", options, tw::NameCase::Folded));
}

TEST(IsDatabaseWhollySelected, OnlyAWholeChoiceWithNothingLeftOut) {
    TBackupOptions options = Selection();
    // State 3 with one event left out (state 1), so a whole choice must be checked across every
    // object list, events included.
    TDatabaseItem ticked;
    ticked.Name = L"ticked";
    ticked.SelectState = 3;
    ticked.arrTableList = {Object(0, L"a", 3)};
    ticked.arrEvents = {Object(5, L"e", 1)};
    TDatabaseItem whole;
    whole.Name = L"whole";
    // SelectState stays at the type's default, and the table expects this database to count as
    // wholly selected.
    whole.arrTableList = {Object(0, L"a", 3)};
    options.arrDatabase.push_back(ticked);
    options.arrDatabase.push_back(whole);
    const struct {
        const wchar_t* database;
        bool expected;
        const char* why;
    } cases[] = {
        {L"whole", true, "state 3, every object chosen"},
        {L"WHOLE", true, "a name in another case"},
        {L"ticked", false, "state 3 but an event left out"},
        {L"Shop", false, "partly"},
        {L"closed", false, "not chosen"},
        {L"case", true, "the exact name wins"},
        {L"CASE", false, "the exact name wins (other case)"},
        {L"NewDb", false, "not in the selection"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsDatabaseWhollySelected(c.database, options, tw::NameCase::Folded), c.expected) << c.why;
}

TEST(IsObjectSelected, EmptySelection) {
    TBackupOptions options;
    // With no databases listed, the result rests on takeDefaults and BackupNewDatabases, whose
    // default lets this first call give 1.
    EXPECT_EQ(IsObjectSelected(L"t", L"db", 0, options, 1, tw::NameCase::Exact), 1);
    EXPECT_EQ(IsObjectSelected(L"t", L"db", 0, options, 0, tw::NameCase::Exact), 0);
    options.BackupNewDatabases = 0;
    EXPECT_EQ(IsObjectSelected(L"t", L"db", 0, options, 1, tw::NameCase::Exact), 0);
}

}  // namespace
