// The rule of the number edits, without a window: a text whose leading number exceeds the
// maximum loses characters from its end until it no longer does.
#pragma once

#include <cstdint>
#include <string>

// The leading decimal digits of the text as a number; a value past the unsigned 32-bit range
// counts as the largest such value, no digits as 0.
std::uint32_t ParseLeadingNumber(const std::wstring& text);

// The text with characters dropped from its end until its leading number is at most the
// maximum. Wherever a digit was typed, the last character goes, as the user expects from a
// field that refuses to hold more.
std::wstring TrimNumberText(std::wstring text, std::uint32_t maximum);

// The value one step up (direction 1) or down (-1) from the number the text shows, kept within
// the range: the buttons beside a number edit count from what the field holds.
int StepNumber(const std::wstring& text, int direction, int minimum, int maximum);
