/*
 * Decodes text files by byte-order mark or by a loose UTF-8 test, appends encoded text to open
 * files, and formats local times with wcsftime patterns or in the user's date and time styles. It
 * also holds small path and string helpers: file-name sanitizing, log-path shortening, C-escape
 * decoding, the program folder, and separator splitting through one template shared by wide and
 * byte strings. Reading runs from ReadTextFile(path) to ReadTextFile(fd), which reads to end of
 * file before DecodeTextFileBytes picks the decoding.
 */
#include "core/text/TextHelpers.h"

#include "platform/WriteAll.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>
#include <cwchar>

#include "platform/KnownFolders.h"
#include "platform/NoDestructor.h"
#include "platform/PathText.h"
#include "platform/TextCodec.h"
#include "platform/UniqueFd.h"

namespace {

// Paths longer than this are shortened; 97 characters plus "..." make exactly 100.
constexpr std::size_t kLogPathLimit = 100;

// The loose UTF-8 test of text files: every byte from 0x80 up is a lead byte announcing as many
// continuation bytes as it has further leading 1 bits, or an expected continuation byte.
bool LooksLikeUtf8WithHighBytes(std::string_view bytes) {
    bool high = false;
    int expected = 0;
    for (const char ch : bytes) {
        const auto b = static_cast<unsigned char>(ch);
        if (b < 0x80) {
            // An ASCII byte inside an unfinished multibyte sequence fails the test.
            if (expected > 0) return false;
            continue;
        }
        high = true;
        if ((b & 0xC0) == 0x80) {
            // A continuation byte that no lead byte announced fails the test.
            if (expected == 0) return false;
            --expected;
            continue;
        }
        if (expected > 0) return false;
        // Counts the 1 bits below the top two and then adds one: 0xC3 (110xxxxx) expects 1
        // continuation byte, and 0xE2 (1110xxxx) expects 2.
        for (unsigned mask = 0x20; mask != 0 && (b & mask); mask >>= 1) ++expected;
        ++expected;
    }
    // Pure ASCII input fails, so it goes to Windows-1252, whose low half matches ASCII; a sequence
    // cut short at the end also fails.
    return high && expected == 0;
}

std::string SwapBytePairs(std::string_view bytes) {
    // An odd final byte cannot form a 16-bit unit and is dropped before swapping.
    std::string swapped(bytes.substr(0, bytes.size() & ~std::size_t{1}));
    // Swapping each pair turns big-endian UTF-16 into the little-endian order the decoder expects.
    for (std::size_t i = 0; i + 1 < swapped.size(); i += 2) std::swap(swapped[i], swapped[i + 1]);
    return swapped;
}

std::wstring DecodeUnmarked(std::string_view bytes) {
    return LooksLikeUtf8WithHighBytes(bytes) ? tw::Utf8ToWide(bytes) : tw::Cp1252ToWide(bytes);
}

int WriteAllAtEnd(int fd, std::string_view bytes) {
    if (fd < 0) return 0;
    // Seeks to the end first, so the write appends even when the descriptor's position was moved
    // elsewhere.
    if (::lseek(fd, 0, SEEK_END) < 0) return -1;
    return tw::WriteAllBytes(fd, bytes) ? 0 : -1;
}

const wchar_t* MonthName(int month) {
    static const wchar_t* const names[] = {L"Jan", L"Feb", L"Mar", L"Apr", L"May", L"Jun",
                                           L"Jul", L"Aug", L"Sep", L"Oct", L"Nov", L"Dec"};
    // Months outside 1 to 12 show as "Unknown" instead of indexing past the table.
    return (month >= 1 && month <= 12) ? names[month - 1] : L"Unknown";
}

const wchar_t* WeekdayName(int dayOfWeek) {
    static const wchar_t* const names[] = {L"Sun", L"Mon", L"Tue", L"Wed", L"Thu", L"Fri", L"Sat"};
    return (dayOfWeek >= 1 && dayOfWeek <= 7) ? names[dayOfWeek - 1] : L"Unknown";
}

std::wstring TwoDigits(int value) {
    wchar_t buffer[16];
    // Pads to at least two digits: 5 gives "05", while 123 stays "123".
    std::swprintf(buffer, 16, L"%02d", value);
    return buffer;
}

std::wstring DateText(int dateStyle, int year, int month, int day) {
    const std::wstring yearText = std::to_wstring(year);
    switch (dateStyle) {
        case 1:
            return TwoDigits(day) + L" " + MonthName(month) + L", " + yearText;
        case 2:
            return yearText + L"-" + TwoDigits(month) + L"-" + TwoDigits(day);
        default:
            return std::wstring(MonthName(month)) + L" " + TwoDigits(day) + L", " + yearText;
    }
}

std::wstring TimeText(int timeStyle, int hour, int minute, int second) {
    switch (timeStyle) {
        case 0:
            return TwoDigits(hour) + L":" + TwoDigits(minute) + L":" + TwoDigits(second);
        case 1: {
            // Hour 14 shows as "02" with PM, hour 12 as "00" with PM, and hour 0 as "00" with AM.
            const int shown = hour >= 12 ? hour - 12 : hour;
            return TwoDigits(shown) + L":" + TwoDigits(minute) + L":" + TwoDigits(second) +
                   (hour >= 12 ? L" PM" : L" AM");
        }
        default:
            return {};
    }
}

}  // namespace

