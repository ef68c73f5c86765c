/*
 * Reads in one query the session settings that shape how definitions are shown, checks the
 * character-set names in them, and builds the SET statements that switch to fixed settings and
 * back. FixedShowing reads on construction and sends the fixing statement only when the read
 * settings differ from the fixed ones. PutBack, or the destructor, sends the restoring statement
 * only when that change was made.
 */
#include "engine/files/ShownSettings.h"

#include <mysql.h>

#include "engine/connection/MySQLResult.h"
#include "engine/connection/SqlQuoting.h"
#include "engine/dump/MySQLEngine.h"

namespace tw {
namespace {

constexpr char kUtc[] = "+00:00";

}  // namespace

std::optional<ShownSettings> ShownSettings::Read(CMySQLEngine& engine) {
    MYSQL* handle = engine.GetHandle();
    // Read as bytes: a character_set_results of the file (utf16, say) converts every text
    // answer, these too.
    if (!handle ||
        engine.GetDumpSession().ExecuteQuery("SELECT CAST(@@SESSION.sql_mode AS BINARY), "
                                             "CAST(IF(@@SESSION.sql_quote_show_create, '1', '0') AS BINARY), "
                                             "CAST(@@SESSION.character_set_client AS BINARY), "
                                             "CAST(@@SESSION.collation_connection AS BINARY), "
                                             "CAST(@@SESSION.character_set_results AS BINARY), "
                                             "CAST(@@SESSION.time_zone AS BINARY)") != 0)
        return std::nullopt;
    const MySqlResult rows(mysql_store_result(handle));
    MYSQL_ROW row = rows ? mysql_fetch_row(rows.get()) : nullptr;
    // Only character_set_results may come back NULL; any other NULL, or a row of another width,
    // gives nothing.
    if (!row || mysql_num_fields(rows.get()) != 6 || !row[0] || !row[1] || !row[2] || !row[3] || !row[5])
        return std::nullopt;
    const unsigned long* lengths = mysql_fetch_lengths(rows.get());
    ShownSettings settings;
    settings.sqlMode.assign(row[0], lengths[0]);
    settings.quoteShowCreate.assign(row[1], lengths[1]);
    settings.client.assign(row[2], lengths[2]);
    settings.collation.assign(row[3], lengths[3]);
    if (row[4]) settings.results = std::string(row[4], lengths[4]);
    settings.timeZone.assign(row[5], lengths[5]);
    // These names are put between plain quotes in the SET statements, so a name IsCharsetName
    // rejects ends the read here.
    if (!IsCharsetName(settings.client) || !IsCharsetName(settings.collation) ||
        (settings.results && !IsCharsetName(*settings.results)))
        return std::nullopt;
    return settings;
}

bool ShownSettings::Fixed() const {
    // A NULL character_set_results never equals the client's set, so such a session is never taken
    // as fixed.
    return sqlMode.empty() && quoteShowCreate == "1" && results == client && timeZone == kUtc;
}

std::string ShownSettings::FixingStatement(bool withClient) const {
    // sql_mode as a number: under EMPTY_STRING_IS_NULL an empty literal would be NULL.
    std::string set = "SET SESSION sql_mode = 0, sql_quote_show_create = 1, time_zone = '" + std::string(kUtc) + "'";
    if (withClient) set += ", character_set_client = '" + client + "', collation_connection = '" + collation + "'";
    // The answers come back in the client's character set, the bytes the file names objects with.
    return set + ", character_set_results = '" + client + "'";
}

std::string ShownSettings::RestoringStatement() const {
    // Any sql_quote_show_create other than "1" goes back as 0, and a NULL character_set_results as
    // an unquoted NULL.
    return "SET SESSION sql_mode = " + QuoteStringLiteral(sqlMode) +
           ", sql_quote_show_create = " + (quoteShowCreate == "1" ? "1" : "0") +
           ", character_set_results = " + (results ? "'" + *results + "'" : std::string("NULL")) +
           ", time_zone = " + QuoteStringLiteral(timeZone);
}

FixedShowing::FixedShowing(CMySQLEngine& engine) : engine_(engine), saved_(ShownSettings::Read(engine)) {
    // An unreadable session is left untouched and Ready stays false.
    if (!saved_) return;
    if (saved_->Fixed()) {
        ready_ = true;
        return;
    }
    // A SET that fails sets none of its variables.
    ready_ = changed_ = engine_.GetDumpSession().ExecuteQuery(saved_->FixingStatement(false)) == 0;
}

FixedShowing::~FixedShowing() { PutBack(); }

bool FixedShowing::PutBack() {
    if (!changed_) return true;
    // Clearing changed_ first means a second call, or the destructor after an explicit call, sends
    // nothing.
    changed_ = false;
    ready_ = false;
    return engine_.GetDumpSession().ExecuteQuery(saved_->RestoringStatement()) == 0;
}

}  // namespace tw
