#include "engine/script/RestoreChoice.h"

#include <mysqld_error.h>

#include <vector>

#include "engine/script/BodyReach.h"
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
    bool read = false;  // read only: chosen as a table or as a view
    bool call = false;  // a stored function run: one not chosen is past the choice
};

bool IsChosen(const NamedObject& object, const RestoreChoice::Chosen& chosen) {
    if (!object.read) return chosen(object.name, object.database, object.kind);
    return chosen(object.name, object.database, OBJECT_KIND_TABLE) ||
           chosen(object.name, object.database, OBJECT_KIND_VIEW);
}

// Every object chosen: it runs; none: it belongs elsewhere; some: it cannot run in part.
Verdict JudgeObjects(const std::vector<NamedObject>& objects, const RestoreChoice::Chosen& chosen) {
    if (objects.empty()) return Verdict::Outside;
    std::size_t taken = 0;
    for (const NamedObject& object : objects) {
        const bool isChosen = IsChosen(object, chosen);
        if (object.call && !isChosen) return Verdict::Outside;
        if (isChosen) ++taken;
    }
    if (taken == objects.size()) return Verdict::Run;
    return taken == 0 ? Verdict::NotChosen : Verdict::Outside;
}

// The objects of a statement's reach, with unqualified names placed in the `current` database.
// False when one cannot be placed.
bool PlaceObjects(const std::string* current, const std::vector<ReachedObject>& reached, bool read,
                  std::vector<NamedObject>& objects) {
    for (const ReachedObject& one : reached) {
        NamedObject object{one.name.name, one.name.qualified ? one.name.database : std::string(), one.kind, read,
                           one.call};
        if (one.kind == SQL_KIND_DATABASE) {
            if (object.name.empty() && current) object.name = *current;
            object.database = object.name;
        } else if (!one.name.qualified && current) {
            object.database = *current;
        }
        if (object.name.empty() || object.database.empty()) return false;
        objects.push_back(std::move(object));
    }
    return true;
}

// The stored functions of its own database that a view's query calls, as the server shows the
// query: their names quoted before "(", where those of built-in functions are bare words.
std::vector<ReachedObject> OwnFunctionsCalled(std::string_view definition, const SqlReading& reading) {
    std::vector<ReachedObject> calls;
    SqlTokenReader reader(definition, reading);
    bool afterDot = false;
    for (SqlToken token = reader.Next(); token.kind != SqlTokenKind::End; token = reader.Next()) {
        // The view's own name, which its column list may follow.
        if (token.IsWord("VIEW")) reader.Next();
        if (token.kind == SqlTokenKind::QuotedName && !afterDot && reader.Peek().IsPunct('('))
            calls.push_back({OBJECT_KIND_FUNCTION, {false, {}, token.text}, true});
        afterDot = token.IsPunct('.');
    }
    return calls;
}

// Views within views deeper than this are not followed: their use is not shown to stay inside.
constexpr int kViewDepth = 16;

// Whether a statement the destination runs may define a view anew, so that what it showed
// of a name before may no longer hold.
bool MayRedefine(const StatementReach& reach) {
    using Kind = StatementReach::Kind;
    if (reach.kind == Kind::Execute) return true;
    return reach.kind == Kind::Objects && !reach.writesRows;
}

}  // namespace

void RestoreChoice::Follow(const SqlReading& server, SessionState session, BinlogTables binlog,
                           NoBackslashEscapes statusFlag) {
    server_ = server;
    // Also before the session could be asked: names are never compared otherwise than the
    // destination compares them.
    reading_.names = server.names;
    definitionReading_.names = server.names;
    session_ = std::move(session);
    binlog_ = std::move(binlog);
    statusFlag_ = std::move(statusFlag);
}

