#include "engine/script/RestoreChoice.h"

#include <vector>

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

// The objects of a statement's reach, with unqualified names placed in the current database.
// False when one cannot be placed.
bool PlaceObjects(const CSqlScriptParser& parser, const std::vector<ReachedObject>& reached, bool read,
                  std::vector<NamedObject>& objects) {
    const std::string* current = parser.CurrentDatabaseName();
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

std::string LowerAscii(std::string text) {
    for (char& c : text)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return text;
}

// Names of tables are compared without case, so that no spelling of a name escapes.
std::pair<std::string, std::string> ViewKey(const NamedObject& view) {
    return {LowerAscii(view.database), LowerAscii(view.name)};
}

}  // namespace

void RestoreChoice::Follow(const SqlReading& server, SessionState session, BinlogTables binlog,
                           NoBackslashEscapes statusFlag) {
    server_ = server;
    session_ = std::move(session);
    binlog_ = std::move(binlog);
    statusFlag_ = std::move(statusFlag);
}

Verdict RestoreChoice::Decide(CSqlScriptParser& parser, std::string_view statement, const Chosen& chosen,
                              const VariableValue& value) {
    if (statusFlag_ && statusFlag_() == reading_.backslashEscapes) stale_ = true;
    if (stale_ && session_) {
        // The statements before this one have run: the session is as they left it.
        if (const std::optional<Session> session = session_())
            reading_ = ReadingOfSession(session->sqlMode, session->characterSet, server_);
        stale_ = false;
    }
    return Judge(parser, statement, chosen, value, false);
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
            // What it ran may have been a SET.
            stale_ = stale_ || found->second == Verdict::Run;
            return found->second;
        }
        case Kind::Deallocate:
            prepared_.erase(reach.prepared);
            return Verdict::Run;
        case Kind::Binlog:
            return JudgeBinlog(reach, chosen, value);
        default:
            return JudgeReach(parser, reach, chosen, statement);
    }
}

Verdict RestoreChoice::JudgeReach(const CSqlScriptParser& parser, const StatementReach& reach, const Chosen& chosen,
                                  std::string_view statement) {
    // The reach names every object of a list, a join or a rename, and knows the aliases of a
    // multi-table DELETE and names in double quotes, where the classifier takes the first word.
    std::vector<NamedObject> objects;
    if (!PlaceObjects(parser, reach.objects, false, objects) || !PlaceObjects(parser, reach.reads, true, objects))
        return Verdict::Outside;
    // A database dropped or replaced takes its unchosen tables with it, and the target's tables
    // that no backup holds.
    if (DatabaseRemovedBy(statement))
        for (NamedObject& object : objects)
            if (object.kind == SQL_KIND_DATABASE) object.kind = kWholeDatabase;
    const Verdict verdict = JudgeObjects(objects, chosen);
    if (verdict != Verdict::Run) return verdict;
    // A view the file made over objects not chosen writes to them, whatever it is called.
    for (const NamedObject& object : objects)
        if ((reach.writesRows || object.read) && viewsOverOthers_.count(ViewKey(object))) return Verdict::Outside;
    if (reach.viewDefinition) {
        std::vector<NamedObject> sources;
        bool over = !PlaceObjects(parser, reach.viewSources, true, sources);
        for (const NamedObject& source : sources)
            over = over || !IsChosen(source, chosen) || viewsOverOthers_.count(ViewKey(source));
        if (over)
            viewsOverOthers_.insert(ViewKey(objects.front()));
        else
            viewsOverOthers_.erase(ViewKey(objects.front()));
    } else if (reach.renamesPairs) {
        // A view made over others keeps what it is over under its new name.
        for (std::size_t at = 0; at + 1 < objects.size(); at += 2)
            if (viewsOverOthers_.erase(ViewKey(objects[at]))) viewsOverOthers_.insert(ViewKey(objects[at + 1]));
    } else if (!reach.writesRows) {
        // Dropped or made anew: no longer the view that was made over others.
        for (const NamedObject& object : objects)
            if (!object.read) viewsOverOthers_.erase(ViewKey(object));
    }
    return Verdict::Run;
}

Verdict RestoreChoice::JudgeXa(const StatementReach& reach) {
    if (reach.xa == StatementReach::Xa::Start) {
        xids_.insert(reach.xid);
        return Verdict::Run;
    }
    // Ending a transaction the file did not start would end another session's prepared one.
    return xids_.erase(reach.xid) ? Verdict::Run : Verdict::Outside;
}

Verdict RestoreChoice::JudgeBinlog(const StatementReach& reach, const Chosen& chosen, const VariableValue& value) {
    const std::optional<std::string> text = SourceText(reach, value);
    if (!text) return Verdict::Outside;
    const auto tables = binlog_ ? binlog_(*text) : ownBinlog_.Tables(*text);
    if (!tables) return Verdict::Outside;
    // The format description alone changes no table.
    if (tables->empty()) return Verdict::Run;
    std::vector<NamedObject> objects;
    for (const BinlogTableName& table : *tables) objects.push_back({table.Table, table.Database, OBJECT_KIND_TABLE});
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
