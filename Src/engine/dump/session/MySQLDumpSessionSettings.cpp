// The session variables a dump changes: each is saved into a user variable, set for the
// dump, and put back from it at the end, on servers new enough to have it.
#include <mysql.h>

#include "engine/connection/SqlQuoting.h"
#include "engine/dump/session/MySQLCallBackBase.h"
#include "engine/dump/session/MySQLDumpSession.h"
#include "engine/dump/session/NamedRow.h"

namespace {

// Servers below 4.1 know no SET NAMES; their three character-set variables are set one by one.
constexpr int kFirstSetNamesVersion = 40100;

// One session variable the dump changes: the statement that copies it into a user variable, the
// statement that sets it for the dump, and the one that copies it back. FirstVersion is compared
// with the session's numeric ServerVersion, so 40103 means 4.1.3.
struct VariableSetting {
    int FirstVersion;
    const char* Save;
    const char* Set;
    bool CountBoth;  // false: only the result of `Set` counts
    int FailureCode;
    const char* FailureText;
    // Pointer to an int member of the session that ApplySetting sets to 1 once Save and Set have
    // been sent; RevertSetting sends Restore only when it is nonzero.
    int CMySQLDumpSession::*Saved;
    const char* Restore;
};

// Servers below 40103 skip this setting entirely, so TimeZoneSaved stays 0 and RestoreTimeZone
// later returns -1 without a query.
constexpr VariableSetting kTimeZone{
    40103,       "SET @OLD_TIME_ZONE=@@TIME_ZONE",  "SET TIME_ZONE='+00:00'",      true, DUMP_FAIL_TIME_ZONE,
    "time zone", &CMySQLDumpSession::TimeZoneSaved, "SET TIME_ZONE=@OLD_TIME_ZONE"};
constexpr VariableSetting kUniqueChecks{32352,
                                        "SET @OLD_UNIQUE_CHECKS=@@UNIQUE_CHECKS",
                                        "SET UNIQUE_CHECKS=0",
                                        true,
                                        DUMP_FAIL_UNIQUE_CHECKS,
                                        "unique checks",
                                        &CMySQLDumpSession::UniqueChecksSaved,
                                        "SET UNIQUE_CHECKS=@OLD_UNIQUE_CHECKS"};
constexpr VariableSetting kForeignKeyChecks{32352,
                                            "SET @OLD_FOREIGN_KEY_CHECKS=@@FOREIGN_KEY_CHECKS",
                                            "SET FOREIGN_KEY_CHECKS=0",
                                            true,
                                            DUMP_FAIL_FOREIGN_KEY_CHECKS,
                                            "forignkey checks",
                                            &CMySQLDumpSession::ForeignKeyChecksSaved,
                                            "SET FOREIGN_KEY_CHECKS=@OLD_FOREIGN_KEY_CHECKS"};
constexpr VariableSetting kSqlMode{40101,
                                   "SET @OLD_SQL_MODE=@@SQL_MODE",
                                   "SET SQL_MODE='NO_AUTO_VALUE_ON_ZERO'",
                                   false,
                                   DUMP_FAIL_SQL_MODE,
                                   "sql mode",
                                   &CMySQLDumpSession::SqlModeSaved,
                                   "SET SQL_MODE=@OLD_SQL_MODE"};
constexpr VariableSetting kSqlNotes{40111,
                                    "SET @OLD_SQL_NOTES=@@SQL_NOTES",
                                    "SET SQL_NOTES=0",
                                    false,
                                    DUMP_FAIL_SQL_NOTES,
                                    "sql notes",
                                    &CMySQLDumpSession::SqlNotesSaved,
                                    "SET SQL_NOTES=@OLD_SQL_NOTES"};

// The flag is cleared first so that a 1 left by an earlier call cannot trigger a restore when the
// server is too old. Below FirstVersion nothing is sent and 0 is returned. With CountBoth, a
// failed save (1) and a good set (0) still give 1 and a report.
int ApplySetting(CMySQLDumpSession& session, const VariableSetting& setting) {
    session.*setting.Saved = 0;
    if (session.ServerVersion < setting.FirstVersion) return 0;
    const int saved = session.ExecuteQuery(setting.Save);
    const int set = session.ExecuteQuery(setting.Set);
    // Marked even when either statement failed, so the restore is still sent at the end.
    session.*setting.Saved = 1;
    const int result = setting.CountBoth ? saved + set : set;
    if (result != 0) session.Report(setting.FailureCode, setting.FailureText);
    return result;
}

// Returns -1 when nothing was saved, else the restore query's own result; no failure of the
// restore is reported here.
int RevertSetting(CMySQLDumpSession& session, const VariableSetting& setting) {
    if (session.*setting.Saved == 0) return -1;
    return session.ExecuteQuery(setting.Restore);
}

}  // namespace

