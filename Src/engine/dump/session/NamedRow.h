// The first row of a status or SHOW statement, its columns looked up by name: column positions
// differ between server kinds and versions, names do not.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

class CMySQLDumpSession;

namespace tw {

class NamedRow {
public:
    bool Found() const { return found_; }
    // The cell of the first column so named (ignoring letter case); nullopt for SQL NULL or a
    // column the row does not have.
    std::optional<std::string> Get(std::string_view column) const;
    // The cell at a position, for results whose column names are not fixed.
    std::optional<std::string> At(unsigned column) const;
    bool Has(std::string_view column) const;

private:
    friend int QueryNamedRow(CMySQLDumpSession& session, std::string_view statement, NamedRow& row);
    bool found_ = false;
    std::vector<std::string> names_;
    std::vector<std::optional<std::string>> cells_;
};

// Sends the statement and keeps its first row; the result is read to its end and released
// before returning. Returns the statement's result.
int QueryNamedRow(CMySQLDumpSession& session, std::string_view statement, NamedRow& row);

}  // namespace tw
