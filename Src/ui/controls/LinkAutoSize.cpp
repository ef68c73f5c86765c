/*
 * Sizes a link label to its text. The text is split at "\n", and the rectangle gets the widest
 * line's width and the sum of the line heights, placed by the alignment within the current
 * rectangle.
 */
#include "LinkAutoSize.h"

#include <algorithm>

std::vector<std::wstring> SplitLinkLines(const std::wstring& text) {
    std::vector<std::wstring> lines;
    std::size_t start = 0;
    for (std::size_t end; (end = text.find(L'\n', start)) != std::wstring::npos; start = end + 1)
        lines.push_back(text.substr(start, end - start));
    // The last piece is always added, so "" gives one empty line and "a\n" gives "a" and "".
    lines.push_back(text.substr(start));
    return lines;
}

wxRect AutoSizeLinkRect(const wxRect& current, TLinkAlign align, const std::vector<wxSize>& lineSizes) {
    int width = 0;
    int height = 0;
    for (const wxSize& line : lineSizes) {
        width = std::max(width, line.x);
        height += line.y;
    }
    int left = current.x;
    // For x 10, width 100 and text width 40, Centre gives left 10 + 50 - 20 = 40 and Right gives
    // 70.
    if (align == TLinkAlign::Centre) left = current.x + current.width / 2 - width / 2;
    else if (align == TLinkAlign::Right) left = current.x + current.width - width;
    return {left, current.y, width, height};
}
