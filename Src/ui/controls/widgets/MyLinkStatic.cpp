/*
 * Sizes a hyperlink control to its text whenever the text is set, leaving the placing to
 * AutoSizeLinkRect and reading the alignment from the window style.
 */
#include "ui/controls/widgets/MyLinkStatic.h"

#include <wx/sizer.h>

#include <algorithm>
#include <vector>

#include "ui/controls/widgets/LinkAutoSize.h"

CMyLinkStatic::CMyLinkStatic(wxWindow* parent, wxWindowID id, const wxString& label, const wxString& url, long style)
    : wxGenericHyperlinkCtrl(parent, id, label, url, wxDefaultPosition, wxDefaultSize, style) {
    SetTextAutoSize(label);
}

void CMyLinkStatic::SetTextAutoSize(const wxString& text) {
    SetLabel(text);
    std::vector<wxSize> lines;
    for (const std::wstring& line : SplitLinkLines(text.ToStdWstring())) {
        // An empty line is measured as a space for its height but adds no width, and each line is
        // at least one character high.
        const wxSize size = GetTextExtent(line.empty() ? wxString(" ") : wxString(line));
        lines.push_back({line.empty() ? 0 : size.x, std::max(size.y, GetCharHeight())});
    }
    const long style = GetWindowStyleFlag();
    const TLinkAlign align = (style & wxHL_ALIGN_CENTRE)  ? TLinkAlign::Centre
                             : (style & wxHL_ALIGN_RIGHT) ? TLinkAlign::Right
                                                          : TLinkAlign::Left;
    const wxRect old = GetRect();
    const wxRect sized = AutoSizeLinkRect(old, align, lines);
    SetMinSize(sized.GetSize());
    SetSize(sized);
    // What a longer text left behind is cleared.
    if (wxWindow* parent = GetParent()) {
        parent->RefreshRect(old.Union(sized), true);
        // Only a control held by a sizer needs the layout, which lets its new minimum size move
        // its neighbours.
        if (GetContainingSizer()) parent->Layout();
    }
}
