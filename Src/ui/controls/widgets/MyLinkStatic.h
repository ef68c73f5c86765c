// A link text that takes the size of its text whenever the text is set: the widest line by
// all lines, kept at its left edge, right edge (wxHL_ALIGN_RIGHT) or centre (wxHL_ALIGN_CENTRE).
#pragma once

#include <wx/hyperlink.h>

class CMyLinkStatic : public wxGenericHyperlinkCtrl {
public:
    CMyLinkStatic(wxWindow* parent, wxWindowID id, const wxString& label, const wxString& url,
                  long style = wxHL_CONTEXTMENU | wxBORDER_NONE | wxHL_ALIGN_LEFT);

    void SetTextAutoSize(const wxString& text);
};
