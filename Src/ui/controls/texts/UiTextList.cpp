/*
 * Splits a list-holding UI text at semicolons, giving nothing for empty text.
 */
#include "ui/controls/texts/UiTextList.h"

#include "core/text/TextHelpers.h"

std::vector<std::wstring> SplitUiTextList(const std::wstring& text) {
    if (text.empty()) return {};
    return tw::SplitBySeparator(text, L";");
}