int DecodeTextFileBytes(std::string_view bytes, std::wstring& text) {
    if (bytes.size() >= 3 && bytes.substr(0, 3) == "\xEF\xBB\xBF") {
        text = tw::Utf8ToWide(bytes.substr(3));
    } else if (bytes.size() >= 2 && bytes.substr(0, 2) == "\xFF\xFE") {
        text = tw::Utf16LeToWide(bytes.substr(2));
    } else if (bytes.size() >= 2 && bytes.substr(0, 2) == "\xFE\xFF") {
        text = tw::Utf16LeToWide(SwapBytePairs(bytes.substr(2)));
    } else {
        text = DecodeUnmarked(bytes);
    }
    // Counted before the cut at NUL, so "ab\0c" returns 5 while the text becomes "ab".
    const int decoded = static_cast<int>(text.size()) + 1;
    if (const std::size_t nul = text.find(L'\0'); nul != text.npos) text.resize(nul);
    return decoded;
}

int ReadTextFile(int fd, std::wstring& text) {
    text.clear();
    std::string bytes;
    char buffer[65536];
    for (;;) {
        // Reads to end of file in 64 KiB chunks and retries when a signal interrupts the call; the
        // whole file is held in memory before decoding.
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got == 0) break;
        if (got < 0) {
            if (errno == EINTR) continue;
            return -1;
        }
        bytes.append(buffer, static_cast<std::size_t>(got));
    }
    return DecodeTextFileBytes(bytes, text);
}

int ReadTextFile(const std::filesystem::path& path, std::wstring& text) {
    // O_CLOEXEC keeps the descriptor from being inherited by programs started through exec.
    const tw::UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (!fd) {
        // Both failure paths, open here and read in the descriptor overload, return -1 with an
        // empty text.
        text.clear();
        return -1;
    }
    return ReadTextFile(fd.get(), text);
}

int AppendTextToFile(int fd, std::wstring_view text) { return WriteAllAtEnd(fd, tw::WideToCp437(text)); }

int AppendTextToFile(int fd, std::string_view bytes) { return WriteAllAtEnd(fd, bytes); }

std::wstring AppendBackslash(std::wstring_view path) { return std::wstring(path) + L"/"; }

int SanitizeFileName(std::wstring& text) {
    if (text == L"." || text == L"..") {
        // The returned count is then the name's length, 1 or 2.
        text.assign(text.size(), L'_');
        return static_cast<int>(text.size());
    }
    int replaced = 0;
    for (wchar_t& ch : text) {
        // A control character would also break the line of a backup-file header that names the file.
        if (std::wstring_view(L"\\/\":*<>|?").find(ch) != std::wstring_view::npos || ch < L' ' || ch == 0x7F) {
            ch = L'_';
            ++replaced;
        }
    }
    return replaced;
}

