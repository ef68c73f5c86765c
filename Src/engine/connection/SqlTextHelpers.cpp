#include "engine/connection/SqlTextHelpers.h"

#include "engine/text/WideTextHelpers.h"
#include "platform/TextCodec.h"

namespace {

template <class Char>
int SplitAtFirstOf(std::basic_string_view<Char> text, std::basic_string_view<Char> separator,
                   std::basic_string<Char>& head, std::basic_string<Char>& rest) {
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
    while (i < piece.size() && piece[i] >= '0' && piece[i] <= '9' && i - first < 9) {
        value = value * 10 + (piece[i] - '0');
        ++i;
    }
    return i > first;
}

// Days since 1970-01-01 of a proleptic Gregorian date (month 1..12; other values carry over).
int64_t DaysFromCivil(int64_t year, int64_t month, int64_t day) {
    year += (month - 1) / 12;
    month = (month - 1) % 12 + 1;
    if (month <= 0) {
        month += 12;
        --year;
    }
    year -= month <= 2 ? 1 : 0;
    const int64_t era = (year >= 0 ? year : year - 399) / 400;
    const int64_t yoe = year - era * 400;
    const int64_t doy = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

}  // namespace

int SplitAtFirst(std::wstring_view text, std::wstring_view separator, std::wstring& head, std::wstring& rest) {
    return SplitAtFirstOf(text, separator, head, rest);
}

int SplitAtFirst(std::string_view text, std::string_view separator, std::string& head, std::string& rest) {
    return SplitAtFirstOf(text, separator, head, rest);
}

int SplitAtEach(std::wstring_view separator, std::wstring_view text, std::vector<std::wstring>& pieces) {
    return SplitBySeparator(separator, pieces, text);
}

int SplitAtEach(std::string_view separator, std::string_view text, std::vector<std::string>& pieces) {
    return SplitBySeparator(separator, pieces, text);
}

std::wstring WideFromCodePage437(const char* bytes) {
    return bytes ? tw::Cp437ToWide(bytes) : std::wstring();
}

int ParseDateTimeText(std::string_view text, int64_t& time) {
    std::string date;
    std::string clock;
    if (SplitAtFirst(text, " ", date, clock) != 0) return -1;
    std::vector<std::string> dateParts;
    std::vector<std::string> clockParts;
    if (SplitAtEach("-", date, dateParts) != 3 || SplitAtEach(":", clock, clockParts) != 3) return -1;
    int64_t v[6] = {};
    for (int i = 0; i < 3; ++i) {
        if (!ReadNumber(dateParts[i], v[i]) || !ReadNumber(clockParts[i], v[i + 3])) return -1;
    }
    time = DaysFromCivil(v[0], v[1], v[2]) * 86400 + v[3] * 3600 + v[4] * 60 + v[5];
    return 0;
}
