/*
 * Builds column descriptions from SHOW FIELDS cells and turns a list of them into the SELECT and
 * INSERT column lists of a table dump. SelectList and InsertColumnList skip the same
 * non-insertable columns and keep the same order. As a result, each fetched row's values line up
 * with the insert's column list.
 */
#include "engine/dump/tables/TableColumns.h"

#include <utility>

#include "core/text/NoCase.h"
#include "engine/connection/SqlQuoting.h"

namespace tw {
namespace {

// The words of an Extra cell ("STORED GENERATED, INVISIBLE"), upper-cased.
std::vector<std::string> ExtraWords(std::string_view extra) {
    std::vector<std::string> words;
    std::string word;
    for (const char c : extra) {
        if (c == ' ' || c == ',') {
            if (!word.empty()) words.push_back(std::move(word));
            word.clear();
        } else {
            // Only ASCII letters are upper-cased, so the words compare with fixed upper-case
            // keywords whatever case the server used.
            word += (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
        }
    }
    if (!word.empty()) words.push_back(std::move(word));
    return words;
}

}  // namespace

TableColumn DescribeColumn(std::string_view field, std::string_view type, std::string_view extra) {
    TableColumn column;
    column.Name.assign(field);
    for (const std::string& word : ExtraWords(extra)) {
        // "VIRTUAL GENERATED" and "STORED GENERATED"; older servers say "VIRTUAL" or
        // "PERSISTENT". "DEFAULT_GENERATED" is a default expression and takes values.
        if (word == "GENERATED" || word == "VIRTUAL" || word == "PERSISTENT") column.Insertable = false;
        if (word == "INVISIBLE") column.Visible = false;
    }
    // A Type such as "float(7,4) unsigned" matches on its first five letters, but "double" does
    // not. substr clamps, so a shorter type simply fails the test.
    column.Float = tw::EqualsNoCaseNarrow(type.substr(0, 5), std::string_view("float"));
    return column;
}

std::string SelectList(const std::vector<TableColumn>& columns, bool widenFloats) {
    std::string list;
    for (const TableColumn& column : columns) {
        if (!column.Insertable) continue;
        if (!list.empty()) list += ',';
        list += QuoteIdentifier(column.Name);
        // Adding 0e0 makes the server compute the value as a DOUBLE, whose text keeps the FLOAT's
        // bits.
        if (column.Float && widenFloats) list += "+0e0";
    }
    return list;
}

bool HasFloatColumn(const std::vector<TableColumn>& columns) {
    for (const TableColumn& column : columns)
        if (column.Insertable && column.Float) return true;
    return false;
}

std::string InsertColumnList(const std::vector<TableColumn>& columns, bool quote) {
    std::string list;
    for (const TableColumn& column : columns) {
        if (!column.Insertable) continue;
        if (!list.empty()) list += ',';
        list += QuoteIdentifierIf(column.Name, quote);
    }
    return list;
}

bool NeedsColumnList(const std::vector<TableColumn>& columns) {
    for (const TableColumn& column : columns) {
        // An invisible column is missing from SELECT * and a generated one refuses values. Either
        // way, plain VALUES positions would not match the table.
        if (!column.Insertable || !column.Visible) return true;
    }
    return false;
}

}  // namespace tw
