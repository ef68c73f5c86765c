// The dump session against the test MariaDB: session variables saved, set and restored on
// the same connection, the version thresholds, failures reported to the receiver, the
// server's clock under zones with daylight saving, and the text splitters.
#include <errmsg.h>
#include <mysql.h>

#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <string>
#include <utility>
#include <vector>

#include "core/text/TextHelpers.h"
#include "engine/MySqlTestPeer.h"
#include "engine/connection/SqlTextHelpers.h"
#include "engine/dump/MySQLEngine.h"
#include "engine/dump/session/MySQLCallBackBase.h"
#include "support/TestSupport.h"

namespace {

using tw::test::PeerConnection;
using tw::test::Value;

class RecordingReceiver : public CMySQLCallBackBase {
public:
    int OnSqlText(std::string) override { return 1; }
    int OnReport(int code, std::string text) override {
        reports.emplace_back(code, std::move(text));
        return 0;
    }
    int OnProgress(int, int) override { return 1; }

    std::vector<std::pair<int, std::string>> reports;
};

const char kVariables[] =
    "SELECT CONCAT_WS('|', @@TIME_ZONE, @@UNIQUE_CHECKS + 0, @@FOREIGN_KEY_CHECKS + 0, @@SQL_MODE, @@SQL_NOTES + 0)";

class DumpSession : public ::testing::Test {
protected:
    void Connect(const tw::test::MariaDbPeer& peer, const wchar_t* charset = L"") {
        TConnection connection = PeerConnection(peer);
        connection.Charset = charset;
        ASSERT_EQ(engine.Connect(connection), 0);
        session().Receiver = &receiver;
        // Values a dump must give back, all different from what it sets.
        ASSERT_EQ(session().ExecuteQuery("SET TIME_ZONE='+03:00', UNIQUE_CHECKS=1, FOREIGN_KEY_CHECKS=1, "
                                         "SQL_MODE='ANSI_QUOTES', SQL_NOTES=1"),
                  0);
    }
    CMySQLDumpSession& session() { return engine.GetDumpSession(); }
    // Every session setting a dump makes, with latin1 for the character set; each must succeed.
    void ApplyDumpSettings() {
        EXPECT_EQ(session().SetTimeZoneUtc(), 0);
        EXPECT_EQ(session().DisableUniqueChecks(), 0);
        EXPECT_EQ(session().DisableForeignKeyChecks(), 0);
        EXPECT_EQ(session().SetSqlModeNoAutoValueOnZero(), 0);
        EXPECT_EQ(session().DisableSqlNotes(), 0);
        EXPECT_EQ(session().SetSessionCharset("latin1"), 0);
    }

