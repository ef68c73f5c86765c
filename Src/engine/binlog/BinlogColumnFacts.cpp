// What a table map cannot say of its columns, read from the server the log belongs to: which
// columns are generated (the restoring server refuses a value for them) and which are
// BINARY (their row-image values lose their trailing zero bytes).
#include <cstdlib>

#include "engine/binlog/BinlogDecoder.h"
#include "engine/binlog/BinlogValueText.h"
#include "engine/connection/MySQLResult.h"

void CMySQLBinlogDecoder::ApplyColumnFacts(TTableMap& map) {
    const std::string key = map.Database + std::string(1, '\0') + map.Table;
    auto found = ColumnFacts.find(key);
    if (found == ColumnFacts.end()) {
        TColumnFacts facts;
        // Without an answer nothing is left out or padded, as before such a column existed.
        if (!LoadColumnFacts(map, facts)) return;
        found = ColumnFacts.emplace(key, std::move(facts)).first;
    }
    const TColumnFacts& facts = found->second;
    // A table whose columns changed since the event was written: its present list says nothing.
    if (facts.Generated.size() != map.Columns.size() || facts.Binary.size() != map.Columns.size()) return;
    for (size_t i = 0; i < map.Columns.size(); ++i) {
        map.Columns[i].Generated = facts.Generated[i] != 0;
        map.Columns[i].Binary = facts.Binary[i] != 0;
    }
}

bool CMySQLBinlogDecoder::LoadColumnFacts(const TTableMap& map, TColumnFacts& facts) const {
    if (!Handle || map.Database.empty() || map.Table.empty()) return false;
    // MariaDB before 10.2 says VIRTUAL or PERSISTENT, later servers "... GENERATED"; MySQL 8
    // marks expression defaults DEFAULT_GENERATED, which are ordinary columns.
    const std::string statement =
        "SELECT `ordinal_position`, `data_type` = 'binary', (`extra` LIKE '%VIRTUAL%' OR `extra` LIKE '%STORED "
        "GENERATED%' OR `extra` LIKE '%PERSISTENT%') FROM `information_schema`.`columns` WHERE `table_schema` = " +
        tw::NameTextLiteral(map.Database) + " AND `table_name` = " + tw::NameTextLiteral(map.Table) +
        " ORDER BY `ordinal_position`";
    if (mysql_real_query(Handle, statement.data(), static_cast<unsigned long>(statement.size())) != 0) return false;
    tw::MySqlResult rows(mysql_store_result(Handle));
    if (!rows) return false;
    while (MYSQL_ROW row = mysql_fetch_row(rows.get())) {
        if (!row[0] || std::strtoul(row[0], nullptr, 10) != facts.Generated.size() + 1) return false;
        facts.Binary.push_back(row[1] && row[1][0] == '1' ? 1 : 0);
        facts.Generated.push_back(row[2] && row[2][0] == '1' ? 1 : 0);
    }
    return mysql_errno(Handle) == 0;
}
