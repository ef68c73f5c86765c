#include "ui/controls/forms/DialogBody.h"

#include <wx/display.h>
#include <wx/settings.h>
#include <wx/sizer.h>

#include <algorithm>

#include "ui/controls/grid/ClassicScrollBars.h"

namespace {

// What a window manager's title bar and borders take, at most, before the dialog is shown and
// its frame can be measured.
constexpr int kDecorationHeight = 48;
constexpr int kDecorationWidth = 16;
// A body cut smaller than this would show no control whole; on so small a screen the dialog
// passes the work area instead.
constexpr int kLeastHeight = 120;
constexpr int kLeastWidth = 240;
constexpr int kScrollStep = 8;

// The scroll units (of `step` pixels) that bring a control at `start` of `length` pixels into a
// view of `view` pixels, along one direction: whole, or from its start when it is longer than the
// view; none when that much already shows.
int ScrollUnitsToShow(int start, int length, int view, int step) {
    if (step <= 0 || view <= 0) return 0;
    const auto up = [step](int pixels) { return (pixels + step - 1) / step; };
    if (start < 0) return -up(-start);
    if (start >= view) return length > view ? start / step : up(start + length - view);
    if (length <= view && start + length > view) return std::min(up(start + length - view), start / step);
    return 0;
}

wxSize WorkArea(const wxWindow& window) {
    const int display = wxDisplay::GetFromWindow(&window);
    return wxDisplay(display == wxNOT_FOUND ? 0u : static_cast<unsigned>(display)).GetClientArea().GetSize();
}

}  // namespace

CDialogBody::CDialogBody(wxWindow* dialog)
    : wxScrolledWindow(dialog, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxVSCROLL | wxHSCROLL | wxTAB_TRAVERSAL) {
    SetScrollRate(FromDIP(kScrollStep), FromDIP(kScrollStep));
    ShowClassicScrollBars(*this);
    Bind(wxEVT_CHILD_FOCUS, &CDialogBody::OnChildFocus, this);
}

void CDialogBody::OnChildFocus(wxChildFocusEvent& event) {
    event.Skip();
    const wxWindow* focus = wxWindow::FindFocus();
    if (!focus || !IsDescendant(const_cast<wxWindow*>(focus))) return;
    const wxRect area(ScreenToClient(focus->GetScreenPosition()), focus->GetSize());
    const wxSize view = GetClientSize();
    int stepX = 0;
    int stepY = 0;
    GetScrollPixelsPerUnit(&stepX, &stepY);
    const int dx = ScrollUnitsToShow(area.x, area.width, view.x, stepX);
    const int dy = ScrollUnitsToShow(area.y, area.height, view.y, stepY);
    if (dx == 0 && dy == 0) return;
    int x = 0;
    int y = 0;
    GetViewStart(&x, &y);
    Scroll(std::max(0, x + dx), std::max(0, y + dy));
}

wxSize CDialogBody::ContentSize() const { return GetSizer() ? GetSizer()->GetMinSize() : wxSize(0, 0); }

int CDialogBody::OthersHeight() const {
    const wxWindow* dialog = GetParent();
    const auto* outer = dynamic_cast<const wxBoxSizer*>(dialog ? dialog->GetSizer() : nullptr);
    if (!outer || outer->GetOrientation() != wxVERTICAL) return 0;
    // Item by item: the outer sizer is measuring this body when it asks, and a box sizer cannot
    // be measured again while it measures.
    int height = 0;
    for (wxSizerItem* item : outer->GetChildren()) {
        if (item->GetWindow() == this) continue;
        if (item->IsShown()) height += item->CalcMin().y;
    }
    return height;
}

wxSize CDialogBody::GetMinSize() const {
    const wxSize content = ContentSize();
    const wxWindow* dialog = GetParent();
    if (!dialog || !dialog->IsTopLevel()) return content;
    const int others = OthersHeight();
    const wxSize wanted(std::max(content.x, least_.x), std::max(content.y, least_.y - others));

    const wxSize area = WorkArea(*dialog);
    if (area.x <= 0 || area.y <= 0) return wanted;
    const wxSize frame = dialog->GetSize() - dialog->GetClientSize();
    const wxSize room(area.x - std::max(frame.x, FromDIP(kDecorationWidth)),
                      area.y - std::max(frame.y, FromDIP(kDecorationHeight)) - others);
    const int barWidth = std::max(wxSystemSettings::GetMetric(wxSYS_VSCROLL_X, this), 0);
    const int barHeight = std::max(wxSystemSettings::GetMetric(wxSYS_HSCROLL_Y, this), 0);
    bool down = wanted.y > room.y;
    const bool across = wanted.x + (down ? barWidth : 0) > room.x;
    if (across && !down) down = wanted.y + barHeight > room.y;
    wxSize fit = wanted;
    if (down) {
        fit.y = std::max(room.y, std::min(wanted.y, FromDIP(kLeastHeight)));
        fit.x += barWidth;  // the bar stands beside the controls, not over them
    }
    if (across) {
        fit.x = std::max(room.x, std::min(wanted.x, FromDIP(kLeastWidth)));
        if (!down) fit.y += barHeight;
    }
    return fit;
}

void CDialogBody::DoSetSize(int x, int y, int width, int height, int sizeFlags) {
    wxScrolledWindow::DoSetSize(x, y, width, height, sizeFlags);
    if (!GetSizer()) return;
    FitInside();
    Layout();
}