    CMySQLEngine engine;
    RecordingReceiver receiver;
};

TEST_F(DumpSession, SetsAndRestoresTheSessionVariables) {
    TW_REQUIRE_PEER(db, tw::test::FindMariaDb());
    Connect(db);
    EXPECT_EQ(Value(session(), kVariables), "+03:00|1|1|ANSI_QUOTES|1");

    ApplyDumpSettings();
    EXPECT_EQ(Value(session(), kVariables), "+00:00|0|0|NO_AUTO_VALUE_ON_ZERO|0");
    EXPECT_EQ(Value(session(), "SELECT @@CHARACTER_SET_RESULTS"), "latin1");
    EXPECT_EQ(session().CharsetSaved, 0);  // SET NAMES saves nothing

    EXPECT_EQ(session().RestoreSessionSettings(), 0);
    EXPECT_EQ(Value(session(), kVariables), "+03:00|1|1|ANSI_QUOTES|1");
    EXPECT_EQ(session().Receiver, nullptr);
    EXPECT_TRUE(receiver.reports.empty());
    // Restoring does not clear the flags: a second restore sends the statements again.
    EXPECT_EQ(session().RestoreTimeZone(), 0);
    EXPECT_EQ(session().RestoreSessionCharset(), -1);
}

struct VersionCase {
    int version;
    int timeZone, uniqueChecks, foreignKeyChecks, sqlMode, sqlNotes, charsetSaved;
};

TEST_F(DumpSession, OlderServersSkipWhatTheyDoNotKnow) {
    TW_REQUIRE_PEER(db, tw::test::FindMariaDb());
    Connect(db, L"\r\r");
    const VersionCase cases[] = {
        {32351, 0, 0, 0, 0, 0, 1}, {32352, 0, 1, 1, 0, 0, 1}, {40000, 0, 1, 1, 0, 0, 1},
        {40100, 0, 1, 1, 0, 0, 0}, {40101, 0, 1, 1, 1, 0, 0}, {40102, 0, 1, 1, 1, 0, 0},
        {40103, 1, 1, 1, 1, 0, 0}, {40110, 1, 1, 1, 1, 0, 0}, {40111, 1, 1, 1, 1, 1, 0},
    };
    const int realVersion = session().ServerVersion;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.version);
        session().ServerVersion = c.version;
        session().Receiver = &receiver;
        ApplyDumpSettings();
        EXPECT_EQ(session().TimeZoneSaved, c.timeZone);
        EXPECT_EQ(session().UniqueChecksSaved, c.uniqueChecks);
        EXPECT_EQ(session().ForeignKeyChecksSaved, c.foreignKeyChecks);
        EXPECT_EQ(session().SqlModeSaved, c.sqlMode);
        EXPECT_EQ(session().SqlNotesSaved, c.sqlNotes);
        EXPECT_EQ(session().CharsetSaved, c.charsetSaved);
        EXPECT_EQ(Value(session(), "SELECT @@CHARACTER_SET_CLIENT"), "latin1");
        EXPECT_EQ(session().RestoreSqlNotes(), c.sqlNotes ? 0 : -1);
        EXPECT_EQ(session().RestoreSessionCharset(), c.charsetSaved ? 0 : -1);
        EXPECT_EQ(session().RestoreSessionSettings(), 0);
        EXPECT_EQ(Value(session(), kVariables), "+03:00|1|1|ANSI_QUOTES|1");
        // Set one by one, the character sets come back; after SET NAMES they stay.
        EXPECT_EQ(Value(session(), "SELECT @@CHARACTER_SET_CLIENT"), c.charsetSaved ? "utf8mb4" : "latin1");
        ASSERT_EQ(session().ExecuteQuery("SET NAMES utf8mb4"), 0);
    }
    session().ServerVersion = realVersion;
    EXPECT_TRUE(receiver.reports.empty());
}

