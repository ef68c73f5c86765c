// Triggers, stored functions, stored procedures and events of a database into the dump of a
// session, each restored under the session context it was created in.
#pragma once

#include <string>

class CMySQLDumpSession;

namespace tw {

class StoredProgramDumper {
public:
    explicit StoredProgramDumper(CMySQLDumpSession& session) : session_(session) {}

    // Each: 0 written or left out after a failure let through, 1 a failure ended it, 2 the
    // receiver stopped. `newDatabase` (empty: none) is the name a renamed database is written
    // under, which a trigger's body names.
    int DumpTrigger(const std::string& newDatabase, const std::string& database, const std::string& trigger);
    // The trigger rebuilt from SHOW TRIGGERS, for a server without SHOW CREATE TRIGGER.
    int DumpTriggerFromList(const std::string& newDatabase, const std::string& database, const std::string& trigger);
    int DumpFunction(const std::string& database, const std::string& function);
    int DumpProcedure(const std::string& database, const std::string& procedure);
    int DumpEvent(const std::string& database, const std::string& event);

private:
    CMySQLDumpSession& session_;
};

}  // namespace tw
