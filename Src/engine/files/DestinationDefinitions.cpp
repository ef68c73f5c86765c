#include "engine/files/DestinationDefinitions.h"

#include <mysql.h>
#include <mysqld_error.h>

#include <utility>

#include "engine/connection/LostConnection.h"
#include "engine/connection/MySQLResult.h"
#include "engine/connection/SqlQuoting.h"
#include "engine/dump/MySQLEngine.h"
#include "engine/files/ShownSettings.h"

namespace tw {
namespace {

using Definition = RestoreChoice::TargetDefinition;

// What one session made of the question.
enum class Answer { Shown, Missing, Unknown };

Answer ShowCreate(CMySQLEngine& engine, const std::string& database, const std::string& name, Definition& definition) {
    MYSQL* handle = engine.GetHandle();
    if (engine.GetDumpSession().ExecuteQuery("SHOW CREATE TABLE " + QuoteIdentifier(database) + "." +
                                             QuoteIdentifier(name)) != 0) {
        const unsigned error = mysql_errno(handle);
        return error == ER_NO_SUCH_TABLE || error == ER_BAD_DB_ERROR ? Answer::Missing : Answer::Unknown;
    }
    const MySqlResult rows(mysql_use_result(handle));
    MYSQL_ROW row = rows ? mysql_fetch_row(rows.get()) : nullptr;
    if (!row || !row[1]) return Answer::Unknown;
    // A view is shown with its character sets beside its statement, a table without.
    const unsigned fields = mysql_num_fields(rows.get());
    if (fields != 2 && fields != 4) return Answer::Unknown;
    definition.kind = fields == 4 ? Definition::Kind::View : Definition::Kind::Table;
    definition.text.assign(row[1], mysql_fetch_lengths(rows.get())[1]);
    return Answer::Shown;
}

// The server's reason for the last failure on the session, as the log shows it.
std::string FailureText(MYSQL* handle) {
    return "Error NO. " + std::to_string(mysql_errno(handle)) + " \"" + mysql_error(handle) + "\"";
}

// The first warning of the session's last statement, as the log shows it.
std::string FirstWarning(CMySQLEngine& engine) {
    MYSQL* handle = engine.GetHandle();
    const unsigned count = mysql_warning_count(handle);
    if (engine.GetDumpSession().ExecuteQuery("SHOW WARNINGS LIMIT 1") == 0) {
        const MySqlResult rows(mysql_store_result(handle));
        MYSQL_ROW row = rows ? mysql_fetch_row(rows.get()) : nullptr;
        if (row && mysql_num_fields(rows.get()) == 3 && row[1] && row[2])
            return std::string(row[0] ? row[0] : "Warning") + " NO. " + row[1] + " \"" + row[2] + "\"";
    }
    return std::to_string(count) + " warning(s)";
}

using Reply = DestinationDefinitions::Reply;

// One session's answer to `query`, read whole.
Reply QuerySession(CMySQLEngine& engine, std::string_view query, std::initializer_list<unsigned> missing) {
    MYSQL* handle = engine.GetHandle();
    Reply reply;
    if (engine.GetDumpSession().ExecuteQuery(query) != 0) {
        const unsigned error = mysql_errno(handle);
        reply.failure = FailureText(handle);
        for (const unsigned number : missing)
            if (error == number) reply.kind = Reply::Kind::Missing;
        return reply;
    }
    {
        const MySqlResult rows(mysql_store_result(handle));
        if (!rows) {
            reply.failure = mysql_errno(handle) != 0 ? FailureText(handle) : "no rows";
            return reply;
        }
        const unsigned fields = mysql_num_fields(rows.get());
        while (MYSQL_ROW row = mysql_fetch_row(rows.get())) {
            const unsigned long* lengths = mysql_fetch_lengths(rows.get());
            std::vector<std::optional<std::string>>& values = reply.rows.emplace_back();
            for (unsigned at = 0; at < fields; ++at)
                values.push_back(row[at] ? std::optional<std::string>(std::string(row[at], lengths[at])) : std::nullopt);
        }
        if (mysql_errno(handle) != 0) {
            reply.failure = FailureText(handle);
            reply.rows.clear();
            return reply;
        }
    }
    // What the catalogue could not read (a table it could not open, a definition being
    // changed) it leaves out with a warning.
    if (mysql_warning_count(handle) != 0) {
        reply.failure = FirstWarning(engine);
        reply.rows.clear();
        return reply;
    }
    reply.kind = Reply::Kind::Shown;
    return reply;
}

// The own session's answer, under the fixed settings; nothing shown when they cannot be set.
Answer ShowCreateOwn(CMySQLEngine& engine, const std::string& database, const std::string& name,
                     Definition& definition) {
    FixedShowing fixed(engine);
    if (!fixed.Ready()) return Answer::Unknown;
    const Answer answer = ShowCreate(engine, database, name, definition);
    return fixed.PutBack() ? answer : Answer::Unknown;
}

Reply QueryOwn(CMySQLEngine& engine, std::string_view query, std::initializer_list<unsigned> missing) {
    const auto unknown = [&engine] {
        Reply reply;
        reply.failure = FailureText(engine.GetHandle());
        return reply;
    };
    FixedShowing fixed(engine);
    if (!fixed.Ready()) return unknown();
    Reply reply = QuerySession(engine, query, missing);
    return fixed.PutBack() ? reply : unknown();
}

}  // namespace

DestinationDefinitions::DestinationDefinitions(CMySQLEngine& engine) : engine_(engine) {}

DestinationDefinitions::~DestinationDefinitions() = default;

std::optional<Definition> DestinationDefinitions::Ask(const std::string& database, const std::string& name) {
    Definition definition;
    if (ShowCreateOwn(engine_, database, name, definition) == Answer::Shown) return definition;
    // A second session that was lost meanwhile (the server ends idle ones) is opened again once.
    for (int attempt = 0; attempt < 2; ++attempt) {
        CMySQLEngine* second = Second();
        if (!second || !MirrorSettings(*second)) return std::nullopt;
        switch (ShowCreate(*second, database, name, definition)) {
            case Answer::Shown:
                return definition;
            case Answer::Missing:
                return Definition{};
            case Answer::Unknown:
                if (!IsLostConnection(mysql_errno(second->GetHandle()))) return std::nullopt;
                second_.reset();
                mirrored_.clear();
                break;
        }
    }
    return std::nullopt;
}

std::string DestinationDefinitions::TakeConnectFailure() { return std::exchange(connectFailure_, {}); }

Reply DestinationDefinitions::Query(std::string_view query, std::initializer_list<unsigned> missing) {
    Reply reply = QueryOwn(engine_, query, missing);
    if (reply.kind != Reply::Kind::Unknown) return reply;
    // A second session that was lost meanwhile (the server ends idle ones) is opened again once.
    for (int attempt = 0; attempt < 2; ++attempt) {
        CMySQLEngine* second = Second();
        if (!second) return reply;
        if (!MirrorSettings(*second)) {
            reply.failure = FailureText(second->GetHandle());
            return reply;
        }
        reply = QuerySession(*second, query, missing);
        if (reply.kind != Reply::Kind::Unknown || !IsLostConnection(mysql_errno(second->GetHandle()))) return reply;
        second_.reset();
        mirrored_.clear();
    }
    return reply;
}

CMySQLEngine* DestinationDefinitions::Second() {
    if (second_) return second_.get();
    if (secondRefused_) return nullptr;
    auto second = std::make_unique<CMySQLEngine>();
    // A question waits this long at most for a lock that the restore's own session holds, and
    // then tells nothing.
    if (second->ConnectLike(engine_) != 0 ||
        second->GetDumpSession().ExecuteQuery("SET SESSION lock_wait_timeout = 5") != 0) {
        MYSQL* handle = second->GetHandle();
        secondRefused_ = true;
        connectFailure_ = FailureText(handle);
        return nullptr;
    }
    second_ = std::move(second);
    return second_.get();
}

bool DestinationDefinitions::MirrorSettings(CMySQLEngine& second) {
    const std::optional<ShownSettings> own = ShownSettings::Read(engine_);
    if (!own) return false;
    std::string set = own->FixingStatement(true);
    if (set == mirrored_) return true;
    mirrored_.clear();
    if (second.GetDumpSession().ExecuteQuery(set) != 0) return false;
    mirrored_ = std::move(set);
    return true;
}

}  // namespace tw
