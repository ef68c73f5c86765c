// A UI text that holds a list (grid column titles, list items): its items, split at ";".
#pragma once

#include <string>
#include <vector>

// The items of the text, in order; none for an empty text.
std::vector<std::wstring> SplitUiTextList(const std::wstring& text);
