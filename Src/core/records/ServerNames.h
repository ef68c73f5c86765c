// Names compared as a MySQL or MariaDB server compares them. Databases, tables, views, triggers
// and table aliases follow its lower_case_table_names: by their case at 0, without it at 1 and
// 2. Routines, events and columns never have a case, nor the server's own information_schema,
// mysql and performance_schema. Where the setting could not be read, names are kept apart:
// folding them would take the rows of an object that was not chosen.
//
// Only ASCII letters fold here. A server that folds names lower-cases every letter, by its own
// table, which no local one repeats for sure: a reader of its binary log has the server fold
// names with letters beyond ASCII (ServerNameFolder) before it compares them.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace tw {

enum class NameCase {
    Unknown,  // the setting could not be read: names kept apart
    Exact,    // lower_case_table_names=0
    Folded,   // lower_case_table_names=1 or 2
};

enum class NameKind { Database, Table, View, Trigger, Alias, Routine, Event, Column };

// The case rule of the setting's value as the server shows it ("0", "1", "2"); any other text
// (an empty one when it could not be read) is Unknown.
NameCase NameCaseOfSetting(std::string_view value);

// The kind of a selection's object kind (OBJECT_KIND_TABLE to OBJECT_KIND_EVENT), any other
// value counting as a database.
NameKind NameKindOfObject(int objectKind);

// Whether the server takes the two names of that kind for one object. Names are the server's
// bytes, or those bytes widened one to one.
bool SameServerName(std::string_view a, std::string_view b, NameKind kind, NameCase names);
bool SameServerName(std::wstring_view a, std::wstring_view b, NameKind kind, NameCase names);

// A name (the server's bytes) as a server that folds names lower-cases it, asked of that server;
// nothing when it could not be asked.
using ServerNameFolder = std::function<std::optional<std::string>(std::string_view name)>;

}  // namespace tw
