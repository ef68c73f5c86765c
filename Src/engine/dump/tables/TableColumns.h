// What the table dump needs to know of a table's columns to read every stored value and write
// it back: which columns take values (generated ones refuse them), which are hidden from
// "SELECT *" and which lose digits in the text protocol.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tw {

struct TableColumn {
    std::string Name;        // bytes as the server listed them
    bool Insertable = true;  // not generated
    bool Visible = true;     // returned by SELECT *
    bool Float = false;      // FLOAT: its text from the server loses bits
};

// A column from the Field, Type and Extra cells of "SHOW FIELDS FROM".
TableColumn DescribeColumn(std::string_view field, std::string_view type, std::string_view extra);

// The SELECT list that reads every insertable column; with `widenFloats` each FLOAT is widened
// to DOUBLE on the server, whose text then keeps every bit.
std::string SelectList(const std::vector<TableColumn>& columns, bool widenFloats = true);

// Whether an insertable column is a FLOAT.
bool HasFloatColumn(const std::vector<TableColumn>& columns);

// The insertable column names, each quoted when `quote` (or when it is no plain word), joined
// by ",".
std::string InsertColumnList(const std::vector<TableColumn>& columns, bool quote);

// True when a VALUES list without a column list would not match the insertable columns.
bool NeedsColumnList(const std::vector<TableColumn>& columns);

}  // namespace tw
