#include "engine/files/LogStatementJudge.h"

#include <string_view>
#include <vector>

#include "engine/connection/SqlQuoting.h"
#include "engine/files/ReceiverHelpers.h"
#include "engine/script/SqlScriptParser.h"
#include "engine/script/StatementReach.h"

namespace tw {
namespace {

// An object of a statement placed in its database.
struct Placed {
    std::string database;  // empty: the statement gives it none and ran without a default one
    std::string name;
    ChoiceAnswer chosen = ChoiceAnswer::No;
};

Placed Place(const ReachedObject& object, const std::string* defaultDatabase, ChosenNames& chosen) {
    Placed placed;
    if (object.kind == SQL_KIND_DATABASE) {
        // An empty name is the current database (ALTER DATABASE without one).
        placed.database = object.name.name.empty() && defaultDatabase ? *defaultDatabase : object.name.name;
        placed.name = placed.database;
    } else {
        placed.database = object.name.qualified ? object.name.database : defaultDatabase ? *defaultDatabase : "";
        placed.name = object.name.name;
    }
    // The server could not place such a name either: the statement failed there and changed nothing.
    if (!placed.database.empty()) placed.chosen = chosen.Object(placed.name, placed.database, object.kind);
    return placed;
}

std::string Named(const Placed& object) {
    if (object.database == object.name) return QuoteIdentifier(object.name);
    return QuoteIdentifier(object.database) + "." + QuoteIdentifier(object.name);
}

LogJudgement EndChain(const std::string& statement, const std::string& why) {
    // The head of the statement is enough to find it in the log; no password goes further.
    constexpr std::size_t kHead = 200;
    std::string head = MaskQuotedPasswords(std::string_view(statement).substr(0, kHead));
    while (!head.empty() && (head.back() == '\n' || head.back() == '\r')) head.pop_back();
    if (statement.size() > kHead) head += "...";
    return {LogVerdict::EndChain, "the statement \"" + head + "\" " + why +
                                      ": a restore of this backup chain could not repeat it, so the chain cannot go "
                                      "on past it"};
}

LogJudgement EndForeignSpelling(const std::string& statement, const std::string& name, const ChosenNames& chosen) {
    return EndChain(statement, "names " + QuoteIdentifier(name) + " in the character set " +
                                   chosen.StatementCharsetName() +
                                   ", which this backup cannot compare with the names the server keeps in its own");
}

// A name beyond ASCII that the statement spells in another character set than the server's:
// the chain cannot tell which object it is, and takes nothing less than was chosen.
// An object of a database the choice leaves out whole, or takes whole, is judged as ever.
const ReachedObject* SpelledInAnotherCharset(const StatementReach& reach, const std::string* defaultDatabase,
                                             ChosenNames& chosen) {
    for (const std::vector<ReachedObject>* list : {&reach.objects, &reach.reads})
        for (const ReachedObject& object : *list) {
            const bool databaseAsStored = !object.name.qualified || chosen.SpelledAsStored(object.name.database);
            if (chosen.SpelledAsStored(object.name.name) && databaseAsStored) continue;
            const std::string* database = object.name.qualified ? &object.name.database : defaultDatabase;
            // Where nothing of its database is chosen, or all of it, the name needs no comparing.
            if (databaseAsStored && database && (!chosen.MayChooseIn(*database) || chosen.TakesAllOf(*database)))
                continue;
            return &object;
        }
    return nullptr;
}

LogJudgement JudgeObjects(const StatementReach& reach, const std::string& statement, const std::string* defaultDatabase,
                          ChosenNames& chosen) {
    if (const ReachedObject* foreign = SpelledInAnotherCharset(reach, defaultDatabase, chosen))
        return EndForeignSpelling(statement, foreign->name.name, chosen);
    std::vector<Placed> changed, read;
    for (const ReachedObject& object : reach.objects)
        (object.call ? read : changed).push_back(Place(object, defaultDatabase, chosen));
    for (const ReachedObject& object : reach.reads) read.push_back(Place(object, defaultDatabase, chosen));
    for (const std::vector<Placed>* list : {&changed, &read})
        for (const Placed& object : *list)
            if (object.chosen == ChoiceAnswer::Unknown)
                return EndChain(statement, "names " + Named(object) +
                                               ", which the server could not be asked to compare with the names this "
                                               "backup takes");
    if (reach.renamesPairs) {
        for (std::size_t at = 0; at + 1 < changed.size(); at += 2) {
            const Placed& from = changed[at];
            const Placed& to = changed[at + 1];
            if (from.chosen == to.chosen) continue;
            const bool outward = from.chosen == ChoiceAnswer::Yes;
            return EndChain(
                statement, "renames " + Named(from) +
                               (outward ? ", which this backup takes, to " : ", which this backup does not take, to ") +
                               Named(to) + (outward ? ", which it does not" : ", which it takes"));
        }
    }
    const Placed* taken = nullptr;
    const Placed* other = nullptr;
    for (const Placed& object : changed) {
        if (object.chosen == ChoiceAnswer::Yes && !taken) taken = &object;
        if (object.chosen == ChoiceAnswer::No && !other) other = &object;
    }
    if (!taken) return {LogVerdict::LeaveOut, {}};
    if (other)
        return EndChain(statement, "changes " + Named(*taken) + ", which this backup takes, together with " +
                                       Named(*other) + ", which it does not");
    for (const Placed& object : read)
        if (object.chosen == ChoiceAnswer::No)
            return EndChain(statement,
                            "writes " + Named(*taken) + " from " + Named(object) + ", which this backup does not take");
    return {LogVerdict::Keep, {}};
}

// A statement the reader cannot follow to its objects, or one that reaches beyond every object
// (accounts, grants, the server's settings): by the object the classifier placed it in, else by
// its default database, and without one by the server's own database, where accounts live.
LogJudgement JudgeUnread(int kind, const std::string& objectName, const std::string& databaseName,
                         const std::string* defaultDatabase, ChosenNames& chosen) {
    ChoiceAnswer answer = ChoiceAnswer::No;
    if (!objectName.empty() && !databaseName.empty()) {
        answer = chosen.Object(objectName, databaseName, kind);
    } else {
        const std::string database = defaultDatabase ? *defaultDatabase : std::string("mysql");
        answer = chosen.Object(database, database, SQL_KIND_DATABASE);
    }
    return {answer == ChoiceAnswer::No ? LogVerdict::LeaveOut : LogVerdict::Keep, {}};
}

}  // namespace

LogJudgement JudgeLogStatement(CSqlScriptParser& parser, const std::string& statement,
                               const std::string* defaultDatabase, ChosenNames& chosen) {
    int kind = 0;
    std::string objectName;
    std::string databaseName;
    // Classified in any case, so that the parser follows USE and what the statements create.
    const int classified = parser.ClassifyStatement(kind, objectName, statement, databaseName);
    if (IsSessionStatement(statement)) return {LogVerdict::Keep, {}};
    const StatementReach reach = ReadStatementReach(statement, parser.Reading);
    switch (reach.kind) {
        case StatementReach::Kind::Session:
            return {LogVerdict::Keep, {}};
        case StatementReach::Kind::Objects:
            return JudgeObjects(reach, statement, defaultDatabase, chosen);
        default:
            if (classified != 0) objectName.clear();
            for (const std::string* name : {&objectName, &databaseName})
                if (!chosen.SpelledAsStored(*name)) return EndForeignSpelling(statement, *name, chosen);
            return JudgeUnread(kind, objectName, databaseName, defaultDatabase, chosen);
    }
}

}  // namespace tw
