/*
 * Splits text at a separator, maps bytes to wide text, and reads DATETIME text. ParseDateTimeText
 * splits at the first space, then splits the date at "-" and the clock at ":". It reads the
 * leading digits of each of the six fields and adds the clock's seconds to the days since the
 * epoch times 86400.
 */
#include "engine/connection/SqlTextHelpers.h"

#include <chrono>

#include "core/text/TextHelpers.h"
#include "platform/TextCodec.h"

namespace {

template <class Char>
int SplitAtFirstOf(std::basic_string_view<Char> text, std::basic_string_view<Char> separator,
                   std::basic_string<Char>& head, std::basic_string<Char>& rest) {
    // Only the first occurrence splits: "a=b=c" at "=" gives head "a" and rest "b=c".
    const auto at = text.find(separator);
    if (at == std::basic_string_view<Char>::npos) return -1;
    head.assign(text.substr(0, at));
    rest.assign(text.substr(at + separator.size()));
    return 0;
}

// Reads the leading decimal digits of one date or time field; false when there is none.
bool ReadNumber(std::string_view piece, int64_t& value) {
    size_t i = 0;
    while (i < piece.size() && piece[i] == ' ') ++i;
    const size_t first = i;
    value = 0;
    // At most 9 digits per field keeps the value below 10^9, so the later int cast of the year
    // cannot overflow. Any text after the digits is ignored, so a seconds field "05.25" reads as
    // 5.
    while (i < piece.size() && piece[i] >= '0' && piece[i] <= '9' && i - first < 9) {
        value = value * 10 + (piece[i] - '0');
        ++i;
    }
    return i > first;
}

// Days since 1970-01-01 of a proleptic Gregorian date; months past 12 and days past the month's
// end carry over.
int64_t DaysFromCivil(int64_t year, int64_t month, int64_t day) {
    namespace chrono = std::chrono;
    // Adding month-1 months to January lets months carry into years: month 13 is January of the
    // next year. Month 0 goes back to December of the year before.
    const chrono::year_month first = chrono::year(static_cast<int>(year)) / chrono::January + chrono::months(month - 1);
    return (chrono::sys_days(first / 1) + chrono::days(day - 1)).time_since_epoch().count();
}

}  // namespace

int SplitAtFirst(std::wstring_view text, std::wstring_view separator, std::wstring& head, std::wstring& rest) {
    return SplitAtFirstOf(text, separator, head, rest);
}

int SplitAtFirst(std::string_view text, std::string_view separator, std::string& head, std::string& rest) {
    return SplitAtFirstOf(text, separator, head, rest);
}

std::wstring WideFromCodePage437(const char* bytes) { return bytes ? tw::Cp437ToWide(bytes) : std::wstring(); }

int ParseDateTimeText(std::string_view text, int64_t& time) {
    std::string date;
    std::string clock;
    if (SplitAtFirst(text, " ", date, clock) != 0) return -1;
    const std::vector<std::string> dateParts = tw::SplitBySeparator(date, "-");
    const std::vector<std::string> clockParts = tw::SplitBySeparator(clock, ":");
    // Exactly three date fields and three clock fields; a text with no time part already failed at
    // the split.
    if (dateParts.size() != 3 || clockParts.size() != 3) return -1;
    int64_t v[6] = {};
    for (int i = 0; i < 3; ++i) {
        if (!ReadNumber(dateParts[i], v[i]) || !ReadNumber(clockParts[i], v[i + 3])) return -1;
    }
    // One day and one hour past the epoch gives 1*86400 + 1*3600 = 90000.
    time = DaysFromCivil(v[0], v[1], v[2]) * 86400 + v[3] * 3600 + v[4] * 60 + v[5];
    return 0;
}
