/*
 * Answers, for names read from a binary log, whether the task's selection chose each database,
 * table or other object, comparing names as the server that wrote the log does. Follow must run
 * first: it keeps a copy of the selection, the name rule and the folder, and on a folding server
 * rewrites the copy's database, table, view and trigger names into their folded form. Every later
 * question folds the log's name through Folded, which caches each answer, and then matches it
 * against that copy. StatementCharset sets a flag that only SpelledAsStored reads.
 */
#include "engine/files/ChosenNames.h"

#include <algorithm>
#include <cctype>

#include "platform/TextCodec.h"

namespace tw {
namespace {

bool BeyondAscii(const std::string& name) {
    // The cast to unsigned char makes every byte from 0x80 up compare above 0x7F, whether or not
    // char is signed.
    return std::any_of(name.begin(), name.end(), [](char c) { return static_cast<unsigned char>(c) > 0x7F; });
}

}  // namespace

void ChosenNames::Follow(const TBackupOptions& options, NameCase names, const ServerNameFolder& fold) {
    options_ = options;
    names_ = names;
    fold_ = fold;
    // Cached folds came from the previous server's folder, so they are dropped with it.
    folded_.clear();
    if (names_ != NameCase::Folded) return;
    for (TDatabaseItem& database : options_.arrDatabase) {
        // An entry the server could not fold stays as it was written.
        if (const std::optional<std::string> name = Folded(WideToCp437(database.Name)))
            database.Name = Cp437ToWide(*name);
        // Routines and events have no case on any server.
        for (auto* entries : {&database.arrTableList, &database.arrViewList, &database.arrTriggerList})
            FoldEntries(*entries);
    }
}

void ChosenNames::FoldEntries(std::vector<TDatabaseObjectItem>& entries) {
    for (TDatabaseObjectItem& entry : entries)
        if (const std::optional<std::string> name = Folded(WideToCp437(entry.Name))) entry.Name = Cp437ToWide(*name);
}

std::optional<std::string> ChosenNames::Folded(const std::string& name) {
    if (names_ != NameCase::Folded || !BeyondAscii(name)) return name;
    const auto known = folded_.find(name);
    if (known != folded_.end()) return known->second;
    // With no folder set, a name beyond ASCII gets no fold, and its questions answer as if the
    // server could not be asked.
    std::optional<std::string> folded = fold_ ? fold_(name) : std::nullopt;
    // A failed fold is cached too, so the server is not asked again for the same name.
    folded_.emplace(name, folded);
    return folded;
}

void ChosenNames::StatementCharset(const std::string& characterSet) {
    statementCharset_ = characterSet;
    // An event that gives no character set is read as before, in the server's own. binary
    // passes the bytes through as the server's names.
    std::string name = characterSet;
    // Lower-cased first, so that UTF8MB4 or Binary match the list below.
    for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    statementInServerCharset_ = name.empty() || name == "utf8" || name == "utf8mb3" || name == "utf8mb4" ||
                                name == "binary" || name == "ascii";
}

bool ChosenNames::SpelledAsStored(const std::string& name) const {
    return statementInServerCharset_ || !BeyondAscii(name);
}

const TDatabaseItem* ChosenNames::Entry(const std::string& databaseName) {
    const std::optional<std::string> folded = Folded(databaseName);
    if (!folded) return nullptr;
    const std::wstring name = Cp437ToWide(*folded);
    for (const TDatabaseItem& database : options_.arrDatabase)
        if (database.Name == name || SameServerName(database.Name, name, NameKind::Database, names_)) return &database;
    return nullptr;
}

namespace {

// Whether a listed object of the database has a selection state that `holds`.
template <typename Holds>
bool AnyEntry(const TDatabaseItem& database, Holds holds) {
    for (const auto* entries : {&database.arrTableList, &database.arrViewList, &database.arrTriggerList,
                                &database.arrStoredProcedures, &database.arrFunctions, &database.arrEvents})
        for (const TDatabaseObjectItem& entry : *entries)
            if (holds(entry.SelectState)) return true;
    return false;
}

// These two split selection states at 1: a state of 2 or more counts as chosen, 1 or less as left
// out.
bool Chosen(int state) { return state > 1; }
bool LeftOut(int state) { return state <= 1; }

}  // namespace

bool ChosenNames::MayChooseIn(const std::string& databaseName) {
    // A database name that cannot be folded is never ruled out, so nothing chosen is missed.
    if (!Folded(databaseName)) return true;
    const TDatabaseItem* database = Entry(databaseName);
    // A database the selection does not list follows the task's setting for new databases.
    if (!database) return options_.BackupNewDatabases != 0;
    return database->SelectState != 1 || database->BackupNewContents != 0 || AnyEntry(*database, Chosen);
}

bool ChosenNames::TakesAllOf(const std::string& databaseName) {
    const TDatabaseItem* database = Entry(databaseName);
    if (!database) return false;
    // For example, a database in state 3 that takes new contents but lists one table in state 1 is
    // not taken whole.
    return database->SelectState == 3 && database->BackupNewContents != 0 && !AnyEntry(*database, LeftOut);
}

ChoiceAnswer ChosenNames::Object(const std::string& objectName, const std::string& databaseName, int kind) {
    const std::optional<std::string> database = Folded(databaseName);
    // Routines and events have no case on any server; their entries are not folded either.
    const bool hasCase = kind < OBJECT_KIND_PROCEDURE || kind > OBJECT_KIND_EVENT;
    const std::optional<std::string> object = hasCase ? Folded(objectName) : objectName;
    if (!database || !object) return ChoiceAnswer::Unknown;
    return IsObjectSelected(Cp437ToWide(*object), Cp437ToWide(*database), kind, options_, 1, names_) != 0
               ? ChoiceAnswer::Yes
               : ChoiceAnswer::No;
}

bool ChosenNames::RowTable(const std::string& database, const std::string& table) {
    // An Unknown answer counts as taken; only a clear No leaves the table's rows out.
    return Object(table, database, OBJECT_KIND_TABLE) != ChoiceAnswer::No;
}

}  // namespace tw