TEST_F(DumpSession, ReportsEveryFailedSetting) {
    TW_REQUIRE_PEER(db, tw::test::FindMariaDb());
    Connect(db, L"\r\r");
    // A name that would have to be quoted is never sent.
    EXPECT_EQ(session().SetSessionCharset("latin1' , SQL_MODE='"), 1);
    EXPECT_EQ(Value(session(), "SELECT @@CHARACTER_SET_CLIENT"), "utf8mb4");
    EXPECT_EQ(Value(session(), "SELECT @@SQL_MODE"), "ANSI_QUOTES");

    // The connection ends from outside (a server gone, a stop): every setting fails, and the loss
    // is kept once with the client's reason for the caller to say; no report repeats it for each.
    session().Stopper->Stop();
    EXPECT_NE(session().SetTimeZoneUtc(), 0);
    EXPECT_NE(session().DisableUniqueChecks(), 0);
    EXPECT_NE(session().DisableForeignKeyChecks(), 0);
    EXPECT_NE(session().SetSqlModeNoAutoValueOnZero(), 0);
    EXPECT_NE(session().DisableSqlNotes(), 0);
    EXPECT_NE(session().SetSessionCharset("latin1"), 0);
    // Tried, so saved: the restores are attempted too.
    EXPECT_EQ(session().TimeZoneSaved + session().UniqueChecksSaved + session().ForeignKeyChecksSaved +
                  session().SqlModeSaved + session().SqlNotesSaved,
              5);
    EXPECT_EQ(session().RestoreSessionSettings(), 0);
    EXPECT_EQ(receiver.reports, (std::vector<std::pair<int, std::string>>{{DUMP_FAIL_CHARSET, "charset"}}));
    ASSERT_TRUE(session().ConnectionLost);
    EXPECT_TRUE(session().ConnectionLost->Number == CR_SERVER_GONE_ERROR ||
                session().ConnectionLost->Number == CR_SERVER_LOST)
        << session().ConnectionLost->Number;
    EXPECT_FALSE(session().ConnectionLost->Message.empty());
    // A dump cannot go on without its connection, whatever its settings said.
    EXPECT_EQ(session().ContinueOnError, 0);

    // A connection the dump ended itself fails what follows for that reason alone: no report
    // blames the server for it, and it is no loss to tell.
    Connect(db, L"\r\r");
    EXPECT_FALSE(session().ConnectionLost);
    receiver.reports.clear();
    session().AbortConnection();
    EXPECT_NE(session().DisableSqlNotes(), 0);
    EXPECT_NE(session().UnlockTables(), 0);
    EXPECT_TRUE(receiver.reports.empty());
    EXPECT_FALSE(session().ConnectionLost);
    // Without a receiver a report goes nowhere and answers 1.
    session().Receiver = nullptr;
    EXPECT_EQ(session().Report(DUMP_FAIL_FIELD, "field"), 1);
}

TEST_F(DumpSession, ReadsVersionCharactersetsAndDatabase) {
    TW_REQUIRE_PEER(db, tw::test::FindMariaDb());
    Connect(db, L"latin1");
    std::string name;
    EXPECT_EQ(session().GetConnectionCharset(name), 0);
    EXPECT_EQ(name, "latin1");
    EXPECT_EQ(session().Charset, "latin1");
    EXPECT_EQ(session().GetConnectionCollation(name), 0);
    EXPECT_EQ(name, Value(session(), "SELECT @@COLLATION_CONNECTION"));
    EXPECT_EQ(session().GetServerCharset(name), 0);
    EXPECT_EQ(name, Value(session(), "SELECT @@CHARACTER_SET_SERVER"));
    EXPECT_EQ(session().GetDatabaseCharset(name), 0);
    std::wstring text;
    EXPECT_EQ(session().GetServerVersion(text), session().ServerVersion);
    EXPECT_EQ(text, session().ServerVersionText);
    EXPECT_EQ(session().SelectDatabase("mysql"), 0);
    EXPECT_EQ(session().SelectDatabase("tw_no_such_database"), 1);
    session().AbortConnection();
    EXPECT_NE(session().GetConnectionCharset(name), 0);
    EXPECT_EQ(name, "");
}

// Sets the process's time zone for one scope.
class ScopedTimeZone {
public:
    explicit ScopedTimeZone(const char* zone) {
        if (const char* old = std::getenv("TZ")) old_ = old, hadOld_ = true;
        ::setenv("TZ", zone, 1);
        ::tzset();
    }
    ~ScopedTimeZone() {
        if (hadOld_)
            ::setenv("TZ", old_.c_str(), 1);
        else
            ::unsetenv("TZ");
        ::tzset();
    }

private:
    std::string old_;
    bool hadOld_ = false;
};

int64_t ServerUnixTime(CMySQLDumpSession& session) { return std::stoll(Value(session, "SELECT UNIX_TIMESTAMP()")); }

