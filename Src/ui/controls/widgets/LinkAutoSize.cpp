/*
 * Places a link's text rectangle from line sizes the caller measured, after splitting the text at
 * line feeds.
 */
#include "ui/controls/widgets/LinkAutoSize.h"

#include <algorithm>

#include "core/text/TextHelpers.h"

std::vector<std::wstring> SplitLinkLines(const std::wstring& text) { return tw::SplitBySeparator(text, L"\n"); }

wxRect AutoSizeLinkRect(const wxRect& current, TLinkAlign align, const std::vector<wxSize>& lineSizes) {
    int width = 0;
    int height = 0;
    for (const wxSize& line : lineSizes) {
        width = std::max(width, line.x);
        height += line.y;
    }
    int left = current.x;
    if (align == TLinkAlign::Centre)
        left = current.x + current.width / 2 - width / 2;
    else if (align == TLinkAlign::Right)
        left = current.x + current.width - width;
    return {left, current.y, width, height};
}
