/*
 * Tests the text helpers: decoding file bytes by their mark or content, reading text from a path
 * or an open descriptor, appending code page 437 bytes, path and file-name helpers, date and time
 * formatting in the local zone, the program folder, log path shortening, unescaping and splitting.
 * ScopedTimeZone sets TZ and calls tzset so the local-time helpers see the zone each test names,
 * then puts the old value back. Bytes builds byte strings from integers. The test that changes the
 * global options restores them before it checks anything, so later tests in the same process see
 * the saved options.
 */
#include "core/program/ProgramGlobals.h"
#include "core/text/TextHelpers.h"
#include "platform/TextCodec.h"
#include "support/TestSupport.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <optional>

namespace {

// Runs the test body under a time zone and restores the old one afterwards.
class ScopedTimeZone {
public:
    // The old TZ is copied before setenv overwrites it. tzset makes the C library reread the
    // variable; without it, local-time calls could keep using the zone they had already loaded.
    explicit ScopedTimeZone(const char* zone) {
        if (const char* old = std::getenv("TZ")) old_ = old;
        ::setenv("TZ", zone, 1);
        ::tzset();
    }
    ~ScopedTimeZone() {
        // When TZ was not set before, it is removed again rather than set to an empty value,
        // because an empty TZ is not the same as no TZ.
        if (old_)
            ::setenv("TZ", old_->c_str(), 1);
        else
            ::unsetenv("TZ");
        ::tzset();
    }

private:
    // Empty when TZ was not set at construction.
    std::optional<std::string> old_;
};

// Each int is narrowed to char, so cases can list bytes 0x80 to 0xFF as plain numbers without
// string escapes.
std::string Bytes(std::initializer_list<int> values) {
    std::string bytes;
    for (const int v : values) bytes.push_back(static_cast<char>(v));
    return bytes;
}

}  // namespace

// The count is one more than the number of characters decoded from the whole input, a NUL and what
// follows it included, while text stops at the first NUL. For example, "ab\0cd" decodes five
// characters, giving 6, but text is "ab".
TEST(ReadTextFile, DecodesByMarkOrContent) {
    struct Case {
        const char* name;
        std::string bytes;
        std::wstring text;
        int count;
    } const cases[] = {
        {"empty", "", L"", 1},
        {"utf-8 mark alone", Bytes({0xEF, 0xBB, 0xBF}), L"", 1},
        {"utf-8 mark", Bytes({0xEF, 0xBB, 0xBF, 'H', 0xC3, 0xA9}), L"H\u00E9", 3},
        {"utf-16le", Bytes({0xFF, 0xFE, 'H', 0, 0xE9, 0, 0x3D, 0xD8, 0x00, 0xDE}), L"H\u00E9\U0001F600", 4},
        {"utf-16be", Bytes({0xFE, 0xFF, 0, 'H', 0, 0xE9}), L"H\u00E9", 3},
        {"utf-16le odd last byte dropped", Bytes({0xFF, 0xFE, 'H', 0, 'i'}), L"H", 2},
        {"valid utf-8 with a high byte", Bytes({0x48, 0xC3, 0xA9}), L"H\u00E9", 3},
        {"four-byte utf-8", Bytes({0xF0, 0x9F, 0x98, 0x80}), L"\U0001F600", 2},
        {"not utf-8: windows-1252", Bytes({0x48, 0xE9}), L"H\u00E9", 3},
        {"stray continuation", Bytes({0x80, 'a'}), L"\u20ACa", 3},
        {"open sequence at the end", Bytes({'a', 0xE2, 0x82}), L"a\u00E2\u201A", 4},
        {"plain ascii", "SELECT 1;", L"SELECT 1;", 10},
        {"ends at the first NUL", std::string("ab\0cd", 5), L"ab", 6},
        {"utf-16 ends at the first NUL", Bytes({0xFF, 0xFE, 'a', 0, 0, 0, 'b', 0}), L"a", 4},
    };
    for (const auto& c : cases) {
        // Starting from "stale" shows that the output is replaced even when the input is empty.
        std::wstring text = L"stale";
        EXPECT_EQ(DecodeTextFileBytes(c.bytes, text), c.count) << c.name;
        EXPECT_EQ(text, c.text) << c.name;
    }
}