Verdict RestoreChoice::Decide(CSqlScriptParser& parser, std::string_view statement, const Chosen& chosen,
                              const VariableValue& value) {
    pending_ = {};
    uses_.clear();
    why_ = {};
    sessionMayChange_ = false;
    if (statusFlag_ && statusFlag_() == reading_.backslashEscapes) stale_ = true;
    if (stale_ && session_) {
        // The statements before this one have run: the session is as they left it.
        const std::optional<Session> session = session_();
        if (session) {
            reading_ = ReadingOfSession(session->sqlMode, session->characterSet, server_);
            definitionReading_ = ReadingOfSession({}, session->characterSet, server_);
            characterSet_ = session->characterSet;
        }
        // Not known to be off: on.
        foreignKeyChecks_ = !session || session->foreignKeyChecks;
        stale_ = false;
    }
    const Verdict verdict = Judge(parser, statement, chosen, value, false);
    if (verdict != Verdict::Outside) why_ = {};
    return verdict;
}

Verdict RestoreChoice::Judge(CSqlScriptParser& parser, std::string_view statement, const Chosen& chosen,
                             const VariableValue& value, bool prepared) {
    // Classified first, always: the catalogue and the current database follow every statement.
    parser.Reading = reading_;
    parser.CatalogueStatement(statement);
    const StatementReach reach = ReadStatementReach(statement, reading_);
    using Kind = StatementReach::Kind;
    if (reach.kind == Kind::Outside) return Verdict::Outside;
    // A prepared text that prepares, runs or replays events in turn is not looked into, nor
    // one that ends a transaction (which the server does not take prepared anyway).
    if (prepared &&
        ((reach.kind != Kind::Objects && reach.kind != Kind::Session) || reach.xa != StatementReach::Xa::None))
        return Verdict::Outside;

    if (!prepared && MayRedefine(reach)) {
        Forget();
        pending_.redefines = true;
    }
    switch (reach.kind) {
        case Kind::Session:
            if (reach.xa != StatementReach::Xa::None) return JudgeXa(reach);
            stale_ = stale_ || reach.changesSession;
            return Verdict::Run;
        case Kind::Prepare:
            return JudgePrepare(parser, reach, chosen, value);
        case Kind::Execute: {
            const auto found = prepared_.find(reach.prepared);
            if (found == prepared_.end()) return Verdict::Outside;
            const Prepared& statement = found->second;
            for (const ViewUse& use : statement.uses)
                if (!UseStaysInside(use, chosen)) return Verdict::Outside;
            // What it ran may have been a SET.
            stale_ = stale_ || statement.verdict == Verdict::Run;
            return statement.verdict;
        }
        case Kind::Deallocate:
            prepared_.erase(reach.prepared);
            return Verdict::Run;
        case Kind::Binlog:
            return JudgeBinlog(reach, chosen, value);
        default:
            return JudgeReach(parser.CurrentDatabaseName(), reach, chosen, statement);
    }
}

