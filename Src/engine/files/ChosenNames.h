// The objects a task chose, matched with the names a binary log gives (the server's bytes) as the
// server that wrote the log matches them. A server that folds names (lower_case_table_names 1 or
// 2) lower-cases every letter by its own table, not ASCII alone: a name with a byte beyond ASCII,
// a statement's or one of the task's entries, is folded by that server (once per name) before it
// is compared, so that a statement's `ÄPFEL` is the chosen `äpfel`.
#pragma once

#include <map>
#include <optional>
#include <string>

#include "core/records/SelectionRecords.h"
#include "core/records/ServerNames.h"

namespace tw {

enum class ChoiceAnswer { No, Yes, Unknown };

class ChosenNames {
public:
    // The task's selection and the rule of the server whose log is read; `fold` serves while
    // that log is read. On a server that folds names the entries are folded now.
    void Follow(const TBackupOptions& options, NameCase names, const ServerNameFolder& fold);

    NameCase Names() const { return names_; }
    // Whether the object is chosen, objects the selection does not list following its defaults;
    // Unknown when its name could not be folded (the server could not be asked).
    ChoiceAnswer Object(const std::string& objectName, const std::string& databaseName, int kind);
    // The client character set of the statements judged next. Names a statement spells beyond
    // ASCII in another character set than the server's own (utf8) are other bytes than the
    // server's names of the same objects, and cannot be compared byte for byte.
    void StatementCharset(const std::string& characterSet);
    // Whether a name a statement spells compares with the server's names as it stands: true
    // where it is ASCII or the statement was sent in the server's own character set.
    bool SpelledAsStored(const std::string& name) const;
    // Whether anything of the database may be chosen: false where the selection leaves it out
    // whole and takes no new databases.
    bool MayChooseIn(const std::string& databaseName);
    // Whether every object of the database is chosen, those made later too: its names then
    // need no comparing.
    bool TakesAllOf(const std::string& databaseName);
    const std::string& StatementCharsetName() const { return statementCharset_; }
    // Whether a table's rows are taken; a name that could not be folded is taken, since
    // nothing may be taken less than was chosen.
    bool RowTable(const std::string& database, const std::string& table);

private:
    // The name as the server folds it: itself where names keep their case or it is ASCII (which
    // the comparison folds), nothing when the server could not be asked.
    std::optional<std::string> Folded(const std::string& name);
    void FoldEntries(std::vector<TDatabaseObjectItem>& entries);
    // The selection's entry of the database, as the server compares names; null where none.
    const TDatabaseItem* Entry(const std::string& databaseName);

    TBackupOptions options_;
    NameCase names_ = NameCase::Unknown;
    ServerNameFolder fold_;
    std::map<std::string, std::optional<std::string>> folded_;
    std::string statementCharset_;
    bool statementInServerCharset_ = true;
};

}  // namespace tw