TEST(ReadTextFile, ReadsAnOpenFileAndAPath) {
    tw::test::TempDir dir;
    const auto file = dir.path() / "script.sql";
    tw::test::WriteFileBytes(file, Bytes({0xEF, 0xBB, 0xBF, 'x', 0xE2, 0x82, 0xAC}));
    std::wstring text;
    // Reading by path and reading through a descriptor give the same count for the same bytes.
    EXPECT_EQ(ReadTextFile(file, text), 3);
    EXPECT_EQ(text, L"x\u20AC");
    const int fd = ::open(file.c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(ReadTextFile(fd, text), 3);
    ::close(fd);
    // A missing file gives -1 and also clears the text left over from the previous read.
    EXPECT_EQ(ReadTextFile(dir.path() / "missing", text), -1);
    EXPECT_EQ(text, L"");
}

TEST(AppendTextToFile, WritesCodePage437BytesAtTheEnd) {
    tw::test::TempDir dir;
    const auto file = dir.path() / "WorkFor.dat";
    tw::test::WriteFileBytes(file, "1");
    const int fd = ::open(file.c_str(), O_RDWR);
    ASSERT_GE(fd, 0);
    ::lseek(fd, 0, SEEK_SET);
    std::string all;
    for (int b = 0; b < 256; ++b) all.push_back(static_cast<char>(b));
    // All 256 byte values, turned into wide text and written back, must come out as the same
    // bytes.
    EXPECT_EQ(AppendTextToFile(fd, tw::Cp437ToWide(all)), 0);
    // The narrow overload writes its bytes unchanged.
    EXPECT_EQ(AppendTextToFile(fd, std::string_view("\xFF"
                                                    "raw")),
              0);
    EXPECT_EQ(AppendTextToFile(fd, L"\u20AC"), 0);  // no code page 437 byte
    ::close(fd);
    EXPECT_EQ(tw::test::ReadFileBytes(file), "1" + all +
                                                 "\xFF"
                                                 "raw?");
    // A descriptor of -1 writes nothing and still counts as success.
    EXPECT_EQ(AppendTextToFile(-1, L"nothing"), 0);

    const int readOnly = ::open(file.c_str(), O_RDONLY);
    // A descriptor opened read-only makes the write fail, and the failure is reported as -1.
    EXPECT_EQ(AppendTextToFile(readOnly, L"x"), -1);
    ::close(readOnly);
}

TEST(PathHelpers, AppendBackslashAndDropSuffix) {
    EXPECT_EQ(AppendBackslash(L"/data"), L"/data/");
    // A separator is appended even when the path already ends in one.
    EXPECT_EQ(AppendBackslash(L"/data/"), L"/data//");
    struct Case {
        std::wstring text, suffix, result;
    } const cases[] = {
        {L"backup.sql", L".zip", L"backup"},  // characters are not compared
        {L"abcde", L"abcdef", L""},
        {L"abc", L"abc", L""},
        {L"abc", L"", L"abc"},
    };
    // DropSuffix removes as many characters as the suffix has without comparing them. A suffix as
    // long as the text or longer leaves an empty string.
    for (const auto& c : cases) EXPECT_EQ(DropSuffix(c.text, c.suffix), c.result);
}

TEST(SanitizeFileName, ReplacesUnsafeCharactersAndDotNames) {
    struct Case {
        std::wstring text, result;
        int replaced;
    } const cases[] = {
        {L"a:b?c", L"a_b_c", 2},
        {L"\\/\":*<>|?", L"_________", 9},
        {std::wstring(L"a\0b", 3), L"a_b", 1},
        // A line break would break the line of a backup-file header that names the file.
        {L"shop\nDROP DATABASE x;\r\t\x7f", L"shop_DROP DATABASE x;___", 4},
        {L"Копия ä", L"Копия ä", 0},
        {L".", L"_", 1},
        {L"..", L"__", 2},
        {L"...", L"...", 0},
        {L".hidden", L".hidden", 0},
        {L"db_2013 (copy)", L"db_2013 (copy)", 0},
        {L"", L"", 0},
    };
    for (const auto& c : cases) {
        std::wstring text = c.text;
        // The return value counts the replaced characters. "." and ".." are replaced entirely,
        // while "...", a leading dot and non-ASCII letters are kept.
        EXPECT_EQ(SanitizeFileName(text), c.replaced) << c.text;
        EXPECT_EQ(text, c.result);
    }
}

TEST(FormatDateTimeText, StylesAndOutOfRangeParts) {
    struct Case {
        int dateStyle, hour, month, dayOfWeek, timeStyle;
        std::wstring text;
    } const cases[] = {
        {1, 14, 1, 7, 0, L"Sat, 05 Jan, 2013 14:03:09"},
        {2, 14, 1, 7, 0, L"Sat, 2013-01-05 14:03:09"},
        {0, 14, 1, 7, 0, L"Sat, Jan 05, 2013 14:03:09"},
        {9, 14, 1, 7, 0, L"Sat, Jan 05, 2013 14:03:09"},
        {1, 14, 1, 7, 1, L"Sat, 05 Jan, 2013 02:03:09 PM"},
        {2, 0, 1, 7, 1, L"Sat, 2013-01-05 00:03:09 AM"},
        {1, 12, 1, 7, 1, L"Sat, 05 Jan, 2013 00:03:09 PM"},
        {1, 11, 1, 7, 1, L"Sat, 05 Jan, 2013 11:03:09 AM"},
        {1, 14, 1, 7, 2, L"Sat, 05 Jan, 2013 "},
        {1, 14, 1, -1, 0, L"05 Jan, 2013 14:03:09"},
        {1, 14, 1, 0, 0, L"Unknown, 05 Jan, 2013 14:03:09"},
        {1, 14, 1, 8, 0, L"Unknown, 05 Jan, 2013 14:03:09"},
        {0, 14, 13, 1, 0, L"Sun, Unknown 05, 2013 14:03:09"},
        {2, 14, 13, 1, 0, L"Sun, 2013-13-05 14:03:09"},
        {1, 14, 12, 1, 0, L"Sun, 05 Dec, 2013 14:03:09"},
    };
    for (const auto& c : cases) {
        std::wstring out = L"stale";
        // The year, day, minute and second are fixed at 2013, 5, 3 and 9. A day of week of 1 is
        // Sun and 7 is Sat. A day of -1 drops the day prefix, and 0 or 8 prints "Unknown". Date
        // styles 0 and 9 both put the month first. Time style 1 is a 12-hour clock in which hour
        // 12 shows as 00 PM. Time style 2 leaves only a trailing space. An out-of-range month
        // prints "Unknown" by name but 13 in the numeric style.
        FormatDateTimeText(c.dateStyle, c.hour, out, 2013, c.month, 5, 3, 9, c.dayOfWeek, c.timeStyle);
        EXPECT_EQ(out, c.text);
    }
}

TEST(LocalTime, FormatTime64AndFormatDisplayTimeUseTheLocalZone) {
    const ScopedTimeZone zone("Asia/Kolkata");
    const std::int64_t time = 1357374789;  // 2013-01-05 08:33:09 UTC = 14:03:09 in Kolkata
    std::wstring out;
    FormatTime64(L"%Y%m%d%H%M%S", out, time);
    EXPECT_EQ(out, L"20130105140309");
    // A null format gives an empty result.
    FormatTime64(nullptr, out, time);
    EXPECT_EQ(out, L"");
    FormatTime64(std::wstring(200, L'x').c_str(), out, time);  // does not fit in 127
    EXPECT_EQ(out, L"");
    // The two-argument-style overload takes the date and time styles explicitly instead of reading
    // them from the options.
    FormatDisplayTime(out, time, 1, 0);
    EXPECT_EQ(out, L"Sat, 05 Jan, 2013 14:03:09");
    FormatDisplayTime(out, time, 2, 1);
    EXPECT_EQ(out, L"Sat, 2013-01-05 02:03:09 PM");
}

TEST(LocalTime, FormatDisplayTimeReadsTheGlobalOptions) {
    const ScopedTimeZone zone("UTC");
    const TOptions saved = tw::CopyOptions();
    TOptions options = saved;
    options.DataFormat = 2;
    options.TimeFormat = 1;
    tw::ReplaceOptions(options);
    std::wstring out;
    FormatDisplayTime(out, 1357394589);  // 2013-01-05 14:03:09 UTC
    // The options are restored before the check, because an EXPECT that fails does not stop the
    // test and other tests read the same global options.
    tw::ReplaceOptions(saved);
    EXPECT_EQ(out, L"Sat, 2013-01-05 02:03:09 PM");
}

TEST(LocalTime, CurrentLocalTimeIsTheClockNotTheCalendar) {
    // A zone with daylight saving: the calendar round trip is ambiguous there, the clock is not.
    const ScopedTimeZone zone("Europe/Berlin");
    const std::int64_t before = std::time(nullptr);
    // The result must lie between two time(nullptr) readings, so it is the epoch clock. The
    // out-parameter form is called later, so its value can only be the same or greater.
    const std::int64_t now = CurrentLocalTime64();
    std::int64_t viaOut = 0;
    CurrentLocalTime64(viaOut);
    const std::int64_t after = std::time(nullptr);
    EXPECT_GE(now, before);
    EXPECT_LE(now, after);
    EXPECT_GE(viaOut, now);
    EXPECT_LE(viaOut, after);
}

TEST(LocalTime, GetTimeZoneOffsetHoursTruncatesAndIgnoresDaylightSaving) {
    struct Case {
        const char* zone;
        int hours;
    } const cases[] = {
        {"UTC", 0},
        {"Asia/Kolkata", 5},
        {"America/St_Johns", -3},
        {"Europe/Berlin", 1},
        {"America/New_York", -5},
        {"Asia/Kathmandu", 5},
        {"Pacific/Auckland", 12},
        {"Australia/Adelaide", 9},
        {"<+0930>-9:30", 9},
        {"<-0330>3:30", -3},
    };
    for (const auto& c : cases) {
        const ScopedTimeZone zone(c.zone);
        // The value is preset to 99 so the test shows the function wrote it. POSIX TZ strings
        // invert the sign, so "<+0930>-9:30" is UTC+9:30 and gives 9. Half-hour offsets truncate
        // toward zero (+5:30 gives 5, -3:30 gives -3), and daylight saving is not added, so Berlin
        // gives 1.
        int hours = 99;
        EXPECT_EQ(GetTimeZoneOffsetHours(hours), 0) << c.zone;
        EXPECT_EQ(hours, c.hours) << c.zone;
    }
}

TEST(ProgramFolder, IsTheTestExecutablesFolder) {
    // The cached value must match the uncached one and stay the same on a second call. It ends
    // with '/' so that the executable's name can be appended directly.
    const std::wstring folder = GetProgramFolderCached();
    ASSERT_FALSE(folder.empty());
    EXPECT_EQ(folder.back(), L'/');
    EXPECT_EQ(folder, GetProgramFolder());
    EXPECT_EQ(folder, GetProgramFolderCached());
    const std::string exe = tw::WideToUtf8(folder) + "core_tests";
    EXPECT_EQ(::access(exe.c_str(), X_OK), 0) << exe;
}

TEST(ShortenPathForLog, KeepsTwoLevelsAndTheLast) {
    const std::wstring longMiddle(120, L'm');
    const std::wstring longName(120, L'n');
    struct Case {
        std::wstring path, result;
    } const cases[] = {
        {L"/home/u/file.sql", L"/home/u/file.sql"},
        {L"/home/" + longMiddle + L"/more/file.sql", L"/home/.../file.sql"},
        {L"home/u/" + longMiddle + L"/file.sql", L"home/u/.../file.sql"},
        {L"x/" + longMiddle, (L".../" + longMiddle).substr(0, 97) + L"..."},  // one separator
        {std::wstring(101, L'a'), std::wstring(97, L'a') + L"..."},
        {std::wstring(100, L'a'), std::wstring(100, L'a')},
        {L"/a/" + longName, L"/a/" + longName.substr(0, 94) + L"..."},  // exactly two separators
        {L"/a/b/" + longName, (L"/a/.../" + longName).substr(0, 97) + L"..."},
    };
    // Paths of 100 characters or fewer are unchanged. Longer ones keep the text up to the second
    // separator, then "...", then the last part. When fewer than two separators remain, or the
    // result is still too long, it is cut to 97 characters plus "..." for exactly 100.
    for (const auto& c : cases) EXPECT_EQ(ShortenPathForLog(c.path), c.result) << c.path;
}

TEST(UnescapeText, DecodesCEscapes) {
    struct Case {
        std::wstring text, result;
    } const cases[] = {
        {L"\\r\\n", L"\r\n"},     {L"\\r\\r", L"\r\r"}, {L"\\\\", L"\\"}, {L"\\a\\b\\f\\t\\v", L"\a\b\f\t\v"},
        {L"\\'\\\"\\?", L"'\"?"}, {L"\\x41", L"\\x41"}, {L"\\0", L"\\0"}, {L"end\\", L"end\\"},
        {L"\\\\n", L"\\n"},       {L"plain", L"plain"}, {L"", L""},
    };
    // Only named C escapes are decoded, and \x and \0 stay as written. Scanning goes left to
    // right, so "\\\\n" yields a backslash followed by n, not a line break.
    for (const auto& c : cases) EXPECT_EQ(UnescapeText(c.text), c.result) << c.text;
}

TEST(SplitString, DropsAnEmptyLastPiece) {
    struct Case {
        std::wstring separator, text;
        std::vector<std::wstring> pieces;
    } const cases[] = {
        {L"|", L"a||b|", {L"a", L"", L"b"}},
        {L"|", L"a|b", {L"a", L"b"}},
        {L"|", L"|a", {L"", L"a"}},
        {L"|", L"|", {L""}},
        {L"|", L"", {}},
        {L"|", L"abc", {L"abc"}},
        {L"", L"abc", {L"abc"}},
        {L"\n", L"Run\nRuns the task", {L"Run", L"Runs the task"}},
        {L"::", L"a::b::", {L"a", L"b"}},
    };
    for (const auto& c : cases) {
        // Only a single empty last piece is dropped, so "|" gives one empty piece and "" gives
        // none. An empty separator returns the whole text as one piece.
        EXPECT_EQ(tw::SplitString(c.text, c.separator), c.pieces) << c.text;
    }
}

TEST(SplitBySeparator, KeepsEveryPiece) {
    struct Case {
        std::wstring separator, text;
        std::vector<std::wstring> pieces;
    } const cases[] = {
        {L" ", L"a  b ", {L"a", L"", L"b", L""}},  {L",", L"", {L""}},      {L",", L"abc", {L"abc"}},
        {L"::", L"a::b:c::", {L"a", L"b:c", L""}}, {L"", L"a,b", {L"a,b"}},
    };
    for (const auto& c : cases) {
        // Unlike SplitString, an empty last piece is kept and empty text gives one empty piece.
        EXPECT_EQ(tw::SplitBySeparator(c.text, c.separator), c.pieces) << c.text;
    }
    // The narrow overload splits the same way.
    EXPECT_EQ(tw::SplitBySeparator(std::string_view("a;;b"), std::string_view(";")),
              (std::vector<std::string>{"a", "", "b"}));
}