Verdict RestoreChoice::JudgeReach(const std::string* current, const StatementReach& reach, const Chosen& chosen,
                                  std::string_view statement) {
    // The reach names every object of a list, a join or a rename, and knows the aliases of a
    // multi-table DELETE and names in double quotes, where the classifier takes the first word.
    std::vector<NamedObject> objects;
    if (!PlaceObjects(current, reach.objects, false, objects) || !PlaceObjects(current, reach.reads, true, objects))
        return Verdict::Outside;
    // A database dropped or replaced takes its unchosen tables with it, and the target's tables
    // that no backup holds.
    if (DatabaseRemovedBy(statement))
        for (NamedObject& object : objects)
            if (object.kind == SQL_KIND_DATABASE) object.kind = kWholeDatabase;
    const Verdict verdict = JudgeObjects(objects, chosen);
    if (verdict != Verdict::Run) return verdict;
    // A foreign key into a table of another database holds that table's rows: it must be chosen.
    std::vector<NamedObject> parents;
    if (!PlaceObjects(current, reach.references, true, parents)) return Verdict::Outside;
    for (const NamedObject& parent : parents)
        if (!SameServerName(parent.database, objects.front().database, NameKind::Database, server_.names) &&
            !IsChosen(parent, chosen))
            return Verdict::Outside;
    // What the object made runs whenever it is used.
    if (reach.viewDefinition && !ViewQueryStaysInside(current, reach, chosen)) return Verdict::Outside;
    if (reach.body && !BodyStaysInside(current, objects.front().database, statement, chosen)) return Verdict::Outside;
    // A stored function runs the body the destination holds under its name now.
    for (const NamedObject& object : objects)
        if (object.call && object.kind == OBJECT_KIND_FUNCTION &&
            !Uses({object.database, object.name, true}, chosen))
            return Verdict::Outside;
    // Rows written, locked, emptied, worked on or read are those of what the destination holds
    // under the name now; rows written fire its triggers and act through its foreign keys.
    for (const NamedObject& object : objects) {
        const bool rows = reach.writesRows || reach.locksRows || reach.worksOnStorage || object.read;
        const unsigned changes = object.read ? 0 : reach.rowChanges;
        if (rows && (object.kind == OBJECT_KIND_TABLE || object.kind == OBJECT_KIND_VIEW) &&
            !Uses({object.database, object.name, false, changes}, chosen))
            return Verdict::Outside;
    }
    return Verdict::Run;
}

bool RestoreChoice::ViewQueryStaysInside(const std::string* current, const StatementReach& reach,
                                         const Chosen& chosen) {
    // Unqualified names in the query are the session's database's, as the server places them.
    std::vector<NamedObject> runs;
    std::vector<NamedObject> reads;
    if (!PlaceObjects(current, reach.viewRuns, false, runs) || !PlaceObjects(current, reach.viewSources, true, reads))
        return false;
    for (const NamedObject& run : runs)
        if (!IsChosen(run, chosen) ||
            (run.kind == OBJECT_KIND_FUNCTION && !FunctionStaysInside(run.database, run.name, chosen)))
            return false;
    for (const NamedObject& read : reads)
        if (!IsChosen(read, chosen) || !UseStaysInside(read.database, read.name, chosen, 1)) return false;
    return true;
}

bool RestoreChoice::BodyStaysInside(const std::string* current, const std::string& database, std::string_view statement,
                                    const Chosen& chosen) {
    if (inBody_) return false;
    const BodyReach body = ReadBodyReach(statement, reading_);
    if (!body.readable) return false;
    // A trigger lives in the database of its table.
    if (body.table.qualified && body.table.database != database) return false;
    inBody_ = true;
    creating_ = true;
    bool inside = true;
    // The schedule is computed as the statement runs; the body runs in the object's database.
    for (const std::string& expression : body.schedule)
        inside = inside && BodyStatementStaysInside(current, expression, chosen);
    for (const std::string& text : body.statements)
        inside = inside && BodyStatementStaysInside(&database, text, chosen);
    inBody_ = false;
    creating_ = false;
    return inside;
}

bool RestoreChoice::BodyStatementStaysInside(const std::string* current, std::string_view statement,
                                             const Chosen& chosen) {
    const StatementReach reach = ReadStatementReach(statement, reading_);
    using Kind = StatementReach::Kind;
    if (reach.kind == Kind::Session) {
        // What the session is (its checks of foreign keys too) is asked again once it ran.
        if (reach.changesSession) {
            stale_ = true;
            sessionMayChange_ = true;
        }
        // A transaction the body ends or starts under XA is the session's that runs it.
        return reach.xa == StatementReach::Xa::None;
    }
    // What a prepared statement runs is known only when it runs.
    if (reach.kind != Kind::Objects) return false;
    return JudgeReach(current, reach, chosen, statement) == Verdict::Run;
}

