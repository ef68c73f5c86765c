// An HTML pane inside a dialog, put where the dialog's placeholder is. It loads nothing from
// the network. Links to "app:OK" and "app:CANCEL" (any case) end the dialog as its buttons
// would; http and https links open in the user's browser; other links do nothing.
#pragma once

#include <wx/html/htmlwin.h>

class CHtmlCtrl : public wxHtmlWindow {
public:
    CHtmlCtrl(wxWindow* parent, wxWindowID id, const wxPoint& position = wxDefaultPosition,
              const wxSize& size = wxDefaultSize, long style = wxHW_DEFAULT_STYLE);

    // Replaces the window `placeholderId` below the parent (a dialog's controls stand in its
    // scrolled body) by a control of this kind in the same place (and the same sizer slot);
    // nullptr, and nothing changed, when the parent has no such window.
    template <class Control = CHtmlCtrl>
    static Control* CreateFromPlaceholder(wxWindow* parent, wxWindowID placeholderId) {
        wxWindow* placeholder = FindPlaceholder(parent, placeholderId);
        if (!placeholder) return nullptr;
        auto* control = new Control(placeholder->GetParent(), wxID_ANY);  // owned by the placeholder's parent
        TakePlace(placeholder, control);
        return control;
    }

    // The text after "app:" of a link: "OK" and "CANCEL" (any case) send the parent the button
    // command of that name; any other does nothing.
    virtual void OnAppCmd(const wxString& command);

protected:
    void OnLinkClicked(const wxHtmlLinkInfo& link) override;
    wxHtmlOpeningStatus OnOpeningURL(wxHtmlURLType type, const wxString& url, wxString* redirect) const override;

private:
    static wxWindow* FindPlaceholder(wxWindow* parent, wxWindowID placeholderId);
    static void TakePlace(wxWindow* placeholder, wxWindow* control);
};

// The pane of the notice window: no scroll bars.
class CMyHtmlCtrl : public CHtmlCtrl {
public:
    CMyHtmlCtrl(wxWindow* parent, wxWindowID id, const wxPoint& position = wxDefaultPosition,
                const wxSize& size = wxDefaultSize)
        : CHtmlCtrl(parent, id, position, size, wxHW_SCROLLBAR_NEVER) {}
};