std::wstring DropSuffix(std::wstring_view text, std::wstring_view suffix) {
    if (text.size() < suffix.size()) return {};
    return std::wstring(text.substr(0, text.size() - suffix.size()));
}

void FormatTime64(const wchar_t* pattern, std::wstring& out, std::int64_t time) {
    out.clear();
    if (!pattern) return;
    const std::time_t t = static_cast<std::time_t>(time);
    std::tm local{};
    // localtime_r fails for times the platform cannot convert, and the output then stays empty.
    if (!::localtime_r(&t, &local)) return;
    wchar_t buffer[128];
    const std::size_t length = std::wcsftime(buffer, 128, pattern, &local);
    // wcsftime returns 0 when the result does not fit in 128 wide characters including the
    // terminator, and also when the pattern formats to nothing; both leave the output empty.
    if (length > 0) out.assign(buffer, length);
}

void FormatDisplayTime(std::wstring& out, std::int64_t time, int dateStyle, int timeStyle) {
    out.clear();
    const std::time_t t = static_cast<std::time_t>(time);
    std::tm local{};
    if (!::localtime_r(&t, &local)) return;
    // struct tm counts years from 1900, months from 0 and weekdays from Sunday as 0, so each value
    // is shifted to the 1-based numbering that FormatDateTimeText expects.
    FormatDateTimeText(dateStyle, local.tm_hour, out, local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
                       local.tm_min, local.tm_sec, local.tm_wday + 1, timeStyle);
}

void FormatDateTimeText(int dateStyle, int hour, std::wstring& out, int year, int month, int day, int minute,
                        int second, int dayOfWeek, int timeStyle) {
    out.clear();
    if (dayOfWeek >= 0) out = std::wstring(WeekdayName(dayOfWeek)) + L", ";
    // dateStyle 0, timeStyle 0 and dayOfWeek 7 give "Sat, Jan 05, 2013 14:03:09"; a timeStyle
    // other than 0 or 1 leaves a trailing space after the date.
    out += DateText(dateStyle, year, month, day) + L" " + TimeText(timeStyle, hour, minute, second);
}

std::int64_t CurrentLocalTime64() {
    // The clock itself, not the local calendar converted back: that conversion cannot tell the
    // two passes of the repeated hour apart when daylight saving ends.
    return static_cast<std::int64_t>(std::time(nullptr));
}

void CurrentLocalTime64(std::int64_t& now) { now = CurrentLocalTime64(); }

std::wstring GetProgramFolder() {
    const std::wstring path = tw::PathToWide(tw::ExecutablePath());
    const std::size_t slash = path.rfind(L'/');
    // Keeps the trailing slash: "/a/b/prog" gives "/a/b/".
    return slash == path.npos ? std::wstring() : path.substr(0, slash + 1);
}

std::wstring GetProgramFolderCached() {
    // Never destroyed: task threads may ask for it while the program exits.
    static const tw::NoDestructor<std::wstring> folder(GetProgramFolder());
    return folder.get();
}

int GetTimeZoneOffsetHours(int& hours) {
    ::tzset();
    // `timezone` holds the standard (not daylight) offset in seconds west of UTC.
    const long biasMinutes = ::timezone / 60;
    // Dividing minutes by 60 truncates toward zero. At UTC-8, timezone is 28800, giving 480
    // minutes and -8 hours. At UTC+5:30 it is -19800, giving -330 minutes and 5 hours.
    hours = static_cast<int>(-biasMinutes / 60);
    // No failure case is reported here.
    return 0;
}

