// The rectangle a link text takes when it is sized to its text, without a window: the
// measuring is the caller's, the placing is here.
#pragma once

#include <wx/gdicmn.h>

#include <string>
#include <vector>

enum class TLinkAlign { Left, Centre, Right };

// The lines of a text, split at each line feed (a carriage return stays on its line).
std::vector<std::wstring> SplitLinkLines(const std::wstring& text);

// The control's new rectangle: as wide as the widest line and as high as all lines together;
// a left-aligned control keeps its left edge, a right-aligned one its right edge, a centred
// one its centre. The top stays.
wxRect AutoSizeLinkRect(const wxRect& current, TLinkAlign align, const std::vector<wxSize>& lineSizes);
