// Reading the rows of one catalogue statement on a dump session: the row stream is read to its
// end and released before the caller sends its next statement.
#pragma once

#include <mysql.h>

#include <functional>
#include <string>
#include <string_view>

class CMySQLDumpSession;

namespace tw {

// The cells of one fetched row, with their byte lengths.
class RowCells {
public:
    RowCells(MYSQL_ROW row, const unsigned long* lengths, unsigned count)
        : row_(row), lengths_(lengths), count_(count) {}

    unsigned Count() const { return count_; }
    // True for SQL NULL and for a column the row does not have.
    bool IsNull(unsigned column) const { return column >= count_ || row_[column] == nullptr; }
    // The cell's bytes; empty for NULL or a missing column.
    std::string_view At(unsigned column) const {
        return IsNull(column) ? std::string_view() : std::string_view(row_[column], lengths_[column]);
    }

private:
    MYSQL_ROW row_;
    const unsigned long* lengths_;
    unsigned count_;
};

// Sends the statement and hands each row of its result to `take`; returns the statement's
// result. A refused statement, or one without a result, hands over nothing.
int ForEachRow(CMySQLDumpSession& session, std::string_view statement,
               const std::function<void(const RowCells&)>& take);

}  // namespace tw
