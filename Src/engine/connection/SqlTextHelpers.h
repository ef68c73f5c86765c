// Text services of the MySQL session: splitting at the first separator, the code page 437 view
// of the connection's bytes, the server's date-time text and the check of character-set names.
// SQL stays bytes (std::string); the wide forms serve names and messages.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// 0 with the text before and after the first `separator`; -1 when it does not occur (the
// outputs are then left as they were). An empty separator matches at the start.
int SplitAtFirst(std::wstring_view text, std::wstring_view separator, std::wstring& head, std::wstring& rest);
int SplitAtFirst(std::string_view text, std::string_view separator, std::string& head, std::string& rest);

// Each byte of a NUL-terminated text becomes its code page 437 character (null gives empty).
std::wstring WideFromCodePage437(const char* bytes);

// "year-month-day hour:minute:second" as MySQL prints a DATETIME, read as a wall-clock time
// and counted in seconds since 1970-01-01 00:00:00 of that same clock (no time zone and no
// daylight saving are applied, so two texts of one clock always differ by their true
// distance). Returns 0 with `time` set, or -1 when the text has not that shape.
int ParseDateTimeText(std::string_view text, int64_t& time);