bool RestoreChoice::UseStaysInside(const std::string& database, const std::string& name, const Chosen& chosen,
                                   int depth, std::vector<TableName>* tables) {
    // Told nothing of the destination: no name is known to be a view.
    if (!definitions_) {
        if (tables) tables->push_back({database, name});
        return true;
    }
    const std::optional<TargetDefinition> definition = DefinitionAt(database, name);
    if (!definition) return false;
    using DefinitionKind = TargetDefinition::Kind;
    // Nothing there: the statement that uses it fails.
    if (definition->kind == DefinitionKind::Nothing) return true;
    if (depth >= kViewDepth) return false;
    if (definition->kind == DefinitionKind::Table) {
        // Only InnoDB keeps foreign keys, and the server shows its name so.
        if (tables) tables->push_back({database, name, definition->text.find("ENGINE=InnoDB") != std::string::npos});
        return TableStaysInside(database, definition->text, chosen, depth);
    }
    const StatementReach view = ReadStatementReach(definition->text, definitionReading_);
    if (view.kind == StatementReach::Kind::Outside || !view.viewDefinition || view.viewOutside) return false;
    // Unqualified names in its query are the view's own database's.
    std::vector<NamedObject> runs;
    std::vector<NamedObject> reads;
    if (!PlaceObjects(&database, view.viewRuns, false, runs) ||
        !PlaceObjects(&database, OwnFunctionsCalled(definition->text, definitionReading_), false, runs) ||
        !PlaceObjects(&database, view.viewSources, true, reads))
        return false;
    // Its query runs with its definer's rights.
    ++definerDepth_;
    bool inside = true;
    for (const NamedObject& run : runs)
        inside = inside && IsChosen(run, chosen) &&
                 (run.kind != OBJECT_KIND_FUNCTION || FunctionStaysInside(run.database, run.name, chosen));
    --definerDepth_;
    if (!inside) return false;
    for (const NamedObject& read : reads)
        if (!IsChosen(read, chosen) || !UseStaysInside(read.database, read.name, chosen, depth + 1, tables))
            return false;
    return true;
}

bool RestoreChoice::TableStaysInside(const std::string& database, const std::string& definition, const Chosen& chosen,
                                     int depth) {
    // The reading of the statement that made it: an engine not known to keep rows in the
    // table's own files, CONNECTION, DATA or INDEX DIRECTORY reach past every object.
    const StatementReach table = ReadStatementReach(definition, definitionReading_);
    if (table.kind != StatementReach::Kind::Objects || !table.reads.empty() || table.objects.empty()) return false;
    std::vector<NamedObject> reached;
    std::vector<NamedObject> parents;
    if (!PlaceObjects(&database, table.objects, false, reached) ||
        !PlaceObjects(&database, table.references, true, parents))
        return false;
    // The first is the table itself; the others are the tables of a MERGE table, whose rows
    // its rows are, and the sequences its defaults move: each must be chosen.
    for (std::size_t at = 1; at < reached.size(); ++at) {
        const NamedObject& object = reached[at];
        if (!IsChosen(object, chosen) || !UseStaysInside(object.database, object.name, chosen, depth + 1)) return false;
    }
    for (const NamedObject& parent : parents)
        if (!SameServerName(parent.database, database, NameKind::Database, server_.names) && !IsChosen(parent, chosen))
            return false;
    return true;
}

bool RestoreChoice::Uses(ViewUse use, const Chosen& chosen) {
    const bool inside = UseStaysInside(use, chosen);
    uses_.push_back(std::move(use));
    return inside;
}

bool RestoreChoice::UseStaysInside(const ViewUse& use, const Chosen& chosen) {
    if (use.call) return FunctionStaysInside(use.database, use.name, chosen);
    std::vector<TableName> tables;
    if (!UseStaysInside(use.database, use.name, chosen, 0, use.changes ? &tables : nullptr)) return false;
    return use.changes == 0 || WritesStayInside(tables, use, chosen);
}

void RestoreChoice::Forget() {
    definitionCache_.clear();
    triggerCache_.clear();
    functionCache_.clear();
    childrenCache_.clear();
    judged_.clear();
}

