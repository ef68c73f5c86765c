// What the destination of a restore of chosen objects holds under the names the file writes, as
// SHOW CREATE TABLE shows them. The restore's own session is asked first: a dump of the stock
// client locks a table and disables its keys, which hides the table from every other session,
// and a temporary table of the file is seen by this session alone. When it shows no definition
// (a LOCK TABLES of the file hides every name it does not hold: error 1100), a second session
// is asked, opened with the same login and given the same character sets and sql_mode, so that
// it reads the name's bytes and writes the definition as the first would. Only its "no such
// table" and "unknown database" mean that nothing is there; any other answer (a lock it waited
// for too long, a missing right, a lost connection) tells nothing. The second session closes
// with this object.
#pragma once

#include <memory>
#include <optional>
#include <string>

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

private:
    // The second session, opened at the first question it must answer; null when it cannot be.
    CMySQLEngine* Second();
    // Gives the second session the first one's sql_mode and character sets: false when they
    // cannot be read or set.
    bool MirrorSettings(CMySQLEngine& second);

    CMySQLEngine& engine_;
    std::unique_ptr<CMySQLEngine> second_;
    bool secondRefused_ = false;
    std::string connectFailure_;
    // The SET statement that gave the second session the settings it has.
    std::string mirrored_;
};

}  // namespace tw
