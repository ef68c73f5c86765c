// What the destination of a restore of chosen objects holds under the names the file writes, as
// SHOW CREATE TABLE shows them. The restore's own session is asked first: a dump of the stock
// client locks a table and disables its keys, which hides the table from every other session,
// and a temporary table of the file is seen by this session alone. When it shows no definition
// (a LOCK TABLES of the file hides every name it does not hold: error 1100), a second session
// is asked, opened with the same login and given the same client character set, so that it
// reads the name's bytes as the first would. Only its "no such table" and "unknown database"
// mean that nothing is there; any other answer (a lock it waited for too long, a missing right,
// a lost connection) tells nothing. The second session closes with this object.
//
// What the server shows depends on settings the file may set on the restore's session: a
// sql_mode with NO_TABLE_OPTIONS (MSSQL, POSTGRESQL, DB2, MAXDB and ORACLE set it) leaves out the
// engine, the tables of a MERGE table, the link of a FEDERATED table and its own folders;
// ANSI_QUOTES and sql_quote_show_create change how names are quoted; character_set_results the
// bytes of the answer; time_zone the defaults of TIMESTAMP columns. Every question is therefore
// answered under settings fixed here (ShownSettings): on the own session they are read, set for
// the question and put back exactly as they were; the second session holds them for good.
#pragma once

#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/script/RestoreChoice.h"

class CMySQLEngine;

namespace tw {

class DestinationDefinitions {
public:
    explicit DestinationDefinitions(CMySQLEngine& engine);
    ~DestinationDefinitions();
    DestinationDefinitions(const DestinationDefinitions&) = delete;
    DestinationDefinitions& operator=(const DestinationDefinitions&) = delete;

    // The definition of `database`.`name` (bytes as the session reads them); nothing when it
    // cannot be told.
    std::optional<RestoreChoice::TargetDefinition> Ask(const std::string& database, const std::string& name);
    // The server's reason why the second session could not be opened, once; empty otherwise.
    std::string TakeConnectFailure();

    // What the destination answered to a question about what it holds: its rows (a NULL as
    // nothing), that there is nothing of the kind asked (an error among `missing`), or that it
    // cannot be told (any other error, or a warning: what the catalogue could not read), with
    // the server's reason.
    struct Reply {
        enum class Kind { Shown, Missing, Unknown };
        Kind kind = Kind::Unknown;
        std::vector<std::vector<std::optional<std::string>>> rows;
        std::string failure;
    };
    // Asks `query` of the restore's own session and, when it tells nothing, of the second one,
    // as Ask does, under the fixed settings: no sql_mode, so its literals take backslash escapes;
    // the answer's text is in the session's client character set.
    Reply Query(std::string_view query, std::initializer_list<unsigned> missing = {});
    // The restore's own session.
    CMySQLEngine& Engine() { return engine_; }

private:
    // The second session, opened at the first question it must answer; null when it cannot be.
    CMySQLEngine* Second();
    // Gives the second session the fixed settings and the first one's client character set and
    // collation: false when they cannot be read or set.
    bool MirrorSettings(CMySQLEngine& second);

    CMySQLEngine& engine_;
    std::unique_ptr<CMySQLEngine> second_;
    bool secondRefused_ = false;
    std::string connectFailure_;
    // The SET statement that gave the second session the settings it has.
    std::string mirrored_;
};

}  // namespace tw
