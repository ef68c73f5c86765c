/*
 * Creates HTML panes that take over a dialog placeholder's position, size and sizer slot. Link
 * clicks go either to OnAppCmd or to OpenInBrowser, and every URL the page tries to load passes
 * through OnOpeningURL, which allows only local ones.
 */
#include "ui/controls/widgets/HtmlCtrl.h"

#include <wx/sizer.h>

#include "ui/controls/widgets/DesktopOpener.h"

namespace {

bool HasScheme(const wxString& url, const wxString& scheme) { return url.Lower().StartsWith(scheme); }

}  // namespace

CHtmlCtrl::CHtmlCtrl(wxWindow* parent, wxWindowID id, const wxPoint& position, const wxSize& size, long style)
    : wxHtmlWindow(parent, id, position, size, style) {}

wxWindow* CHtmlCtrl::FindPlaceholder(wxWindow* parent, wxWindowID placeholderId) {
    if (!parent) return nullptr;
    // Direct children are checked before any deeper window, then each child's subtree in turn.
    // Top-level windows, such as other dialogs, are never searched.
    for (wxWindow* child : parent->GetChildren()) {
        if (!child->IsTopLevel() && child->GetId() == placeholderId) return child;
    }
    for (wxWindow* child : parent->GetChildren()) {
        if (child->IsTopLevel()) continue;
        if (wxWindow* below = FindPlaceholder(child, placeholderId)) return below;
    }
    return nullptr;
}

void CHtmlCtrl::TakePlace(wxWindow* placeholder, wxWindow* control) {
    // The rect and minimum size are copied before the placeholder is destroyed.
    control->SetSize(placeholder->GetRect());
    control->SetMinSize(placeholder->GetMinSize());
    if (wxSizer* sizer = placeholder->GetContainingSizer()) sizer->Replace(placeholder, control);
    // The sizer already holds the control instead, so destroying the placeholder leaves no sizer
    // entry behind.
    placeholder->Destroy();
    control->Show();
}

void CHtmlCtrl::OnAppCmd(const wxString& command) {
    int id = wxID_NONE;
    if (command.IsSameAs("OK", false))
        id = wxID_OK;
    else if (command.IsSameAs("CANCEL", false))
        id = wxID_CANCEL;
    // Unknown commands, and a pane with no parent, do nothing.
    if (id == wxID_NONE || !GetParent()) return;
    wxCommandEvent button(wxEVT_BUTTON, id);
    button.SetEventObject(this);
    GetParent()->GetEventHandler()->ProcessEvent(button);
}

void CHtmlCtrl::OnLinkClicked(const wxHtmlLinkInfo& link) {
    const wxString& href = link.GetHref();
    if (HasScheme(href, "app:")) {
        // "app:ok" passes "ok", which matches OK regardless of case.
        OnAppCmd(href.Mid(4));
        return;
    }
    // Nothing navigates inside the pane: its pages are the program's own. Web links open in the
    // browser; OpenInBrowser refuses every other kind.
    OpenInBrowser(href);
}

wxHtmlOpeningStatus CHtmlCtrl::OnOpeningURL(wxHtmlURLType, const wxString& url, wxString*) const {
    // Only what lies on this machine: a page shown here never reaches out to the network.
    const wxString scheme = url.BeforeFirst(':').Lower();
    const bool local = !url.Contains(":") || scheme == "file" || scheme == "memory" || url.StartsWith("/");
    return local ? wxHTML_OPEN : wxHTML_BLOCK;
}