std::wstring ShortenPathForLog(std::wstring_view path) {
    if (path.size() <= kLogPathLimit) return std::wstring(path);
    // Maps npos to -1, so a missing slash compares below any real position.
    const auto position = [](std::size_t at) { return at == std::wstring_view::npos ? -1L : static_cast<long>(at); };
    const long first = position(path.find(L'/'));
    const long second = first < 0 ? -1 : position(path.find(L'/', static_cast<std::size_t>(first) + 1));
    const long last = position(path.rfind(L'/'));
    const auto cut = [](std::wstring_view text) {
        // The joined form can itself exceed 100 characters when the last level is long; it is then
        // cut to 97 characters plus "...".
        return text.size() <= kLogPathLimit ? std::wstring(text) : std::wstring(text.substr(0, 97)) + L"...";
    };
    // Over 100 characters, "/home/user/a/b/file.txt" keeps "/home/", adds "..." and ends with
    // "/file.txt". With a single slash, the head is empty and the result starts with "..." before
    // the last level.
    if (second < last) {
        const std::wstring head = second < 0 ? std::wstring() : std::wstring(path.substr(0, second + 1));
        return cut(head + L"..." + std::wstring(path.substr(static_cast<std::size_t>(last))));
    }
    // When the second slash is also the last one, or there is no slash, the first 97 characters
    // are kept as they are.
    return std::wstring(path.substr(0, 97)) + L"...";
}

std::wstring UnescapeText(std::wstring_view text) {
    std::wstring out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        // A backslash as the final character has nothing to decode and is copied as it is.
        if (text[i] != L'\\' || i + 1 == text.size()) {
            out.push_back(text[i]);
            continue;
        }
        wchar_t decoded;
        switch (text[i + 1]) {
            case L'\\':
                decoded = L'\\';
                break;
            case L'a':
                decoded = L'\a';
                break;
            case L'b':
                decoded = L'\b';
                break;
            case L'f':
                decoded = L'\f';
                break;
            case L'n':
                decoded = L'\n';
                break;
            case L'r':
                decoded = L'\r';
                break;
            case L't':
                decoded = L'\t';
                break;
            case L'v':
                decoded = L'\v';
                break;
            case L'\'':
                decoded = L'\'';
                break;
            case L'"':
                decoded = L'"';
                break;
            case L'?':
                decoded = L'?';
                break;
            default:
                // An unknown escape copies only the backslash; the next iteration handles the
                // following character, so "\x41" stays "\x41".
                out.push_back(text[i]);
                continue;
        }
        out.push_back(decoded);
        // Skips the escape letter just decoded: the text \\n (backslash, backslash, n) becomes one
        // backslash followed by n, not a newline.
        ++i;
    }
    return out;
}

namespace {

// Whether a split keeps the piece after the last separator when it is empty.
enum class LastPiece { Keep, DropEmpty };

template <typename Char>
std::vector<std::basic_string<Char>> SplitAtSeparatorOf(std::basic_string_view<Char> text,
                                                        std::basic_string_view<Char> separator, LastPiece last) {
    std::vector<std::basic_string<Char>> pieces;
    std::size_t from = 0;
    // Finding an empty separator succeeds at every position without advancing, so the search is
    // skipped and the text stays one piece.
    if (!separator.empty()) {
        for (std::size_t at = text.find(separator); at != text.npos; at = text.find(separator, from)) {
            pieces.emplace_back(text.substr(from, at - from));
            from = at + separator.size();
        }
    }
    // With separator ",", "a,,b," gives "a", "", "b", "" under Keep and drops the final "" under
    // DropEmpty; an empty text gives one empty piece under Keep and none under DropEmpty.
    if (last == LastPiece::Keep || from < text.size()) pieces.emplace_back(text.substr(from));
    return pieces;
}

}  // namespace

namespace tw {

std::vector<std::wstring> SplitBySeparator(std::wstring_view text, std::wstring_view separator) {
    return SplitAtSeparatorOf(text, separator, LastPiece::Keep);
}

std::vector<std::string> SplitBySeparator(std::string_view text, std::string_view separator) {
    return SplitAtSeparatorOf(text, separator, LastPiece::Keep);
}

std::vector<std::wstring> SplitString(std::wstring_view text, std::wstring_view separator) {
    return SplitAtSeparatorOf(text, separator, LastPiece::DropEmpty);
}

std::vector<std::string> SplitString(std::string_view text, std::string_view separator) {
    return SplitAtSeparatorOf(text, separator, LastPiece::DropEmpty);
}

}  // namespace tw
