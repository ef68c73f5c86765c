/*
 * Runs one statement and keeps its first row as column names and cells, so callers can find a
 * value by name, ignoring letter case, or by position. QueryNamedRow fills the private fields
 * through its friendship, while Get, At and Has only read them. A default row answers nullopt or
 * false.
 */
#include "engine/dump/session/NamedRow.h"

#include <mysql.h>

#include "core/text/NoCase.h"
#include "engine/connection/MySQLResult.h"
#include "engine/dump/session/MySQLDumpSession.h"

namespace tw {

// A name whose position lies past the cells, as when the statement returned no row, gives nullopt
// just as SQL NULL does. With duplicate names the first one wins.
std::optional<std::string> NamedRow::Get(std::string_view column) const {
    for (std::size_t i = 0; i < names_.size(); ++i) {
        if (tw::EqualsNoCaseNarrow(std::string_view(names_[i]), column))
            return i < cells_.size() ? cells_[i] : std::nullopt;
    }
    return std::nullopt;
}

std::optional<std::string> NamedRow::At(unsigned column) const {
    return column < cells_.size() ? cells_[column] : std::nullopt;
}

bool NamedRow::Has(std::string_view column) const {
    for (const std::string& name : names_) {
        if (tw::EqualsNoCaseNarrow(std::string_view(name), column)) return true;
    }
    return false;
}

int QueryNamedRow(CMySQLDumpSession& session, std::string_view statement, NamedRow& row) {
    // The row is reset first, so a failed statement leaves Found false and no names.
    row = NamedRow{};
    const int result = session.ExecuteQuery(statement);
    if (result != 0 || session.Handle == nullptr) return result;
    const MySqlResult rows(mysql_use_result(session.Handle));
    // A statement with no result set, such as SET, returns its success result with an empty row.
    if (!rows) return result;
    const unsigned count = mysql_num_fields(rows.get());
    const MYSQL_FIELD* fields = mysql_fetch_fields(rows.get());
    // The names are kept even when no row follows, so Has can still answer for an empty result.
    for (unsigned i = 0; fields && i < count; ++i) row.names_.emplace_back(fields[i].name, fields[i].name_length);
    if (MYSQL_ROW cells = mysql_fetch_row(rows.get())) {
        row.found_ = true;
        const unsigned long* lengths = mysql_fetch_lengths(rows.get());
        for (unsigned i = 0; i < count; ++i) {
            if (cells[i])
                row.cells_.emplace_back(std::string(cells[i], lengths[i]));
            else
                row.cells_.emplace_back(std::nullopt);
        }
        // The rest of the result is read by the release, before the next statement.
        while (mysql_fetch_row(rows.get())) {}
    }
    return result;
}

}  // namespace tw