int CMySQLDumpSession::SetTimeZoneUtc() { return ApplySetting(*this, kTimeZone); }
int CMySQLDumpSession::RestoreTimeZone() { return RevertSetting(*this, kTimeZone); }
int CMySQLDumpSession::DisableUniqueChecks() { return ApplySetting(*this, kUniqueChecks); }
int CMySQLDumpSession::RestoreUniqueChecks() { return RevertSetting(*this, kUniqueChecks); }
int CMySQLDumpSession::DisableForeignKeyChecks() { return ApplySetting(*this, kForeignKeyChecks); }
int CMySQLDumpSession::RestoreForeignKeyChecks() { return RevertSetting(*this, kForeignKeyChecks); }
int CMySQLDumpSession::SetSqlModeNoAutoValueOnZero() { return ApplySetting(*this, kSqlMode); }
int CMySQLDumpSession::RestoreSqlMode() { return RevertSetting(*this, kSqlMode); }
int CMySQLDumpSession::DisableSqlNotes() { return ApplySetting(*this, kSqlNotes); }
int CMySQLDumpSession::RestoreSqlNotes() { return RevertSetting(*this, kSqlNotes); }

// The result starts at 1, so a name rejected by IsCharsetName sends no query but is still reported
// as a charset failure. CharsetSaved becomes 1 only on the one-by-one path.
int CMySQLDumpSession::SetSessionCharset(const std::string& name) {
    CharsetSaved = 0;
    int result = 1;
    // The name goes between quotes into SQL: only a plain character-set name may go there.
    if (tw::IsCharsetName(name)) {
        if (ServerVersion >= kFirstSetNamesVersion)
            result = ExecuteQuery("SET NAMES '" + name + "'");
        else
            result = SetCharsetOneByOne(name);
    }
    if (result != 0) Report(DUMP_FAIL_CHARSET, "charset");
    return result;
}

// All four saves come before any set, so they hold the session's values as they were. Every
// statement runs even after one fails; the result is 1 if any failed.
int CMySQLDumpSession::SetCharsetOneByOne(const std::string& name) {
    const std::string statements[] = {
        "SET @OLD_CHARACTER_SET_CLIENT=@@CHARACTER_SET_CLIENT",
        "SET @OLD_CHARACTER_SET_RESULTS=@@CHARACTER_SET_RESULTS",
        "SET @OLD_CHARACTER_SET_CONNECTION=@@CHARACTER_SET_CONNECTION",
        "SET @OLD_COLLATION_CONNECTION=@@COLLATION_CONNECTION",
        "SET CHARACTER_SET_CLIENT='" + name + "'",
        "SET CHARACTER_SET_RESULTS='" + name + "'",
        "SET CHARACTER_SET_CONNECTION='" + name + "'",
    };
    int result = 0;
    for (const std::string& statement : statements) {
        if (ExecuteQuery(statement) != 0) result = 1;
    }
    CharsetSaved = 1;
    return result;
}

// Puts the four values back in the order they were saved; each query's result is ignored, and 0 is
// returned whenever something had been saved.
int CMySQLDumpSession::RestoreSessionCharset() {
    if (CharsetSaved == 0) return -1;
    ExecuteQuery("SET CHARACTER_SET_CLIENT=@OLD_CHARACTER_SET_CLIENT");
    ExecuteQuery("SET CHARACTER_SET_RESULTS=@OLD_CHARACTER_SET_RESULTS");
    ExecuteQuery("SET CHARACTER_SET_CONNECTION=@OLD_CHARACTER_SET_CONNECTION");
    ExecuteQuery("SET COLLATION_CONNECTION=@OLD_COLLATION_CONNECTION");
    return 0;
}

// A successful SHOW that returns no row means the server is not a replica, so there is nothing to
// restart. If SHOW failed, START SLAVE is not tried but the failure is reported. A missing
// Slave_SQL_Running column counts as not running.
void CMySQLDumpSession::RestartStoppedSlave() {
    // By name: the column's position differs between server kinds and versions.
    tw::NamedRow status;
    const int shown = tw::QueryNamedRow(*this, "SHOW SLAVE STATUS", status);
    if (shown == 0 && !status.Found()) return;
    const bool sqlThreadRunning = shown != 0 || status.Get("Slave_SQL_Running").value_or("") == "Yes";
    const int started = sqlThreadRunning ? 0 : ExecuteQuery("START SLAVE");
    if (shown != 0 || started != 0) Report(DUMP_FAIL_SLAVE_RUN_STOP, "slave run/stop");
}

// Every restore runs whatever the earlier ones returned, and their results are ignored, so this
// always returns 0. Each restore without a matching save returns -1 and sends nothing.
int CMySQLDumpSession::RestoreSessionSettings() {
    if (SlaveStopped == 1) RestartStoppedSlave();
    UnlockTables();
    RestoreGlobalSettings();
    RestoreSessionCharset();
    RestoreUniqueChecks();
    RestoreForeignKeyChecks();
    RestoreSqlMode();
    RestoreSqlNotes();
    RestoreTimeZone();
    Receiver = nullptr;
    return 0;
}
