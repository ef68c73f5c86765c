// What the destination's own objects do when a statement of the file runs: the triggers of the
// tables whose rows it writes, the stored functions it calls, and the tables its changes reach
// through foreign keys (see RestoreChoice).
#include <utility>

#include "core/text/NoCase.h"
#include "engine/script/BodyReach.h"
#include "engine/script/RestoreChoice.h"

namespace tw {
namespace {

// Bodies of the destination's objects that use others (a trigger's writes fire more triggers,
// functions call functions) deeper than this are not followed, nor tables along foreign keys.
constexpr int kObjectDepth = 16;
constexpr std::size_t kCascadeDepth = 64;

// A row of a table the catalogue's condition took without case (its columns compare so) for
// the name asked, which the server tells apart from it: not the one asked for. Any other row
// stays, one whose bytes the reading cannot compare too.
bool OtherCaseOf(const std::string& shown, const std::string& asked, NameKind kind, NameCase names) {
    return !SameServerName(shown, asked, kind, names) && EqualsNoCaseNarrow(shown, asked);
}

std::string ObjectKey(char kind, const std::string& database, const std::string& name) {
    return std::string(1, kind) + database + '\x1f' + name;
}

// Puts back the reading of the statement being judged once a body read otherwise is done.
class ReadingScope {
public:
    ReadingScope(SqlReading& reading, const SqlReading& body) : reading_(reading), saved_(reading) { reading = body; }
    ReadingScope(const ReadingScope&) = delete;
    ReadingScope& operator=(const ReadingScope&) = delete;
    ~ReadingScope() { reading_ = saved_; }

private:
    SqlReading& reading_;
    const SqlReading saved_;
};

}  // namespace

bool RestoreChoice::WritesStayInside(const std::vector<TableName>& tables, const ViewUse& use, const Chosen& chosen) {
    const unsigned fires = use.rowEvents && !RowEventsFireTriggers() ? 0 : use.changes;
    if (fires) {
        // Row events apply with the checks of foreign keys their own flags set, whatever the
        // session's: so do the triggers they fire.
        const bool eventBodies = std::exchange(rowEventBodies_, rowEventBodies_ || use.rowEvents);
        bool inside = true;
        for (const TableName& table : tables) {
            inside = TriggersStayInside(table, fires, chosen);
            if (!inside) break;
        }
        rowEventBodies_ = eventBodies;
        if (!inside) return false;
    }
    // A body the file makes does not run as it is made: where it runs during the restore (a
    // trigger fires, a function is called) it is judged again as the destination's own, with
    // the session's checks as they stand then.
    if (creating_) return true;
    // Checked once the triggers are: one of them may turn the checks on.
    const unsigned checked = use.rowEvents ? use.checkedChanges : (ForeignKeyChecksMayBeOn() ? use.changes : 0);
    const unsigned cascades = checked & (kRowsUpdated | kRowsDeleted);
    if (cascades)
        for (const TableName& table : tables) {
            std::set<std::pair<std::string, unsigned>> seen;
            if (table.referable && !CascadesStayInside(table, cascades, chosen, seen)) return false;
        }
    return true;
}

bool RestoreChoice::TriggersStayInside(const TableName& table, unsigned changes, const Chosen& chosen) {
    if (!objects_.triggers) return true;
    auto key = std::make_pair(table.database, table.name);
    auto found = triggerCache_.find(key);
    if (found == triggerCache_.end()) {
        TargetAnswer<std::vector<TargetTrigger>> answer = objects_.triggers(table.database, table.name);
        if (!answer.shown) {
            Blame({Reason::Kind::TriggersUnknown, {}, {}, table.database, table.name, answer.failure});
            return false;
        }
        found = triggerCache_.emplace(std::move(key), std::move(*answer.shown)).first;
    }
    // Copied: judging a body may forget nothing, but fills the cache it lies in.
    const std::vector<TargetTrigger> triggers = found->second;
    for (const TargetTrigger& trigger : triggers) {
        if ((trigger.events & changes) == 0 || OtherCaseOf(trigger.table, table.name, NameKind::Table, server_.names))
            continue;
        // A trigger lives in the database of its table.
        const bool inside = Judged(ObjectKey('T', table.database, trigger.name), [&] {
            return TargetBodyStaysInside(table.database, trigger.statement, trigger.sqlMode, chosen);
        });
        if (!inside) {
            Blame({Reason::Kind::Trigger, table.database, trigger.name, table.database, table.name, {}});
            return false;
        }
    }
    return true;
}

bool RestoreChoice::FunctionStaysInside(const std::string& database, const std::string& name, const Chosen& chosen) {
    if (!objects_.function) return true;
    auto key = std::make_pair(database, name);
    auto found = functionCache_.find(key);
    if (found == functionCache_.end()) {
        TargetAnswer<TargetFunction> answer = objects_.function(database, name);
        if (!answer.shown) {
            Blame({Reason::Kind::FunctionUnknown, database, name, {}, {}, answer.failure});
            return false;
        }
        found = functionCache_.emplace(std::move(key), std::move(answer)).first;
    }
    const TargetAnswer<TargetFunction> answer = found->second;
    const TargetFunction& function = *answer.shown;
    if (!function.exists) {
        // The call fails: nothing runs. But the server also says so of a function this login
        // may not see, which a definition of the destination runs with its definer's rights.
        if (definerDepth_ == 0) return true;
        Blame({Reason::Kind::FunctionUnknown, database, name, {}, {}, answer.failure});
        return false;
    }
    const bool inside = Judged(ObjectKey('F', database, name), [&] {
        return TargetBodyStaysInside(database, function.statement, function.sqlMode, chosen);
    });
    if (!inside) Blame({Reason::Kind::Function, database, name, {}, {}, {}});
    return inside;
}

bool RestoreChoice::CascadesStayInside(const TableName& table, unsigned changes, const Chosen& chosen,
                                       std::set<std::pair<std::string, unsigned>>& seen) {
    if (!objects_.children) return true;
    // A table reached again changes no other table than it did the first time.
    if (!seen.emplace(ObjectKey('C', table.database, table.name), changes).second) return true;
    if (seen.size() > kCascadeDepth) {
        ++cutShort_;
        return false;
    }
    auto key = std::make_pair(table.database, table.name);
    auto found = childrenCache_.find(key);
    if (found == childrenCache_.end()) {
        TargetAnswer<std::vector<TargetChild>> answer = objects_.children(table.database, table.name);
        if (!answer.shown) {
            Blame({Reason::Kind::ChildrenUnknown, {}, {}, table.database, table.name, answer.failure});
            return false;
        }
        found = childrenCache_.emplace(std::move(key), std::move(*answer.shown)).first;
    }
    const std::vector<TargetChild> children = found->second;
    for (const TargetChild& child : children) {
        if (OtherCaseOf(child.parentDatabase, table.database, NameKind::Database, server_.names) ||
            OtherCaseOf(child.parentTable, table.name, NameKind::Table, server_.names))
            continue;
        const unsigned undergoes = ((changes & kRowsDeleted) ? child.onDelete : 0u) |
                                   ((changes & kRowsUpdated) ? child.onUpdate : 0u);
        if (undergoes == 0) continue;
        if (!chosen(child.table, child.database, OBJECT_KIND_TABLE)) {
            Blame({Reason::Kind::Child, child.database, child.table, table.database, table.name, {}});
            return false;
        }
        if (!CascadesStayInside({child.database, child.table}, undergoes, chosen, seen)) return false;
    }
    return true;
}

bool RestoreChoice::TargetBodyStaysInside(const std::string& database, const std::string& statement,
                                          const std::string& sqlMode, const Chosen& chosen) {
    const SqlReading reading = ReadingOfSession(sqlMode, characterSet_, server_);
    const BodyReach body = ReadBodyReach(statement, reading);
    if (!body.readable) return false;
    const ReadingScope scope(reading_, reading);
    const bool wasInBody = std::exchange(inBody_, true);
    ++definerDepth_;
    bool inside = true;
    for (const std::string& text : body.statements)
        inside = inside && BodyStatementStaysInside(&database, text, chosen);
    --definerDepth_;
    inBody_ = wasInBody;
    return inside;
}

bool RestoreChoice::Judged(const std::string& key, const std::function<bool()>& judge) {
    // Whether the absence of a function shows depends on who calls it.
    const std::string kept = key + (definerDepth_ > 0 ? "\x1f" "definer" : "\x1f" "caller");
    if (const auto found = judged_.find(kept); found != judged_.end()) {
        if (!found->second.inside) Blame(found->second.why);
        return found->second.inside;
    }
    // A body that uses itself, through others too, or uses too deep, is not followed.
    if (judging_.count(key) || judging_.size() >= kObjectDepth) {
        ++cutShort_;
        return false;
    }
    const int cut = cutShort_;
    const Reason before = std::exchange(why_, {});
    judging_.insert(key);
    const bool inside = judge();
    judging_.erase(key);
    if (cutShort_ == cut) judged_[kept] = {inside, why_};
    const Reason found = std::exchange(why_, before);
    if (!inside) Blame(found);
    return inside;
}

bool RestoreChoice::RowEventsFireTriggers() {
    if (!objects_.rowEventsFireTriggers) return true;
    if (!rowEventsFireTriggers_) rowEventsFireTriggers_ = objects_.rowEventsFireTriggers();
    return *rowEventsFireTriggers_;
}

void RestoreChoice::Blame(Reason reason) {
    using Kind = Reason::Kind;
    const bool told = why_.kind == Kind::TriggersUnknown || why_.kind == Kind::FunctionUnknown ||
                      why_.kind == Kind::ChildrenUnknown;
    if (reason.kind != Kind::None && !told) why_ = std::move(reason);
}

}  // namespace tw
