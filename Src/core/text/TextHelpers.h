// Small text, time and path helpers shared by every subsystem. Paths use "/" as separator.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

// Reads the rest of the open file `fd` and decodes it: UTF-8 or UTF-16 (either order) by its
// byte-order mark, else UTF-8 when the bytes are UTF-8 with at least one byte of 0x80 or more,
// else Windows-1252 (the legacy 8-bit code page of such text files). The text ends at its first
// NUL. Returns the number of characters decoded, terminator included, or -1 when the file
// cannot be read.
int ReadTextFile(int fd, std::wstring& text);
int ReadTextFile(const std::filesystem::path& path, std::wstring& text);
// The decoding of ReadTextFile, for bytes already in memory.
int DecodeTextFileBytes(std::string_view bytes, std::wstring& text);

// Appends at the end of the open file `fd` the text, one code page 437 byte per character (or
// the bytes unchanged); 0, or -1 when seeking or writing fails. With no file (fd < 0) nothing
// is written and 0 returned.
int AppendTextToFile(int fd, std::wstring_view text);
int AppendTextToFile(int fd, std::string_view bytes);

// A copy with the path separator "/" appended, even when the path already ends with one.
std::wstring AppendBackslash(std::wstring_view path);

// Makes a name from outside (a server, a user) safe as one file name: every "\", "/", '"', ":",
// "*", "<", ">", "|", "?" and control character (NUL, line breaks, ...) becomes "_", and the names
// "." and ".." become "_" and "__".
// Returns the number of characters replaced.
int SanitizeFileName(std::wstring& text);

// The text without as many trailing characters as `suffix` has (they are not compared); empty
// when the text is shorter.
std::wstring DropSuffix(std::wstring_view text, std::wstring_view suffix);

// The time in local time formatted with a wcsftime pattern into at most 127 characters; empty
// when the pattern is null, the time cannot be converted or the result does not fit.
void FormatTime64(const wchar_t* pattern, std::wstring& out, std::int64_t time);

// The display form of a time in local time under the given date and time styles.
void FormatDisplayTime(std::wstring& out, std::int64_t time, int dateStyle, int timeStyle);
// The same under the date and time styles of the global options.
void FormatDisplayTime(std::wstring& out, std::int64_t time);

// Weekday, date and time as the user's styles show them. dateStyle 1 "05 Jan, 2013", 2
// "2013-01-05", else "Jan 05, 2013"; timeStyle 0 "14:03:09", 1 "02:03:09 PM", else empty.
// dayOfWeek 1 (Sunday) to 7, or negative to leave the weekday out.
void FormatDateTimeText(int dateStyle, int hour, std::wstring& out, int year, int month, int day, int minute,
                        int second, int dayOfWeek, int timeStyle);

// The current time in whole seconds since 1970.
std::int64_t CurrentLocalTime64();
void CurrentLocalTime64(std::int64_t& now);

// The running executable's folder with a trailing "/", computed once.
std::wstring GetProgramFolderCached();
// The executable's full path cut after its last "/" (empty when there is none); not cached.
std::wstring GetProgramFolder();

// The local zone's standard offset from UTC in whole hours, east positive, truncated toward zero
// (UTC+5:30 gives 5), daylight saving ignored. Returns 0, or -1 with 0 hours when unknown.
int GetTimeZoneOffsetHours(int& hours);

// A path of at most 100 characters for log lines: the first two levels, "...", the last level.
std::wstring ShortenPathForLog(std::wstring_view path);

// A copy with the C escapes \\ \a \b \f \n \r \t \v \' \" \? decoded; any other backslash stays.
std::wstring UnescapeText(std::wstring_view text);

namespace tw {

// The pieces of `text` between occurrences of `separator`, empty ones included, and the piece
// after the last one even when it is empty (so there is one piece more than separators). An
// empty separator gives the whole text as one piece.
std::vector<std::wstring> SplitBySeparator(std::wstring_view text, std::wstring_view separator);
std::vector<std::string> SplitBySeparator(std::string_view text, std::string_view separator);

// The same, but an empty piece after the last separator is left out: a list that ends with its
// separator, or an empty text, gives no empty piece at its end.
std::vector<std::wstring> SplitString(std::wstring_view text, std::wstring_view separator);
std::vector<std::string> SplitString(std::string_view text, std::string_view separator);

}  // namespace tw
