// The server's clock. NOW() is read under a fixed session offset and turned into an instant
// by that same offset, so the result does not depend on the client's time zone or on
// daylight saving: it is the value the server's UNIX_TIMESTAMP() gives.
#include <cstdlib>

#include "core/text/TextHelpers.h"
#include "engine/connection/SqlTextHelpers.h"
#include "engine/dump/session/MySQLDumpSession.h"

int CMySQLDumpSession::QueryServerNow(std::string& text) {
    text.clear();
    FirstValue value;
    const int result = QueryFirstValue("SELECT NOW()", value);
    if (result != 0) return result;
    if (value.Row && value.Null) return -1;
    text = value.Text;
    return 0;
}

int CMySQLDumpSession::GetServerTime(int offsetHours, int64_t& time) {
    time = 0;
    if (offsetHours < -12 || offsetHours > 13) return -1;
    const std::string zone = (offsetHours >= 0 ? "+" : "-") + std::to_string(std::abs(offsetHours)) + ":00";
    int result = ExecuteQuery("SET @GET_TIMEZONE_OLD=@@TIME_ZONE,TIME_ZONE='" + zone + "'");
    if (result != 0) return result;
    std::string now;
    result = QueryServerNow(now) == 0 ? 0 : -1;
    if (ExecuteQuery("SET TIME_ZONE=@GET_TIMEZONE_OLD") != 0) result -= 1;
    if (result != 0 || now.empty()) return result;
    int64_t wallClock = 0;
    if (ParseDateTimeText(now, wallClock) != 0) return -1;
    time = wallClock - int64_t{offsetHours} * 3600;
    return 0;
}

int CMySQLDumpSession::GetServerTimeLocal(int64_t& time) {
    time = 0;
    int offsetHours = 0;
    if (GetTimeZoneOffsetHours(offsetHours) != 0) return -1;
    return GetServerTime(offsetHours, time);
}
