/*
 * Splits a ";"-separated text and keeps empty items: "a;;b" gives "a", "", "b", "a;" gives "a",
 * "", and an empty text gives no items.
 */
#include "ui/controls/UiTextList.h"

std::vector<std::wstring> SplitUiTextList(const std::wstring& text) {
    std::vector<std::wstring> items;
    for (std::size_t at = 0; !text.empty();) {
        const std::size_t end = text.find(L';', at);
        items.push_back(text.substr(at, end - at));
        if (end == std::wstring::npos) break;
        at = end + 1;
    }
    return items;
}