TEST_F(DumpSession, ServerTimeIsTheServersInstantInAnyZone) {
    TW_REQUIRE_PEER(db, tw::test::FindMariaDb());
    Connect(db);
    for (const int offset : {0, 5, -3, 13, -12}) {
        SCOPED_TRACE(offset);
        int64_t time = -1;
        const int64_t before = ServerUnixTime(session());
        EXPECT_EQ(session().GetServerTime(offset, time), 0);
        const int64_t after = ServerUnixTime(session());
        EXPECT_GE(time, before);
        EXPECT_LE(time, after);
        EXPECT_EQ(Value(session(), "SELECT @@TIME_ZONE"), "+03:00");
    }
    for (const int offset : {14, -13}) {
        int64_t time = -1;
        EXPECT_EQ(session().GetServerTime(offset, time), -1);
        EXPECT_EQ(time, 0);
    }
    // One zone of each hemisphere, so that whatever the date one of them is in daylight
    // saving; the standard offset that the client passes must not shift the result.
    for (const char* zone : {"EST5EDT,M3.2.0,M11.1.0", "AEST-10AEDT,M10.1.0,M4.1.0/3", "IST-5:30"}) {
        SCOPED_TRACE(zone);
        const ScopedTimeZone scoped(zone);
        int64_t time = -1;
        const int64_t before = ServerUnixTime(session());
        EXPECT_EQ(session().GetServerTimeLocal(time), 0);
        const int64_t after = ServerUnixTime(session());
        EXPECT_GE(time, before);
        EXPECT_LE(time, after);
    }
    std::string now;
    EXPECT_EQ(session().QueryServerNow(now), 0);
    EXPECT_EQ(now.size(), 19u);
}

struct DateTimeCase {
    const char* text;
    int result;
    int64_t time;
};

TEST(DateTimeText, CountsWallClockSecondsAcrossDaylightSavingChanges) {
    // Under a zone with daylight saving, so that a conversion through the local zone would
    // lose or add an hour at the changes.
    const ScopedTimeZone scoped("EST5EDT,M3.2.0,M11.1.0");
    const DateTimeCase cases[] = {
        {"1970-01-01 00:00:00", 0, 0},
        {"2026-03-08 01:59:59", 0, 1772935199},
        {"2026-03-08 02:00:00", 0, 1772935200},  // the hour the local clock skips
        {"2026-11-01 01:30:00", 0, 1793496600},  // the hour the local clock repeats
        {"2000-02-29 23:59:59", 0, 951868799},
        {"2038-01-19 03:14:08", 0, 2147483648},
        {"2026-12-14 05:42:36.123456", 0, 1797226956},
        {"2026-12-14", -1, 0},
        {"2026-12 05:42:36", -1, 0},
        {"2026-12-14 05:42", -1, 0},
        {"2026-12-14-01 05:42:36", -1, 0},
        {"year-12-14 05:42:36", -1, 0},
        {"", -1, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        int64_t time = 0;
        EXPECT_EQ(ParseDateTimeText(c.text, time), c.result);
        if (c.result == 0) {
            EXPECT_EQ(time, c.time);
        }
    }
}

TEST(Splitters, SplitAtTheFirstAndAtEverySeparator) {
    std::wstring head = L"h", rest = L"r";
    EXPECT_EQ(SplitAtFirst(L"a b c", L" ", head, rest), 0);
    EXPECT_EQ(head, L"a");
    EXPECT_EQ(rest, L"b c");
    EXPECT_EQ(SplitAtFirst(L"abc", L"-", head, rest), -1);
    EXPECT_EQ(head, L"a");  // untouched
    std::string h, r;
    EXPECT_EQ(SplitAtFirst("mysql-bin.000012", ".", h, r), 0);
    EXPECT_EQ(h, "mysql-bin");
    EXPECT_EQ(r, "000012");

    const std::pair<const wchar_t*, std::vector<std::wstring>> cases[] = {
        {L"2013-11-19", {L"2013", L"11", L"19"}},
        {L"a--b", {L"a", L"", L"b"}},
        {L"", {L""}},
        {L"abc", {L"abc"}},
        {L"a-", {L"a", L""}},
    };
    for (const auto& [text, pieces] : cases) {
        EXPECT_EQ(tw::SplitBySeparator(text, L"-"), pieces);
    }
}

}  // namespace
