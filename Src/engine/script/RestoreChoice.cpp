#include "engine/script/RestoreChoice.h"

#include <vector>

#include "engine/script/BinlogStatementTables.h"
#include "engine/script/DatabaseRemoval.h"
#include "engine/script/SqlScriptParser.h"
#include "engine/script/StatementReach.h"

namespace tw {
namespace {

using Verdict = RestoreChoice::Verdict;

struct NamedObject {
    std::string name;
    std::string database;
    int kind = 0;
};

// Every object chosen: it runs; none: it belongs elsewhere; some: it cannot run in part.
Verdict JudgeObjects(const std::vector<NamedObject>& objects, const RestoreChoice::Chosen& chosen) {
    if (objects.empty()) return Verdict::Outside;
    std::size_t taken = 0;
    for (const NamedObject& object : objects)
        if (chosen(object.name, object.database, object.kind)) ++taken;
    if (taken == objects.size()) return Verdict::Run;
    return taken == 0 ? Verdict::NotChosen : Verdict::Outside;
}

// The objects of a statement's reach, with unqualified names placed in the current database.
// False when one cannot be placed.
bool PlaceObjects(const CSqlScriptParser& parser, const StatementReach& reach, std::vector<NamedObject>& objects) {
    const std::string* current = parser.CurrentDatabaseName();
    for (const ReachedObject& reached : reach.objects) {
        NamedObject object{reached.name.name, reached.name.qualified ? reached.name.database : std::string(),
                           reached.kind};
        if (reached.kind == SQL_KIND_DATABASE) {
            if (object.name.empty() && current) object.name = *current;
            object.database = object.name;
        } else if (!reached.name.qualified && current) {
            object.database = *current;
        }
        if (object.name.empty() || object.database.empty()) return false;
        objects.push_back(std::move(object));
    }
    return true;
}

}  // namespace

Verdict RestoreChoice::Decide(CSqlScriptParser& parser, std::string_view statement, const Chosen& chosen,
                              const VariableValue& value) {
    return Judge(parser, statement, chosen, value, false);
}

Verdict RestoreChoice::Judge(CSqlScriptParser& parser, std::string_view statement, const Chosen& chosen,
                             const VariableValue& value, bool prepared) {
    // Classified first, always: the catalogue and the current database follow every statement.
    parser.CatalogueStatement(statement);
    const StatementReach reach = ReadStatementReach(statement);
    using Kind = StatementReach::Kind;
    if (reach.kind == Kind::Session) return Verdict::Run;
    if (reach.kind == Kind::Outside) return Verdict::Outside;
    // A prepared text that prepares, runs or replays events in turn is not looked into.
    if (prepared && reach.kind != Kind::Objects) return Verdict::Outside;

    switch (reach.kind) {
        case Kind::Prepare:
            return JudgePrepare(parser, reach, chosen, value);
        case Kind::Execute: {
            const auto found = prepared_.find(reach.prepared);
            return found == prepared_.end() ? Verdict::Outside : found->second;
        }
        case Kind::Deallocate:
            prepared_.erase(reach.prepared);
            return Verdict::Run;
        case Kind::Binlog: {
            const std::optional<std::string> text = SourceText(reach, value);
            const auto tables = text ? ReadBinlogStatementTables(*text) : std::nullopt;
            if (!tables) return Verdict::Outside;
            // The format description alone changes no table.
            if (tables->empty()) return Verdict::Run;
            std::vector<NamedObject> objects;
            for (const BinlogTableName& table : *tables)
                objects.push_back({table.Table, table.Database, OBJECT_KIND_TABLE});
            return JudgeObjects(objects, chosen);
        }
        default:
            break;
    }
    // The reach names every object of a list, a join or a rename, and knows the aliases of a
    // multi-table DELETE and names in double quotes, where the classifier takes the first word.
    std::vector<NamedObject> objects;
    if (!PlaceObjects(parser, reach, objects)) return Verdict::Outside;
    // A database dropped or replaced takes its unchosen tables with it, and the target's tables
    // that no backup holds.
    if (DatabaseRemovedBy(statement))
        for (NamedObject& object : objects)
            if (object.kind == SQL_KIND_DATABASE) object.kind = kWholeDatabase;
    return JudgeObjects(objects, chosen);
}

Verdict RestoreChoice::JudgePrepare(CSqlScriptParser& parser, const StatementReach& reach, const Chosen& chosen,
                                    const VariableValue& value) {
    const std::optional<std::string> text = SourceText(reach, value);
    const Verdict verdict = text ? Judge(parser, *text, chosen, value, true) : Verdict::Outside;
    // A statement prepared earlier under the same name stays on the server when this PREPARE
    // does not run: EXECUTE must not run it either.
    prepared_[reach.prepared] = verdict;
    return verdict;
}

std::optional<std::string> RestoreChoice::SourceText(const StatementReach& reach, const VariableValue& value) {
    if (reach.variables.empty()) return reach.text;
    std::string text;
    for (const std::string& variable : reach.variables) {
        const std::optional<std::string> part = value ? value(variable) : std::nullopt;
        if (!part) return std::nullopt;
        text += *part;
    }
    return text;
}

}  // namespace tw