std::optional<RestoreChoice::TargetDefinition> RestoreChoice::DefinitionAt(const std::string& database,
                                                                           const std::string& name) {
    auto key = std::make_pair(database, name);
    const auto found = definitionCache_.find(key);
    if (found != definitionCache_.end()) return found->second;
    std::optional<TargetDefinition> definition = definitions_(database, name);
    // What could not be told may be told once the lock or the wait that hid it is over.
    if (definition) definitionCache_.emplace(std::move(key), *definition);
    return definition;
}

Verdict RestoreChoice::JudgeXa(const StatementReach& reach) {
    if (reach.xa == StatementReach::Xa::Start) {
        // Its own only once the destination has started it: an identifier that exists is
        // another session's.
        pending_.xa = reach.xa;
        pending_.xid = reach.xid;
        return Verdict::Run;
    }
    // Ending a transaction the file did not start would end another session's prepared one.
    if (!xids_.count(reach.xid)) return Verdict::Outside;
    pending_.xa = reach.xa;
    pending_.xid = reach.xid;
    return Verdict::Run;
}

void RestoreChoice::Ran(unsigned error) {
    const Pending done = std::exchange(pending_, {});
    // What was asked while it was judged may no longer hold.
    if (done.redefines) Forget();
    // A transaction the server does not hold (any more) is no longer the file's.
    if (done.xa == StatementReach::Xa::Finish && (error == 0 || error == ER_XAER_NOTA)) xids_.erase(done.xid);
    if (error != 0) return;
    if (done.xa == StatementReach::Xa::Start) xids_.insert(done.xid);
    if (!done.prepared.empty()) prepared_[done.prepared] = {Verdict::Run, done.uses};
}

Verdict RestoreChoice::JudgeBinlog(const StatementReach& reach, const Chosen& chosen, const VariableValue& value) {
    const std::optional<std::string> text = SourceText(reach, value);
    if (!text) return Verdict::Outside;
    const auto tables = binlog_ ? binlog_(*text) : ownBinlog_.TableRows(*text);
    if (!tables) return Verdict::Outside;
    // The format description alone changes no table.
    if (tables->empty()) return Verdict::Run;
    std::vector<NamedObject> objects;
    for (const BinlogTableRows& table : *tables)
        objects.push_back({table.Name.Table, table.Name.Database, OBJECT_KIND_TABLE});
    const Verdict verdict = JudgeObjects(objects, chosen);
    if (verdict != Verdict::Run) return verdict;
    for (const BinlogTableRows& table : *tables) {
        ViewUse use{table.Name.Database, table.Name.Table};
        use.changes = (table.Adds ? kRowsAdded : 0u) | (table.Updates ? kRowsUpdated : 0u) |
                      (table.Deletes ? kRowsDeleted : 0u);
        use.rowEvents = true;
        use.checkedChanges = (table.CheckedUpdates ? kRowsUpdated : 0u) | (table.CheckedDeletes ? kRowsDeleted : 0u);
        if (!Uses(std::move(use), chosen)) return Verdict::Outside;
    }
    return Verdict::Run;
}

Verdict RestoreChoice::JudgePrepare(CSqlScriptParser& parser, const StatementReach& reach, const Chosen& chosen,
                                    const VariableValue& value) {
    const std::optional<std::string> text = SourceText(reach, value);
    const Verdict verdict = text ? Judge(parser, *text, chosen, value, true) : Verdict::Outside;
    // A statement prepared earlier under the same name stays on the server when this PREPARE
    // does not run, and what a failed one leaves is not known: EXECUTE runs only what the
    // destination has prepared from an allowed text.
    prepared_[reach.prepared] = {verdict == Verdict::Run ? Verdict::Outside : verdict, {}};
    if (verdict == Verdict::Run) {
        pending_.prepared = reach.prepared;
        pending_.uses = uses_;
    }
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
