#include "engine/files/DestinationObjects.h"

#include <mysql.h>
#include <mysqld_error.h>

#include <cstdlib>
#include <optional>
#include <utility>
#include <vector>

#include "engine/connection/SqlQuoting.h"
#include "engine/dump/MySQLEngine.h"
#include "engine/dump/session/MySQLDumpSession.h"

namespace tw {
namespace {

using Reply = DestinationDefinitions::Reply;
using Row = std::vector<std::optional<std::string>>;
template <typename T>
using Answer = RestoreChoice::TargetAnswer<T>;

constexpr char kUnquotable[] =
    "the name holds a byte above 0x7F before a backslash, which the session's character set may read otherwise";

// Whether every column of the row has a value, and there are `count` of them.
bool Whole(const Row& row, std::size_t count) {
    if (row.size() != count) return false;
    for (const std::optional<std::string>& value : row)
        if (!value) return false;
    return true;
}

// The row changes a trigger fires on, as the catalogue names its event; every one where the
// name is not known.
unsigned TriggerEvents(const std::string& event) {
    unsigned events = 0;
    if (event.find("INSERT") != std::string::npos) events |= kRowsAdded;
    if (event.find("UPDATE") != std::string::npos) events |= kRowsUpdated;
    if (event.find("DELETE") != std::string::npos) events |= kRowsDeleted;
    return events != 0 ? events : kRowsAdded | kRowsUpdated | kRowsDeleted;
}

Answer<std::vector<RestoreChoice::TargetTrigger>> Triggers(DestinationDefinitions& definitions,
                                                           const std::string& database, const std::string& table) {
    // Asked under the fixed settings, which read literals with backslash escapes.
    const std::optional<std::string> schema = SessionLiteral(database, false);
    const std::optional<std::string> name = SessionLiteral(table, false);
    if (!schema || !name) return {std::nullopt, kUnquotable};
    // The conditions on the schema and table let the server open that table alone.
    const Reply reply = definitions.Query(
        "SELECT EVENT_OBJECT_TABLE, TRIGGER_NAME, EVENT_MANIPULATION, ACTION_TIMING, SQL_MODE, ACTION_STATEMENT "
        "FROM information_schema.TRIGGERS WHERE EVENT_OBJECT_SCHEMA = " +
        *schema + " AND EVENT_OBJECT_TABLE = " + *name);
    if (reply.kind != Reply::Kind::Shown) return {std::nullopt, reply.failure};
    std::vector<RestoreChoice::TargetTrigger> triggers;
    for (const Row& row : reply.rows) {
        if (!Whole(row, 6)) return {std::nullopt, "the catalogue shows a trigger without its definition"};
        RestoreChoice::TargetTrigger& trigger = triggers.emplace_back();
        trigger.table = *row[0];
        trigger.name = *row[1];
        trigger.events = TriggerEvents(*row[2]);
        trigger.sqlMode = *row[4];
        // As the trigger was made, for the body reader; timing and event as the server shows them.
        trigger.statement = "CREATE TRIGGER " + QuoteIdentifier(trigger.name) + " " + *row[3] + " " + *row[2] +
                            " ON " + QuoteIdentifier(trigger.table) + " FOR EACH ROW " + *row[5];
    }
    return {std::move(triggers), {}};
}

Answer<RestoreChoice::TargetFunction> Function(DestinationDefinitions& definitions, const std::string& database,
                                               const std::string& name) {
    const Reply reply = definitions.Query(
        "SHOW CREATE FUNCTION " + QuoteIdentifier(database) + "." + QuoteIdentifier(name), {ER_SP_DOES_NOT_EXIST});
    if (reply.kind == Reply::Kind::Missing) return {RestoreChoice::TargetFunction{}, reply.failure};
    if (reply.kind != Reply::Kind::Shown) return {std::nullopt, reply.failure};
    if (reply.rows.size() != 1 || reply.rows[0].size() < 3 || !reply.rows[0][1])
        return {std::nullopt, "the server shows no definition"};
    const Row& row = reply.rows[0];
    // Shown to a login that is not its definer and may not read the routines' table.
    if (!row[2]) return {std::nullopt, "the server shows it without its body to this login"};
    return {RestoreChoice::TargetFunction{true, *row[1], *row[2]}, {}};
}

// What a foreign key's action does to the child's rows, from the bits InnoDB keeps of it:
// 1 ON DELETE CASCADE, 2 ON DELETE SET NULL, 4 ON UPDATE CASCADE, 8 ON UPDATE SET NULL, 16 and
// 32 NO ACTION. A bit of no known meaning may change the child's rows either way.
void ActionsOf(unsigned long type, RestoreChoice::TargetChild& child) {
    if (type & 1) child.onDelete |= kRowsDeleted;
    if (type & 2) child.onDelete |= kRowsUpdated;
    if (type & (4 | 8)) child.onUpdate |= kRowsUpdated;
    if (type & ~63UL) {
        child.onDelete = kRowsDeleted | kRowsUpdated;
        child.onUpdate = kRowsDeleted | kRowsUpdated;
    }
}

// InnoDB's own list of foreign keys: MySQL 8 renamed it.
std::string ForeignKeyCatalogue(CMySQLEngine& engine) {
    MYSQL* handle = engine.GetHandle();
    const char* info = mysql_get_server_info(handle);
    const bool mariaDb = info && std::string_view(info).find("MariaDB") != std::string_view::npos;
    return !mariaDb && mysql_get_server_version(handle) >= 80000 ? "information_schema.INNODB_FOREIGN"
                                                                  : "information_schema.INNODB_SYS_FOREIGN";
}

Answer<std::vector<RestoreChoice::TargetChild>> Children(DestinationDefinitions& definitions,
                                                         const std::string& database, const std::string& table) {
    // Asked under the fixed settings, which read literals with backslash escapes.
    const std::optional<std::string> schema = SessionLiteral(database, false);
    const std::optional<std::string> name = SessionLiteral(table, false);
    if (!schema || !name) return {std::nullopt, kUnquotable};
    // InnoDB keeps "database/table" with the characters of file names; the server decodes them.
    // Its comparison takes no case: the restore drops what the server's names tell apart.
    const auto decoded = [](const char* column, bool first) {
        const std::string part = first ? std::string("SUBSTRING_INDEX(") + column + ", '/', 1)"
                                       : std::string("SUBSTRING(") + column + ", LOCATE('/', " + column + ") + 1)";
        return "CONVERT(CAST(" + part + " AS BINARY) USING filename)";
    };
    const Reply reply = definitions.Query("SELECT " + decoded("FOR_NAME", true) + ", " + decoded("FOR_NAME", false) +
                                          ", " + decoded("REF_NAME", true) + " AS parent_schema, " +
                                          decoded("REF_NAME", false) + " AS parent_table, TYPE FROM " +
                                          ForeignKeyCatalogue(definitions.Engine()) + " HAVING parent_schema = " +
                                          *schema + " AND parent_table = " + *name);
    if (reply.kind != Reply::Kind::Shown) return {std::nullopt, reply.failure};
    std::vector<RestoreChoice::TargetChild> children;
    for (const Row& row : reply.rows) {
        if (!Whole(row, 5)) return {std::nullopt, "the catalogue shows a foreign key without its tables"};
        RestoreChoice::TargetChild& child = children.emplace_back();
        child.database = *row[0];
        child.table = *row[1];
        child.parentDatabase = *row[2];
        child.parentTable = *row[3];
        ActionsOf(std::strtoul(row[4]->c_str(), nullptr, 10), child);
    }
    return {std::move(children), {}};
}

// Whether the server applies row events with the triggers of their tables; not known: it does.
bool RowEventsFireTriggers(DestinationDefinitions& definitions) {
    CMySQLDumpSession::FirstValue value;
    if (definitions.Engine().GetDumpSession().QueryFirstValue("SELECT @@GLOBAL.slave_run_triggers_for_rbr", value) !=
            0 ||
        !value.Row || value.Null)
        return true;
    return value.Text != "NO";
}

}  // namespace

std::optional<std::string> SessionLiteral(std::string_view bytes, bool noBackslashEscapes) {
    std::string literal = "'";
    for (std::size_t at = 0; at < bytes.size(); ++at) {
        const char c = bytes[at];
        if (c == '\'') literal += '\'';
        if (c == '\\' && !noBackslashEscapes) {
            if (at > 0 && static_cast<unsigned char>(bytes[at - 1]) > 0x7F) return std::nullopt;
            literal += '\\';
        }
        literal += c;
    }
    return literal + "'";
}

RestoreChoice::TargetObjects DestinationObjects(DestinationDefinitions& definitions) {
    RestoreChoice::TargetObjects objects;
    objects.triggers = [&definitions](const std::string& database, const std::string& table) {
        return Triggers(definitions, database, table);
    };
    objects.function = [&definitions](const std::string& database, const std::string& name) {
        return Function(definitions, database, name);
    };
    objects.children = [&definitions](const std::string& database, const std::string& table) {
        return Children(definitions, database, table);
    };
    objects.rowEventsFireTriggers = [&definitions] { return RowEventsFireTriggers(definitions); };
    return objects;
}

}  // namespace tw
